/*
 * Gives the shared globals their single definition; the numbers start at zero, which makes
 * mode_title the first mode.
 */
#include "world/state.h"

namespace game {

std::int32_t mode = 0;
float viewx = 0;
float viewy = 0;
std::int32_t points = 0;
std::int32_t kills = 0;
std::array<std::int32_t, 21> score_table{};

image arrow;
image grid_image;
image ship_image;
std::shared_ptr<const audio::pcm> song;
font title_font;
font font2;

float turn_angle = 0;
float selection = 0;

} // namespace game
