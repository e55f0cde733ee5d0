#pragma once
// Sets the drawing colour from hue (degrees), saturation (0..1) and value
// (0..255). The alpha is left as it is.
void setHSV(float H, float S, float V);

// The hues the game's own colours are made from: the blue of the title screen,
// its veil and the score, and the green of the glyphs (on the radar, on a ship
// that carries some, and in the final score).
inline constexpr float blue_hue = 220;
inline constexpr float green_hue = 120;
