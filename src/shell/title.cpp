/*
 * Paints the title screen in layers over what is already in the frame: a translucent veil, a
 * turning prism, floor lines, then the menu and scores. Colour, alpha and font are drawing state
 * that carries over from one call to the next, so the order of the calls decides both what covers
 * what and how it looks.
 */
#include "shell/title.h"

#include "common/random.h"
#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/hsv.h"
#include "draw/shapes.h"
#include "objects/chunk.h"
#include "platform/display.h"
#include "world/state.h"

#include <cstdio>

namespace shell {

void spawn_title_chunk() {
    // Each number is drawn in its own statement because C++ leaves the evaluation order of
    // arguments open; a replay from the same seed needs the same sequence.
    const int x = rng::range(1, frame::width);
    const int speed = rng::range(1, 3);
    const int hue = rng::range(1, 360);
    const int radius = rng::range(1, 14);
    const int life = rng::range(1, 120);
    chunk::create(static_cast<float>(x), 0, 90, static_cast<float>(speed), static_cast<float>(hue),
                  static_cast<float>(radius), static_cast<float>(life));
}

void draw_veil_and_frame() {
    constexpr int w = frame::width, h = frame::height;
    setHSV(blue_hue, 0.8f, 255);
    draw::set_alpha(0.2f);
    draw::rect(0, 0, w, h);
    draw::set_color(255, 255, 255);
    draw::line(0, 0, w, 0);
    draw::line(0, 0, 0, h);
    draw::line(w - 1, 0, w - 1, h);
    draw::line(0, h - 1, w, h - 1);
}

void draw_title_screen() {
    draw_veil_and_frame(); // over the debris
    // A hexagonal prism, its top ring 256 x 64 pixels about (500, 256) and
    // its bottom ring 256 pixels lower.
    constexpr float prism_x = 500, prism_y = 256, sides = 6, xradius = 128, yradius = 32,
                    height = 256;
    draw_prism(prism_x, prism_y, sides, xradius, yradius, height, game::turn_angle);
    // Advances per drawn frame, not by elapsed time.
    game::turn_angle += 1;
    // Closer together towards the top, like a floor seen from above.
    for (int i = 0; i <= 10; ++i) {
        // Runs from 128 to 228, the gaps widening 1, 3, 5 up to 19.
        const float y = static_cast<float>(128 + i * i);
        draw::line(0, y, frame::width, y);
    }
    draw::set_alpha(0.7f);
    draw::set_font(game::title_font);
    setHSV(blue_hue, 0.8f, 255);
    draw::text("VOLTRANE", 128, 128);
    draw_menu(static_cast<int>(game::selection));
    // Must follow draw_menu, which leaves the title font set.
    draw::set_font(game::font2);
    char row[16];
    for (int i = 0; i < 20; ++i) {
        // At most 11 characters and the terminator, so 16 bytes are enough.
        std::snprintf(row, sizeof row, "%d", static_cast<int>(game::score_table[i]));
        drawtextcentered(500, static_cast<float>(256 + 12 * i), row);
    }
    draw::text("Code, pictures and music by the VOLTRANE developers  -  fonts Play and Liberation "
               "Sans (SIL OFL)",
               128, 580);
}

} // namespace shell

// Zero marks START; every other value marks QUIT.
void draw_menu(int selection) {
    draw::set_font(game::title_font);
    if (selection == 0) {
        draw::text("* START", 128, 256);
        draw::text("QUIT", 128, 360);
    } else {
        draw::text("START", 128, 256);
        draw::text("* QUIT", 128, 360);
    }
}

void drawtextcentered(float x, float y, std::string_view s) {
    // Measured before drawing, so the caller must have set the font already. A width of 7 starts
    // the text 3 pixels left of x.
    const int w = draw::text_width(s);
    // Whole-number halving: an odd width sits half a pixel right of centre.
    const float xoffset = static_cast<float>(w / 2);
    draw::text(s, x - xoffset, y);
}
