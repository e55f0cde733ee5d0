#pragma once
// The colours setHSV(H, 0.8, V) gives, worked out once by hand (32-bit floats,
// truncated) and written down here, so that a test about what colour something
// is drawn in does not take its expected colour from the game's own setHSV,
// which would agree with itself whatever it computed.
#include "support/harness.h"

namespace known {

inline constexpr harness::rgb hsv_30_250{250, 150, 49};   // debris
inline constexpr harness::rgb hsv_100_250{116, 250, 49};  // debris
inline constexpr harness::rgb hsv_181_250{49, 246, 250};  // the most cyan enemy
inline constexpr harness::rgb hsv_200_200{39, 146, 200};  // an enemy on the radar
inline constexpr harness::rgb hsv_200_250{49, 183, 250};  // an enemy's hull
inline constexpr harness::rgb hsv_220_255{50, 118, 255};  // title, HUD, game over
inline constexpr harness::rgb hsv_230_200{39, 66, 200};   // an enemy on the radar
inline constexpr harness::rgb hsv_250_250{83, 49, 250};   // a trail
inline constexpr harness::rgb hsv_250_9_250{86, 49, 250}; // hue 250.9, were it not truncated
inline constexpr harness::rgb hsv_340_250{250, 49, 116};  // the player's ship

} // namespace known
