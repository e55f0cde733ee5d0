#pragma once
// A recorded game and its text format: reading and writing a recording.
//
// A recording holds what it takes to play a game again exactly: the clock
// value the random numbers were seeded with, the high-score table the game
// started with, and every change of the keyboard as the game saw it, placed by
// frame and by key query within the frame (platform/keys.h); plus a digest of
// the whole game state every 60 frames (shell/digest.h), which proves that a
// replay went the same way.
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
//
// No game reaches a year of frames, nor a recording 64 MB (some 8 kB a minute
// of play): a frame or a file beyond either is refused, unread, as no
// recording of this game.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

inline constexpr int format_version = 1;
inline constexpr std::uint32_t digest_every = 60; // frames
// A year of play at 60 frames a second: the last frame a recording may name.
inline constexpr std::uint32_t most_frames = 60u * 60 * 60 * 24 * 366;
inline constexpr std::uintmax_t largest_file = 64 * 1024 * 1024; // bytes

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
    std::uint64_t frames_to_play() const;
};

std::string to_text(const recording& r);
// Reads a recording; on a mistake `error` names the line and what is wrong,
// in one printable line.
bool parse(std::string_view text, recording& r, std::string& error);
// Reads the recording in the regular file at `path`, of at most largest_file
// bytes; anything else (a folder, a device, a pipe) is refused unread.
bool load(const std::string& path, recording& r, std::string& error);

// The lines of the text one at a time, for a recorder that writes each the
// moment it is known. The head is the format, seed and scores lines, each
// ending in a newline; the others come without one.
std::string head_lines(const recording& r);
std::string change_line(const key_change& k);
std::string digest_line(const digest_mark& d);
std::string table_line(const file_table& t);
std::string end_line(const recording& r);
// "scores 900 150 0 ...": a high-score table, as the head gives it.
std::string scores_line(const std::array<std::int32_t, 21>& scores);

// The names of the keys, by keys::change::code: the game's own keys in the
// order of enum key (platform/keys.h), then "other" for keys::other_key.
std::string_view key_name(int code);
// The code of the key of that name; none for a name no key has.
std::optional<int> key_code(std::string_view name);

} // namespace replay
