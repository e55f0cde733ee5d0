#pragma once
// The game state that several parts of the game share, created at start-up and
// kept until the game exits.
#include "draw/draw.h"
#include "platform/audio.h"

#include <array>
#include <cstdint>
#include <memory>

namespace game {

// The two screens `mode` switches between.
inline constexpr std::int32_t mode_title = 0;
inline constexpr std::int32_t mode_play = 1;

// The arena is the square from 0 to arena_size on both axes.
inline constexpr int arena_size = 2400;

extern std::int32_t mode; // mode_title or mode_play
extern float viewx;       // arena point shown at the screen's top-left corner
extern float viewy;
extern std::int32_t points; // score of the game in progress
extern std::int32_t kills;  // ships shot down by the player in the game in progress
extern std::array<std::int32_t, 21> score_table; // best first

extern image arrow;
extern image grid_image;
extern image ship_image;
extern std::shared_ptr<const audio::pcm> song;
extern font title_font;
extern font font2;
// The sizes they are rasterised at, in pixels.
inline constexpr int title_font_size = 32;
inline constexpr int font2_size = 14;

// Kept by the main program from frame to frame and from game to game.
extern float turn_angle; // the title screen's prism, degrees
extern float selection;  // highlighted menu item: 0 START, 1 QUIT

} // namespace game
