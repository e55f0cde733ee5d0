#include "shell/view.h"

#include "draw/draw.h"
#include "draw/hsv.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "world/state.h"

#include <cstdio>
#include <vector>

namespace shell {
namespace {

// The radar shrinks the 2400-pixel arena into a 128-pixel square whose corner
// is 4 pixels from the screen's corner.
float radar_x(float x) {
    return game::viewx + x / game::arena_size * 128 + 4;
}
float radar_y(float y) {
    return game::viewy + y / game::arena_size * 128 + 4;
}

} // namespace

void draw_grid_and_border() {
    // The marks take whatever colour and alpha are current: the score's blue.
    // Only the few columns and rows of marks near the screen are handed over
    // at all: the rest (a mark is 11 pixels wide) would each be found off
    // screen and skipped, which draws nothing and changes no state.
    const bool turned = draw::rotation() != 0.0f;
    auto near_screen = [turned](float at, float origin, float size) {
        constexpr float margin = 40;
        return turned || (at + origin > -margin && at + origin < size + margin);
    };
    for (int i = 0; i <= 20; ++i) {
        const float x = static_cast<float>(120 * i);
        if (!near_screen(x, draw::origin_x(), 800)) continue;
        for (int j = 0; j <= 20; ++j) {
            const float y = static_cast<float>(120 * j);
            if (near_screen(y, draw::origin_y(), 600)) draw::image(game::grid_image, x, y);
        }
    }
    draw::set_alpha(0.75f);
    draw::set_color(255, 255, 255);
    constexpr int edge = game::arena_size - 1; // the far walls' own pixels
    draw::line(0, 0, 0, game::arena_size);
    draw::line(0, 0, game::arena_size, 0);
    draw::line(edge, 0, edge, edge);
    draw::line(0, edge, edge, edge);
    draw::set_alpha(1);
}

void draw_radar() {
    draw::set_color(0, 0, 100);
    draw::set_alpha(0.5f);
    // The one place the view reaches the drawing layer: the radar and score of
    // this frame, and everything in the arena next frame, go through it.
    draw::set_origin(-game::viewx, -game::viewy);
    const float vx = game::viewx, vy = game::viewy;
    draw::rect(vx + 4, vy + 4, 128, 128);
    draw::set_color(255, 255, 255);
    draw::line(vx + 4, vy + 4, vx + 131, vy + 4);
    draw::line(vx + 4, vy + 131, vx + 131, vy + 131);
    draw::line(vx + 4, vy + 4, vx + 4, vy + 131);
    draw::line(vx + 131, vy + 4, vx + 131, vy + 131);

    player_list.for_each([](const std::shared_ptr<player>& s) {
        draw::set_alpha(1);
        draw::set_rotation(s->direction);
        if (s->controllable == 1)
            draw::set_color(255, 255, 255);
        else
            setHSV(s->hue, 0.8f, 200);
        draw::image(game::arrow, radar_x(s->x), radar_y(s->y));
        draw::set_rotation(0);
    });
    // Every glyph's dot in the one colour: set once, before the first (none
    // set at all for an arena without glyphs, as before), and the dots handed
    // over together.
    if (glyph_list.empty()) return;
    draw::set_alpha(1);
    setHSV(green_hue, 0.8f, 250);
    static std::vector<float> dots; // kept from frame to frame: no allocation
    dots.resize(2 * glyph_list.size());
    float* at = dots.data();
    glyph_list.for_each([&at](const std::shared_ptr<glyph>& g) {
        *at++ = radar_x(g->x);
        *at++ = radar_y(g->y);
    });
    draw::points(dots);
}

void draw_hud() {
    draw::set_font(game::title_font);
    // No alpha of its own: 1 after a radar that showed anything, else the
    // radar background's 0.5.
    setHSV(blue_hue, 0.8f, 255);
    char text[32];
    std::snprintf(text, sizeof text, "Score: %d", static_cast<int>(game::points));
    draw::text(text, game::viewx + 160, game::viewy);
    std::snprintf(text, sizeof text, "Kills: %d", static_cast<int>(game::kills));
    draw::text(text, game::viewx + 160, game::viewy + 32);
}

} // namespace shell
