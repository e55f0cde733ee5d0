#pragma once
// The high-score table and its file: the 21 best scores ever entered, best
// first, of which the title screen shows 20. The file "scores.dat" in the
// working directory holds the table as 21 little-endian 32-bit signed integers,
// 84 bytes, best first, with no header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Enters one score: it takes the place of the smallest of the 21 if it is
// greater (an equal score changes nothing), and the table is sorted again.
void add_score(std::int32_t value);

// Writes the whole table to the score file; true when it is saved. A table
// that cannot be saved stays in memory for the rest of the run; one line on
// stderr says so. Nothing is written where loading found something it could
// not read: that may hold scores the table lacks, and loading has already said
// so.
bool save_scores();

// The game over's entry of a score: another copy of the game in the same
// directory may have saved since this one loaded, so the table is first taken
// as the file holds it now, then the score is entered and the table saved, all
// while holding the file against every other copy's save. The table in memory
// is the merged one afterwards. A missing file leaves this run's table as the
// base; one that cannot be read now leaves the file alone, enters the score in
// memory only and says so in one line. The scores of this run that could not
// be saved (or read against) are entered again into the file's table at every
// game over until one saves them. A holder that keeps the file for more than a
// few seconds is not waited for any longer: the table is saved without the
// hold, and one line says so.
void record_score(std::int32_t value);

// Reads the score file into the table, its values in file order and as they
// stand (unsorted). A file of fewer than 21 values leaves the entries after
// them as they were; one longer than 84 bytes gives its first 21 values. A
// missing file changes nothing; one that cannot be read changes nothing either,
// is reported in one line on stderr and is never written over in this run.
// Temporary files left beside it long ago by a save that never finished are
// removed.
void load_scores();

namespace score_file {

inline constexpr const char* name = "scores.dat";
inline constexpr std::size_t size = 84;

using table = std::array<std::int32_t, 21>;

// Takes the values of a score file's contents into `scores` from entry 0 on: 4
// bytes to a value, least significant first. A last group of 1 to 3 bytes is
// one value whose missing high-order bytes are 0. Bytes past the 21st value
// are ignored; entries past the last value are left as they are.
void decode(std::span<const std::uint8_t> bytes, table& scores);

// The file's contents for a table.
std::array<std::uint8_t, size> encode(const table& scores);

// Recording: from now on `hook` is given the table a game over finds in the
// file, with this run's unsaved scores entered again, whenever it is not the
// table this run holds (another copy of the game saved meanwhile, or the file
// was changed by hand), before the score is entered into it. A replay puts
// the same table into its file at that frame, so that its game over finds what
// the recorded one found. Null: nobody is told.
using table_hook = void (*)(const table&);
void on_table_found(table_hook hook);

} // namespace score_file
