#include "shell/pause_screen.h"

#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pause_screen {
namespace {

// The frame play stopped on, pixel for pixel.
std::vector<std::uint32_t> kept;

} // namespace

void keep_frame() {
    release();
    draw::internal::flush();
    const raster::canvas* frame = frame::get();
    if (!frame) return;
    kept.assign(frame->pixels(), frame->pixels() + frame::width * frame::height);
}

void show(const font& f) {
    raster::canvas* frame = frame::to_draw_on();
    if (!frame) return;
    if (kept.empty())
        frame->clear({0, 0, 0, 255});
    else
        std::copy(kept.begin(), kept.end(), frame->pixels());
    {
        // The game inherits the drawing state from frame to frame.
        const draw::settings_kept keep;
        draw::set_rotation(0);
        draw::set_origin(0, 0);
        // A dark band across the screen, the word on it, above the player's
        // ship (always at the centre) so that the player sees where it stands.
        constexpr float band_top = 168, band = 64;
        draw::set_color(0, 0, 0);
        draw::set_alpha(0.6f);
        draw::rect(0, band_top, frame::width, band);
        draw::set_font(f);
        draw::set_color(255, 255, 255);
        draw::set_alpha(1);
        const char* word = "Paused";
        const float x = std::floor((frame::width - draw::text_width(word)) / 2.0f);
        draw::text(word, x, band_top + (band - static_cast<float>(f.size)) / 2 - 4);
    }
    draw::internal::flush();
    display::show_frame();
}

void release() {
    kept = {};
}

} // namespace pause_screen
