// A ship shot down.
#include "common/geometry.h"
#include "common/random.h"
// The one call from the arena up to the shell: the player's ship shot down
// ends the game, and the game-over screen is the shell's.
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "shell/game_over.h"

void player::destroy() {
    // The glyphs it carried fall on a circle of radius 32 about the wreck, the
    // first straight to its right, the rest clockwise at whole-degree steps.
    const std::int32_t n = my_glyphs;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t a = (360 / n) * i;
        const cos_sin at = dcos_sin(a);
        glyph::create(static_cast<int>(x + at.c * 32), static_cast<int>(y + at.s * 32));
    }
    for (int i = 0; i < 11; ++i) {
        const int d = rng::range(1, 360);
        const int s = rng::range(1, 3);
        const int r = rng::range(5, 24);
        const int l = rng::range(30, 60);
        chunk::create(x, y, static_cast<float>(d), static_cast<float>(s), hue,
                      static_cast<float>(r), static_cast<float>(l));
    }
    if (controllable == 1)
        game_over(*this); // ends the game, and with it this ship's time in the list
    else
        player_list.remove(this);
}
