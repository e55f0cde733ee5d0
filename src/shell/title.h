#pragma once
// The title screen: falling debris under a blue veil, the turning prism, the
// menu and the best scores.
#include <string_view>

namespace shell {

// The blue veil over the whole screen at alpha 0.2 and the white frame on its
// edge, under the title and the game-over text alike; leaves white and alpha
// 0.2 current.
void draw_veil_and_frame();
// One piece of debris falling from a random place on the top edge.
void spawn_title_chunk();
// Everything over the debris; turns the prism by one degree. Leaves the title's
// blue, alpha 0.7 and the small font current.
void draw_title_screen();

} // namespace shell

// "* START" / "QUIT" or "START" / "* QUIT", in the title font and the colour
// and alpha in force.
void draw_menu(int selection);
// `s` centred on x, its line's top at y, in the current font, colour and alpha.
void drawtextcentered(float x, float y, std::string_view s);
