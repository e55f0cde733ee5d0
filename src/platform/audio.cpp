#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace audio {

namespace {

// ---- Playback ------------------------------------------------------------------------------

struct playback {
    std::shared_ptr<const pcm> music;
    std::size_t pos = 0;
};

std::mutex control; // play_looping and stop
SDL_AudioDeviceID device = 0;
std::unique_ptr<playback> playing;
bool own_subsystem = false;
std::atomic<std::uint64_t> played{0};
std::atomic<bool> silenced{false};

// Runs on SDL's audio thread whenever the device wants more sound.
void SDLCALL feed(void* userdata, Uint8* stream, int len) {
    auto* pb = static_cast<playback*>(userdata);
    std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                static_cast<std::size_t>(len) / sizeof(std::int16_t));
    pb->pos = fill_looping(*pb->music, pb->pos, out);
    if (silenced.load(std::memory_order_relaxed)) std::fill(out.begin(), out.end(), 0);
    played.fetch_add(out.size() / static_cast<std::size_t>(pb->music->channels),
                     std::memory_order_relaxed);
}

// SDL's ALSA output reports every step of a failed device open on stderr
// through alsa-lib's own error handler, eight lines on a machine without a
// sound card, before SDL itself returns the error that the game reports in one
// line. alsa-lib takes a handler that swallows them. SDL loads alsa-lib itself
// when it starts its audio, so the library is loaded here by the same name,
// which gives the very copy SDL will use, and stays loaded for the run so that
// the handler stays in place. Where there is no alsa-lib there is nothing to
// silence.
extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
#if defined(__linux__) // alsa-lib is Linux's; a browser has none, and no dlopen
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        using handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using set_handler = int (*)(handler);
        auto* set = reinterpret_cast<set_handler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(ignore_alsa_message);
        return set != nullptr;
    }();
    (void)done;
#endif
}

void report_no_device(const char* why) {
    std::fprintf(stderr, "voltrane: no audio device (%s); playing without sound\n", why);
}

void stop_locked() {
    if (device != 0) {
        SDL_CloseAudioDevice(device); // waits for a running callback to return
        device = 0;
    }
    playing.reset();
    if (own_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        own_subsystem = false;
    }
    played.store(0, std::memory_order_relaxed);
}

} // namespace

std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out) {
    return fill_looping(music, pos, out, music.ready());
}

std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out,
                         std::size_t ready) {
    const std::size_t total = music.frames();
    ready = std::min(ready, total);
    const auto ch = static_cast<std::size_t>(music.channels);
    std::int16_t* dst = out.data();
    if (total > 0 && ch > 0) {
        pos %= total;
        std::size_t frames = out.size() / ch;
        while (frames > 0 && pos < ready) {
            const std::size_t n = std::min(frames, ready - pos);
            std::copy_n(music.samples.data() + pos * ch, n * ch, dst);
            dst += n * ch;
            frames -= n;
            pos += n;
            if (pos == total) pos = 0; // the end joins the start with no gap and no repeat
        }
    } else {
        pos = 0;
    }
    // Past the decoded part, and a partial frame if any: silence.
    std::fill(dst, out.data() + out.size(), std::int16_t{0});
    return pos;
}

bool play_looping(std::shared_ptr<const pcm> music) {
    std::lock_guard lock(control);
    stop_locked();
    if (!music || music->frames() == 0 || music->channels > 255 || music->rate <= 0) {
        std::fprintf(stderr, "voltrane: no music to play; playing without sound\n");
        return false;
    }

    silence_alsa();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            report_no_device(SDL_GetError());
            return false;
        }
        own_subsystem = true;
    }

    auto pb = std::make_unique<playback>();
    pb->music = std::move(music);
    SDL_AudioSpec want{};
    want.freq = pb->music->rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(pb->music->channels);
    want.samples = 2048;
    want.callback = feed;
    want.userdata = pb.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes, so the callback always
    // sees the music's own format.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        report_no_device(SDL_GetError());
        stop_locked();
        return false;
    }
    playing = std::move(pb);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void stop() {
    std::lock_guard lock(control);
    stop_locked();
}

void set_muted(bool muted) {
    silenced.store(muted, std::memory_order_relaxed);
}

bool muted() {
    return silenced.load(std::memory_order_relaxed);
}

std::uint64_t frames_played() {
    return played.load(std::memory_order_relaxed);
}

} // namespace audio
