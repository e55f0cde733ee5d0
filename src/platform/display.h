#pragma once
// The display: the game's 800 x 600 picture on the screen or in a window, its
// renderer and frame pacing.
#include <cstdint>
#include <string>
#include <vector>

namespace display {

// Where the picture goes on a desktop.
enum class screen_mode {
    // A true 800 x 600 mode at 60 Hz where the screen has one; otherwise the
    // desktop's own mode with the picture scaled and letterboxed.
    fullscreen,
    // An 800 x 600 window the player may resize; the picture is scaled to it,
    // its shape kept, letterboxed where the window's shape differs.
    window,
    // Full-screen in the desktop's own mode, never changing the monitor's mode,
    // the picture scaled and letterboxed.
    desktop,
};

struct options {
    // Draw into an 800 x 600 software surface instead of a window (tests, tools).
    bool headless = false;
    // Pace presents to 60 frames per second (never in headless runs).
    bool pacing = true;
    // One of SDL's renderers by name ("opengl", "software") instead of the one
    // that suits the display best; opening fails when that one cannot be had.
    // "surface": the window's own surface is the frame, drawn straight into
    // and shown with no copy, wherever the window is 800 x 600 (the software
    // path; SDL's software renderer shows it scaled at other sizes).
    // Only for a window (the drawing tests run on each renderer in turn).
    std::string renderer;
    // Only for a window.
    screen_mode screen = screen_mode::fullscreen;
    // Called once the first picture is on the screen (off-screen: once the
    // display is open): start-up work the first frame need not wait for.
    void (*once_shown)() = nullptr;
};

// Opens the display and resets the drawing state. On failure `error` says why
// and nothing is left open.
bool open(const options& opt, std::string& error);
// Closes it; the frame goes with it (frame::get() is then null).
void close();

// Shows the finished frame and waits for the next frame's turn.
void present();
// Shows the frame as it is now, at once and unpaced: a screen that waits with
// a picture of its own (the pause) puts it up this way. It is then the picture
// on the screen, as after a present: F12 saves it, an uncovered window shows it.
void show_frame();

// Frames drawn and never shown: a watched recording run on faster than the
// screen shows, or on to the frame it jumps to. While set, present() finishes
// the frame and neither shows it nor waits for its turn, and no screenshot is
// taken of it: the next frame shown is the one F12 saves.
void set_unseen(bool unseen);

// Full-screen to window and back (F11, Alt+Enter): full-screen of the kind in
// use before, or of the default kind for a game started in a window. The
// picture stays 800 x 600 and the drawing state is left alone; a picture
// waiting for a key (game over) is shown again after the switch. Does nothing
// off-screen.
void toggle_fullscreen();
// True while the game is shown in a window.
bool windowed();

// The renderer, mode and pacing in use, in a few words (benchmark, diagnostics).
std::string describe();

// How presents are paced, for diagnostics: "vsync", "timer" or "none".
const char* pacing_mode();

} // namespace display
