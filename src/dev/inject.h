#pragma once
// Delivers input as the system would, through SDL's own event queue: for the
// test harness and the snapshot tool, which run the game without a keyboard.
#include "platform/keys.h"

namespace inject {

void press(key k);
void release(key k);
// An auto-repeat key-down, as the system sends while a key is held.
void repeat(key k);
// A key the game does not use otherwise (any key leaves the game-over screen).
void press_other();
void release_other();
void close_window();

} // namespace inject
