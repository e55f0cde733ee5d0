#pragma once
// A recording watched like a video: played on, stopped, stepped a frame at a
// time, faster or slower, and moved in.
//
// Moving is quick: while it plays, the watcher keeps the whole game state
// (shell/kept_state.h) every few seconds, and goes to a frame by taking back
// the nearest state kept before it and playing on from there unseen, neither
// shown nor waited for. Frames are played in their order from the first to the
// furthest one reached, and every digest of the recording is checked the first
// time its frame is reached, whichever way it is reached: a jump forward plays
// every frame it passes. Frames played again after a jump back are checked
// again all the same.
//
// Between the frames it shows, the watcher reads ahead: it plays on unseen
// from the furthest frame reached, keeping states and checking digests on the
// way, and then puts the game back on the frame shown. Soon every part of the
// recording is near a kept state. A divergence met ahead is not told then: it
// is there for the viewer to reach, as without reading ahead.
//
// Nothing here depends on the host: the desktop's window and the page drive
// it alike, with the requests the router takes from the viewer.
#include "shell/kept_state.h"
#include "shell/playback.h"
#include "shell/replay.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace replay {

class watcher {
  public:
    // A state is kept every this many frames: ten seconds of play.
    static constexpr std::uint32_t keep_every = 600;

    // Watches `r` on the game that shell::startup has just started with the
    // clock value r.seed, in a folder of its own (its game overs save there).
    explicit watcher(const recording& r);
    ~watcher();
    watcher(const watcher&) = delete;
    watcher& operator=(const watcher&) = delete;

    // Plays the next frame, shown. False once the playback has ended.
    bool play_next();
    // Goes to `frame` (1 to the last; others are taken as the nearest of
    // these) and plays it, shown, the frames before it unseen.
    void go_to(std::uint64_t frame);
    // Plays up to `frames` more frames unseen; fewer where the playback ends.
    void skip(std::uint32_t frames);
    // Plays on unseen beyond the furthest frame reached, up to `frames` of
    // them, for as long as the clock is before `until`, and puts the game back
    // on the frame shown.
    void read_ahead(std::uint32_t frames, std::chrono::steady_clock::time_point until);

    // Ended: the last frame played, or the game went another way than the
    // recorded one. A jump back from the last frame plays on again; a
    // divergence is final.
    bool ended() const { return ended_ || out_.diverged.has_value(); }
    // The frame on the screen: the one played last, 0 before the first.
    std::uint32_t frame() const { return frame_; }
    std::uint64_t last_frame() const { return total_; }
    // The frames reached, the digests checked, the divergence if any.
    const playback& result() const { return out_; }

    // Told after each frame played, seen or not, the picture still in place.
    void after_each_frame(frame_hook hook) { after_frame_ = hook; }
    // True while frames are played unseen (skip, go_to).
    bool unseen_now() const { return unseen_; }

    // The states kept, and the memory they hold.
    std::size_t kept_count() const { return kept_.size(); }
    std::size_t kept_bytes() const;

  private:
    // Plays frame frame_ + 1; false when the playback has ended.
    bool play_frame();
    bool diverge(std::uint32_t frame, const char* why);
    // Takes back a kept state: the game stands after frame `frame` again.
    void stand_on(const shell::kept_state& k, std::uint32_t frame);

    const recording& r_;
    std::uint64_t total_;
    std::uint32_t frame_ = 0;   // the frame played last
    std::uint32_t reached_ = 0; // the furthest one: all up to it checked
    std::size_t next_key_ = 0;  // the first key change of a frame after frame_
    bool ended_ = false;
    bool unseen_ = false;
    std::vector<shell::kept_state> kept_; // kept_[i]: after frame i * keep_every
    // The state after frame reached_ while the viewer is behind it, once it
    // has been left; and whether reading ahead met a divergence.
    std::optional<shell::kept_state> ahead_;
    std::uint32_t ahead_at_ = 0;
    bool ahead_stopped_ = false;
    playback out_;
    frame_hook after_frame_ = nullptr;
};

// Plays `r` in the window for the viewer to watch, with the controls (pause
// and step, speed, jumps, a click on the progress bar) and the overlay that
// says it is a recording, until its last frame, a divergence, or the viewer
// leaving. On the game shell::startup has just started with the clock value
// r.seed, in a folder of its own.
playback watch(const recording& r);

} // namespace replay
