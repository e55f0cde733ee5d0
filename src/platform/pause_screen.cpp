#include "platform/pause_screen.h"

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/sdl_internal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pause_screen {
namespace {

struct kept_frame {
    kept_frame(SDL_Texture* t, const SDL_Rect& a) : texture(t), area(a) {}
    owned_texture texture;
    SDL_Rect area; // the part of the texture the game's picture covers
};
std::unique_ptr<kept_frame> kept;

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
    SDL_Renderer* r = display::internal::renderer();
    if (!r) return;
    // The picture fills the renderer's viewport, which on a scaled display is
    // larger than 800 x 600 and letterboxed: it is read at the size it is shown.
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(r, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return;
    SDL_Rect view{};
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(r, &view);
    SDL_RenderGetScale(r, &sx, &sy);
    SDL_Rect area{
        static_cast<int>(std::lround(view.x * sx)), static_cast<int>(std::lround(view.y * sy)),
        static_cast<int>(std::lround(view.w * sx)), static_cast<int>(std::lround(view.h * sy))};
    area.x = std::clamp(area.x, 0, out_w - 1);
    area.y = std::clamp(area.y, 0, out_h - 1);
    area.w = std::clamp(area.w, 1, out_w - area.x);
    area.h = std::clamp(area.h, 1, out_h - area.y);

    // Read over the whole output: what lies inside the viewport lands where it
    // is on the screen, whatever SDL's own rounding of the viewport.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(out_w) * out_h, 0);
    const SDL_Rect whole{0, 0, out_w, out_h};
    SDL_RenderFlush(r);
    if (SDL_RenderReadPixels(r, &whole, SDL_PIXELFORMAT_ARGB8888, px.data(), out_w * 4) != 0)
        return;
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, out_w, out_h);
    if (!t) return;
    kept = std::make_unique<kept_frame>(t, area);
    SDL_UpdateTexture(t, nullptr, px.data(), out_w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE); // shown as it was, pixel for pixel
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
}

void show(const font& f) {
    SDL_Renderer* r = display::internal::renderer();
    if (!r) return;
    if (kept && kept->texture.texture) {
        SDL_RenderCopy(r, kept->texture.texture, &kept->area, nullptr);
    } else {
        Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
        SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
    }
    {
        const drawing_state_kept keep;
        draw::set_rotation(0);
        draw::set_origin(0, 0);
        // A dark band across the screen, the word on it, above the player's
        // ship (always at the centre) so that the player sees where it stands.
        constexpr float band_top = 168, band = 64;
        draw::set_color(0, 0, 0);
        draw::set_alpha(0.6f);
        draw::rect(0, band_top, display::width, band);
        draw::set_font(f);
        draw::set_color(255, 255, 255);
        draw::set_alpha(1);
        const char* word = "Paused";
        const float x = std::floor((display::width - draw::text_width(word)) / 2.0f);
        draw::text(word, x, band_top + (band - static_cast<float>(f.size)) / 2 - 4);
    }
    SDL_RenderPresent(r);
}

void release() {
    kept.reset();
}

} // namespace pause_screen
