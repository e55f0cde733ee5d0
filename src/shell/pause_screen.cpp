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

// Every item of the drawing state the overlay sets, put back as it was when it
// is done: the game inherits the state from frame to frame.
class drawing_state_kept {
  public:
    drawing_state_kept()
        : color_(draw::color()), alpha_(draw::alpha()), rotation_(draw::rotation()),
          origin_x_(draw::origin_x()), origin_y_(draw::origin_y()), font_(draw::current_font()) {}
    ~drawing_state_kept() {
        draw::set_color(color_.r, color_.g, color_.b);
        draw::set_alpha(alpha_);
        draw::set_rotation(rotation_);
        draw::set_origin(origin_x_, origin_y_);
        draw::set_font(font_);
    }
    drawing_state_kept(const drawing_state_kept&) = delete;
    drawing_state_kept& operator=(const drawing_state_kept&) = delete;

  private:
    draw::rgb color_;
    float alpha_, rotation_, origin_x_, origin_y_;
    font font_;
};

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
        const drawing_state_kept keep;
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
