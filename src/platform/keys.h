#pragma once
// Keyboard polling. Every query first takes in the key events delivered since
// the last one; auto-repeat never counts as a press.

enum class key { escape, space, z, left, right, up, down };

namespace keys {

// Thrown out of any query when the window is closed: the game ends at once,
// with status 0, whatever screen it is on.
struct window_closed {};

bool down(key k);
// Forgets every key: a key held through a flush reads as up until pressed again.
void flush();
// Flushes, then blocks until a new key press (any key).
void wait_for_key();

// Every key up, without touching events not yet taken in (start-up).
void reset();

// Test and tool hook: called by wait_for_key after its flush, before it blocks,
// so that a scripted run can deliver the press it waits for.
using wait_hook = void (*)();
void set_wait_hook(wait_hook hook);

} // namespace keys
