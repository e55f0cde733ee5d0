#pragma once
// The tape: recording what the game saw of the keyboard, and playing it back.
//
// Queries (keys::down, keys::flush and keys::wait_for_key, a wait being one
// query) are numbered from 1 after record() or play() starts. A change is a
// key of the table going down or up as a query took its events in, or the
// press that ended a wait. Flushing is the game's own doing and no change.
// Given the same changes at the same query numbers, a game that draws the same
// random numbers sees exactly the same keyboard, whatever the timing of the
// real events was.
#include <cstddef>
#include <cstdint>

namespace keys {

struct change {
    std::uint64_t query;
    int code;  // static_cast<int>(key k), or other_key
    bool down; // pressed, or released
};
// A key or pad button the game does not use: it only ever counts as the press
// that ends a wait.
inline constexpr int other_key = 7;

// Number of queries since record() or play() started.
std::uint64_t queries();

// Recording: every change from now on is handed to `hook` as it happens;
// nullptr stops. Numbering starts again from 0.
using change_hook = void (*)(const change&);
void record(change_hook hook);

// Playback: from now on queries see the changes fed to them, each applied when
// the query of its number takes its events in, and ignore the keyboard's. The
// system's events are still taken in: closing the window, or a press of the
// real Escape key or a pad's Back, stops a playback the way closing the window
// ends the game, and the keys that are not the game's (full-screen, screenshot,
// music) do what they do in play. Numbering starts again from 0.
void play();
void feed(const change& c);
// Changes fed whose query has not come yet.
std::size_t unplayed();
// Back to the real keyboard; whatever was fed and not played is dropped.
void stop_playing();
// Where a playback stands between two frames: the queries made and the keys
// the tape holds down. A playback taken back to an earlier frame (a watched
// recording jumping) resumes from the position it had there; whatever was fed
// and not played is dropped, to be fed again from that frame on.
struct tape_position {
    std::uint64_t queries = 0;
    bool held[7] = {};
};
tape_position position();
void resume_at(const tape_position& p);

// Lets real time pass during playback where the recorded player took their
// time (the game-over screen), taking in the system's events meanwhile. It is
// no query.
void linger(int milliseconds);

// Thrown out of keys::wait_for_key during playback when the changes fed hold
// no press to end the wait: the recording ends there, or the game went another
// way than the recorded one.
struct tape_ended {};

} // namespace keys
