#pragma once
// Start-up, the main loop with its two screens, and leaving the game.
#include "platform/display.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shell {

struct startup_options {
    // Draw into an off-screen 800 x 600 surface, unpaced (tests and tools).
    bool headless = false;
    // Decode and play the music. Tests that do not look at it skip the decode.
    bool music = true;
    // The millisecond clock value the random numbers are seeded with; the real
    // clock when not given.
    std::optional<std::uint64_t> clock;
    // Full-screen (of either kind) or a window; not for headless runs.
    display::screen_mode screen = display::screen_mode::fullscreen;
    // The music starts silenced.
    bool muted = false;
    // Where start-up notes when each of its steps ended, in milliseconds from
    // its start, for the benchmark; nowhere when null.
    std::vector<std::pair<const char*, double>>* phases = nullptr;
};

// Takes the game from nothing to its first title-screen frame. On failure
// `error` says why, in one line, and nothing is left open.
bool startup(const startup_options& opt, std::string& error);

enum class frame_result { go_on, exit };

// One frame of the title screen or of play, exactly one update each.
frame_result title_frame();
void play_frame();

// One turn of the main loop: the frame of the current screen, with the loop's
// own Escape test where it falls. Returns exit when the game is to end.
frame_result step();

// Runs frames until the game exits, and returns the exit status (0).
int main_loop();

// The player's ship, then 19 times an enemy ship and a glyph, all four
// coordinates random from 1 to 2400.
void create_ships_and_glyphs();

// Starting a game from the menu, and emptying the arena between games.
void start_game();
void game_reset();

// Makes the next step() begin as the main loop begins (after start-up).
void restart_loop();
// Whether the next step() begins with the loop's own Escape test, and setting
// it: part of the game's state between two frames.
bool escape_test_due();
void set_escape_test_due(bool due);

// Releases everything start-up made: music, display, objects.
void shutdown();

} // namespace shell
