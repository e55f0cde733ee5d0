#pragma once
// Recorded games. A recording holds what it takes to play a game again exactly:
// the clock value the random numbers were seeded with, the high-score table the
// game started with, and every change of the keyboard as the game saw it,
// placed by frame and by key query within the frame (platform/keys.h); plus a
// digest of the whole game state every 60 frames (shell/digest.h), which proves
// that a replay went the same way.
//
// The file is plain text, one item to a line:
//
//   voltrane-replay 1            the format and its version, always first
//   seed 1700000000123           the seed, as a decimal number
//   scores 900 0 0 ...           the 21 entries of the high-score table
//   12 3 +space                  in frame 12 (from 1), at its 3rd key query,
//   40 1 -space                  Space went down (+) or up (-); keys: escape,
//                                space, z, left, right, up, down, and other
//                                (any key the game does not use, which only
//                                ever ends the game-over wait)
//   digest 60 1f0c39a2d4e5b677   the game state after frame 60, 16 hex digits
//   file-scores 634 900 150 ...  in frame 634 a game over found these 21
//                                scores in the score file, not the table the
//                                game held (another copy of the game had saved
//                                meanwhile); a replay puts them into its own
//                                file before that frame
//   end 9000                     the recording covers frames 1 to 9000, or:
//   exit 9000                    the game ended itself in frame 9000
//
// Lines beginning with '#' are comments. Frames, key changes and digests come
// in the order they happened. A recording cut short (the game was killed or
// crashed) has no end or exit line; it plays to 60 frames past its last line,
// the most the game can have run unrecorded.
#include "platform/tape.h"
#include "shell/shell.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

inline constexpr int format_version = 1;
inline constexpr std::uint32_t digest_every = 60; // frames

struct key_change {
    std::uint32_t frame; // from 1
    std::uint32_t query; // the key query within the frame, from 1
    int code;            // keys::change::code
    bool down;
    bool operator==(const key_change&) const = default;
};

struct digest_mark {
    std::uint32_t frame;
    std::uint64_t digest;
    bool operator==(const digest_mark&) const = default;
};

struct file_table {
    std::uint32_t frame;
    std::array<std::int32_t, 21> scores;
    bool operator==(const file_table&) const = default;
};

struct recording {
    std::uint64_t seed = 0;
    std::array<std::int32_t, 21> scores{};
    std::vector<key_change> keys;
    std::vector<digest_mark> digests;
    std::vector<file_table> tables; // what game overs found in the file, when not their own
    std::uint32_t last_frame = 0;   // 0: cut short, no end or exit line
    bool exited = false;            // the game ended itself in last_frame

    // The frame a playback stops after.
    std::uint32_t frames_to_play() const;
};

std::string to_text(const recording& r);
// Reads a recording; on a mistake `error` names the line and what is wrong.
bool parse(std::string_view text, recording& r, std::string& error);
bool load(const std::string& path, recording& r, std::string& error);

// Records the game that shell::startup has just started with the clock value
// `seed`, from its first frame. Each line goes to `out` (when given) the moment
// it is known, so a crash loses nothing the game had seen.
class recorder {
  public:
    explicit recorder(std::uint64_t seed, std::FILE* out = nullptr);
    ~recorder();
    recorder(const recorder&) = delete;
    recorder& operator=(const recorder&) = delete;

    // Around each shell::step().
    void begin_frame();
    void end_frame(shell::frame_result result);
    // Ends the recording after the last whole frame (unless the game exited).
    void finish();

    const recording& result() const { return rec_; }

    // A line that cannot be written ends the writing. From this call on, that
    // is said once on stderr, naming `path`; otherwise it shows only in the
    // stream's error flag.
    void on_write_failure(const std::string& path);

  private:
    static void on_change(const keys::change& c);
    static void on_table(const std::array<std::int32_t, 21>& found);
    void stop_listening();
    void write(const std::string& line);

    recording rec_;
    std::FILE* out_;
    std::uint32_t frame_ = 0;       // the frame under way, or the last one
    std::uint64_t frame_start_ = 0; // key queries made before it
    bool done_ = false;
    bool broken_ = false;    // a line could not be written; none is written now
    std::string shown_path_; // said on stderr when a line cannot be written
};

struct playback {
    std::uint32_t frames = 0;              // frames played
    std::uint32_t digests_checked = 0;     // digests of the recording found equal
    std::optional<std::uint32_t> diverged; // the first frame that went another way
    std::string why;                       // how, when it diverged
    bool stopped = false;                  // the viewer left (window closed, Escape)
    std::vector<digest_mark> digests;      // those this playback computed
};

// Told after each frame a playback has played, with its number (from 1).
using frame_hook = void (*)(std::uint32_t frame);

// Plays `r` back on the game that shell::startup has just started with the
// clock value r.seed, until the recording's last frame, the first divergence
// or the viewer leaving, whichever comes first. The keyboard is the
// recording's for that time. `after_frame`, when given, is told after each
// frame, the frame's picture still in place.
playback play_back(const recording& r, frame_hook after_frame = nullptr);

// What a playback showed, in the words every build prints it in, so that the
// desktop's and the browser's can be compared line for line:
//   frame 1 22127babb5a02e7f          the picture of each frame (shell::picture_digest)
//   digest 60 1f0c39a2d4e5b677        the digests the playback computed
//   scores 900 150 0 ...              the high-score table it left
//   played 10800 frames, 180 digests as recorded[, DIVERGED]
std::string picture_line(std::uint32_t frame);
std::string playback_ending(const playback& p);

// The command line: voltrane --record FILE and voltrane --replay FILE. Each
// returns the process's exit status and says what went wrong on stderr. The
// display and music choices of `opt` (window, mute) hold for them as for a game.
int record_game(const std::string& path, shell::startup_options opt = {});
// A game played as usual (seeded from the clock unless `opt` names a seed),
// always recorded into a new file in `folder` (the
// newest few are kept: shell/keepsake.h). A folder that cannot be written
// costs one line on stderr; the game is played all the same.
int play_and_keep(const std::string& folder, shell::startup_options opt = {});
int watch_replay(const std::string& path, shell::startup_options opt = {});

} // namespace replay
