#pragma once
// Keyboard and gamepad polling. Every query first takes in the events delivered
// since the last one; auto-repeat never counts as a press.
//
// A gamepad stands in for keys of the keyboard: its d-pad and left stick are
// the arrow keys, its south face button (A) and right trigger are Space, Back
// is Escape, and Start is Space outside play. It is read through the same key
// table, so everything said here of a key holds for a button: a key reads down
// while the keyboard or any pad holds it, a flush forgets held buttons too, and
// a button held into a wait does not end it.
//
// M mutes and unmutes the music wherever it is pressed; it is no key of the
// game: the table, the tape (tape.h) and a wait never see it.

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

// Every key up, without touching events not yet taken in (start-up). Pads left
// over from an earlier start of SDL are let go; SDL announces the ones plugged
// in when it starts again.
void reset();

// Test and tool hook: called by wait_for_key after its flush, before it blocks,
// so that a scripted run can deliver the press it waits for.
using wait_hook = void (*)();
void set_wait_hook(wait_hook hook);

// Whether play is under way, set by the main loop at each frame: a pad's Start
// then asks for a pause instead of standing in for Space. No query.
void set_in_play(bool in_play);

// Pausing. P, the Pause key, a pad's Start in play, and the window losing the
// focus or being minimised ask for a pause as any query takes them in. The
// request is no key of the table and no change on the tape; it waits here until
// the main loop takes it up at the end of a play frame or drops it. Playback
// (keys::play(), tape.h) asks for none.
bool pause_requested();
void drop_pause_request();

enum class pause_event {
    resume,  // P, Pause or Start pressed again
    abandon, // Escape or Back pressed: it is down in the key table
    redraw,  // the window needs its picture again (exposed, resized, restored)
};
// Sleeps while the game is paused until an event that matters to the pause.
// It is no query: presses and releases meanwhile go into the key table as
// usual, and the next query sees them and puts them on the tape as its own
// changes, as if they had come just before it.
pause_event wait_while_paused();
// Test hook: called each time the paused game is about to sleep.
void set_pause_hook(wait_hook hook);

} // namespace keys
