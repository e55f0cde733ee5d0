#include "web/music.h"

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/music_decode.h"

#include <memory>
#include <optional>

namespace web_music {
namespace {

// A quarter of a second of music each frame: the whole piece is decoded in
// about ten seconds of title screen, fifteen times faster than it plays.
constexpr std::size_t frames_per_slice = 11025;

struct state {
    bool wanted = true;
    bool started = false;
    bool first_frame_shown = false;
    std::optional<audio::sliced_decode> decode;
};
state s;

} // namespace

void set_wanted(bool wanted) {
    s.wanted = wanted;
}

void each_frame() {
    if (!s.wanted) return;
    // The decode begins a frame late: looking through the whole piece for its
    // pages takes the time of a frame, and the first must be on the screen
    // without waiting for it.
    if (!s.first_frame_shown) {
        s.first_frame_shown = true;
        return;
    }
    if (!s.started) {
        s.started = true;
        s.decode.emplace(asset_store::open("incbin::Music.ogg"));
        // The device plays what is decoded so far: silence before the first slice.
        if (s.decode->music()) audio::play_looping(s.decode->music());
    }
    if (s.decode && !s.decode->step(frames_per_slice)) s.decode.reset();
}

} // namespace web_music
