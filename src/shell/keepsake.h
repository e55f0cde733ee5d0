#pragma once
// The last games are always kept: every run of the game is recorded as it is
// played, in the format --record writes, into a folder of the game's state
// (~/.local/state/voltrane by default), so that a player who saw something
// strange has the file to send and `voltrane --replay FILE` to watch it again.
#include "platform/numbered_name.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace keepsake {

// The newest recordings kept whatever their size, this run's among them, and
// the most bytes the older ones may take together: a recording grows by some
// 8 kB a minute of play.
inline constexpr int games_kept = 5;
inline constexpr std::uintmax_t older_bytes_kept = 512 * 1024;

// The file name of a recording started at the given local time, the `n`th of
// that second (from 1): "game_2026-12-16_14-05-09_01.vrec" (platform/numbered_name.h).
std::string file_name(const numbered_name::moment& t, int n);

// Makes room for one more recording in `folder`: of the files named exactly
// as above, newest first by the time they were last written, the `keep` - 1
// newest all stay, and older ones stay while they take at most `bytes`
// together, the oldest going first. A recording another copy of the game is
// still writing (it holds the file: open_new) is never removed.
void make_room(const std::string& folder, int keep = games_kept,
               std::uintmax_t bytes = older_bytes_kept);

// Makes the folder if needed, makes room and opens a new recording file in
// it, held against removal by other copies of the game until it is closed.
// Null when that cannot be done; `error` then says why.
std::FILE* open_new(const std::string& folder, std::string& path, std::string& error);

} // namespace keepsake
