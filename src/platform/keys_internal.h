#pragma once
// What the key table (keys.cpp) and the tape (tape.cpp) share; nothing else
// includes it.
#include <cstdint>

namespace keys::internal {

inline constexpr int key_count = 7;

// The key table and two of its sources. A key is down while any source holds
// it: the keyboard, a pad (kept in keys.cpp) or, during playback, the tape.
struct key_table {
    bool held[key_count] = {}; // as the game sees it
    bool keyboard[key_count] = {};
    bool taped[key_count] = {};
};
extern key_table keys_table;

// keys.cpp: brings the table in line with its sources, noting each change.
void settle();
// keys.cpp: the system's events while a recording plays back, which only
// the player's own keys act on (leaving, the display, the music) and pads
// coming and going.
void take_in_watching();

// tape.cpp: whether queries read the tape rather than the keyboard.
bool from_tape();
// tape.cpp: counts a query; the changes it takes in carry its number.
void count_query();
// tape.cpp: a change of the table, handed to the recorder.
void note(int code, bool down);
// tape.cpp: applies the changes fed for the current query; true if one of
// them is a press.
bool take_in_tape();

} // namespace keys::internal
