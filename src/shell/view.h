#pragma once
// The play field as the player sees it: the arena's grid and border under
// everything, the radar and the score over everything.
namespace shell {

// The 21 x 21 grid marks, in the colour and alpha the previous frame left, and
// the white border. Leaves alpha 1.
void draw_grid_and_border();
// Moves the drawing origin to the view the player's ship set this frame, then
// draws the radar: every ship as an arrow, every glyph as a green pixel.
void draw_radar();
// "Score: " and "Kills: " at the top of the screen.
void draw_hud();

} // namespace shell
