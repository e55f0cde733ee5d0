#pragma once
// Music: decoded whole from Ogg Vorbis into 16-bit PCM at start-up, then played
// on an audio device that loops it sample-exactly for the rest of the run.
#include "platform/music_decode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace audio {

// Starts playing `music` on an audio device of its own, looping without end, at
// full volume, centred. When no audio device can be opened the game goes on
// silently: one line on stderr, and false.
bool play_looping(std::shared_ptr<const pcm> music);

// The heart of the device callback: copies frames of `music` into `out` (interleaved, whole
// frames) starting at frame `pos` and wrapping to frame 0 at the end, so the loop joins
// sample-exactly. Returns the frame the next copy starts at. Of music still being decoded
// only the decoded part is played: where the copy reaches the end of it, the rest of `out`
// is silence and the next copy starts there again.
std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out);
// The same with the decoded part's end given: the first `ready` frames.
std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out,
                         std::size_t ready);

// Silences the music or lets it be heard again. The music goes on running while
// muted, so it comes back where it would have been; a mute asked for before the
// music starts holds from its first sample.
void set_muted(bool muted);
bool muted();

// Closes the audio device (at exit). Safe to call when nothing plays.
void stop();

// Frames handed to the device so far, counted over every loop (for tests and
// diagnostics). 0 when nothing plays.
std::uint64_t frames_played();

} // namespace audio
