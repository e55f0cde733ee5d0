#include "web/music.h"

#include "platform/audio.h"
#include "platform/music_decode.h"

#include <emscripten.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace web_music {
namespace {

// A quarter of a second of music each frame: the whole piece is decoded in
// about ten seconds of title screen, fifteen times faster than it plays.
constexpr std::size_t frames_per_slice = 11025;

struct state {
    bool wanted = true;
    bool started = false;
    bool come = false;               // the page has handed the file over
    std::vector<unsigned char> file; // kept: the decode reads from it as it goes
    std::optional<audio::sliced_decode> decode;
};
state s;

} // namespace

void set_wanted(bool wanted) {
    s.wanted = wanted;
}

unsigned char* room_for(std::size_t size) {
    s.decode.reset();
    s.started = false;
    s.come = false;
    s.file.assign(size, 0);
    return s.file.data();
}

void arrived() {
    s.come = true;
}

void each_frame() {
    if (!s.wanted || !s.come) return;
    if (!s.started) {
        s.started = true;
        s.decode.emplace(std::span<const unsigned char>(s.file));
        // The device plays what is decoded so far: silence before the first slice.
        if (s.decode->music()) audio::play_looping(s.decode->music());
    }
    if (s.decode && !s.decode->step(frames_per_slice)) s.decode.reset();
}

} // namespace web_music

extern "C" {
// For the page, which fetches the music: room for its bytes, then its word
// that they are there.
EMSCRIPTEN_KEEPALIVE unsigned char* voltrane_music_room(std::size_t size) {
    return web_music::room_for(size);
}
EMSCRIPTEN_KEEPALIVE void voltrane_music_arrived() {
    web_music::arrived();
}
}
