#include "platform/draw.h"

#include "platform/display.h"
#include "platform/sdl_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace draw {
namespace {

struct drawing_state {
    int r = 255, g = 255, b = 255;
    float a = 1.0f;
    float rotation = 0.0f;
    float origin_x = 0.0f, origin_y = 0.0f;
    int clear_r = 0, clear_g = 0, clear_b = 0;
    font current;
};
drawing_state st;

SDL_Renderer* ren() {
    return display::internal::renderer();
}

int clamp_byte(int v) {
    return std::clamp(v, 0, 255);
}

// The alpha as the renderer takes it: cut down to a whole step out of 255.
Uint8 alpha_byte() {
    return static_cast<Uint8>(std::floor(st.a * 255.0f));
}

SDL_Color vertex_color() {
    return SDL_Color{static_cast<Uint8>(st.r), static_cast<Uint8>(st.g), static_cast<Uint8>(st.b),
                     alpha_byte()};
}

// The one rule that places every drawing on the pixel grid, at every position,
// negative ones included: a position falls in the pixel that contains it, the
// pixel whose top-left corner is its floor. Points, line ends, the corners of
// filled shapes and the top-left corners of images and text all go through it,
// so that the same position gives the same pixel whatever draws it, and an
// object sliding off the left or top edge moves one pixel at a time.
// Positions are 32-bit floats: one worked out in double (a turned corner, an
// ellipse's corner from a sine) is rounded to a float first, so that a corner
// meant to lie on a pixel's edge is not pushed into the pixel before it by the
// last bit of a sine that should have been 0 or 1/2.
SDL_FPoint on_grid(double x, double y) {
    return SDL_FPoint{std::floor(static_cast<float>(x)), std::floor(static_cast<float>(y))};
}

// Rotation (and the fixed unit scale) applied to a local offset; the result is
// a screen position, the origin added, before it is put on the grid.
struct turn {
    double c = 1, s = 0;
    explicit turn(float degrees) {
        if (degrees != 0.0f) {
            const double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
            c = std::cos(rad);
            s = std::sin(rad);
        }
    }
    SDL_FPoint at(double bx, double by, double u, double v) const {
        return on_grid(bx + u * c - v * s + st.origin_x, by + u * s + v * c + st.origin_y);
    }
};

// Buffers reused from call to call: shapes and lines are drawn hundreds of
// times a frame, and none of them should cost an allocation.
struct scratch_buffers {
    std::vector<SDL_FPoint> corners;
    std::vector<SDL_FPoint> points;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
scratch_buffers scratch;

// Corners lie on whole pixels, pixel centres on halves, so a sloped edge can
// pass exactly through a pixel's centre. The software renderer settles that in
// whole numbers by the top-left rule: the pixel belongs to a left edge, not to
// a right one. A GPU settles it after its own float transform and, where the
// screen's edge cuts the shape, after clipping, so the same pixel could go
// either way depending on where the shape is. Moving the corners 1/256 pixel
// (a GPU's finest step) to the left gives a GPU that same answer everywhere,
// and changes no other pixel of an edge less than 128 pixels tall, which
// covers everything the game fills but its axis-aligned rectangles (whose
// edges never pass through a centre).
float tie_nudge() {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(ren(), &info);
    return (info.flags & SDL_RENDERER_SOFTWARE) ? 0.0f : 1.0f / 256;
}

// Fills the convex outline in scratch.corners as a fan from its first corner.
void fill_fan() {
    const auto& corners = scratch.corners;
    if (corners.size() < 3 || !ren()) return;
    auto& v = scratch.vertices;
    auto& idx = scratch.indices;
    v.clear();
    idx.clear();
    const SDL_Color c = vertex_color();
    const float nudge = tie_nudge();
    for (const SDL_FPoint& p : corners)
        v.push_back(SDL_Vertex{{p.x - nudge, p.y}, c, {0, 0}});
    for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i) {
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i + 1);
    }
    SDL_RenderGeometry(ren(), nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void set_draw_color() {
    SDL_SetRenderDrawColor(ren(), static_cast<Uint8>(st.r), static_cast<Uint8>(st.g),
                           static_cast<Uint8>(st.b), alpha_byte());
}

void copy_tinted(SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                 const SDL_FPoint* centre) {
    SDL_SetTextureColorMod(tex, static_cast<Uint8>(st.r), static_cast<Uint8>(st.g),
                           static_cast<Uint8>(st.b));
    SDL_SetTextureAlphaMod(tex, alpha_byte());
    SDL_RenderCopyExF(ren(), tex, src, &dst, angle, centre, SDL_FLIP_NONE);
}

} // namespace

namespace internal {
void apply_defaults() {
    reset_state();
}
} // namespace internal

void reset_state() {
    const font keep = st.current;
    st = drawing_state{};
    st.current = keep;
}

void set_color(int r, int g, int b) {
    st.r = clamp_byte(r);
    st.g = clamp_byte(g);
    st.b = clamp_byte(b);
}
void set_alpha(float a) {
    st.a = std::clamp(a, 0.0f, 1.0f);
}
void set_rotation(float degrees) {
    st.rotation = degrees;
}
void set_origin(float x, float y) {
    st.origin_x = x;
    st.origin_y = y;
}
void set_font(const font& f) {
    st.current = f;
}
void set_clear_color(int r, int g, int b) {
    st.clear_r = clamp_byte(r);
    st.clear_g = clamp_byte(g);
    st.clear_b = clamp_byte(b);
}

rgb color() {
    return {st.r, st.g, st.b};
}
float alpha() {
    return st.a;
}
float rotation() {
    return st.rotation;
}
float origin_x() {
    return st.origin_x;
}
float origin_y() {
    return st.origin_y;
}
const font& current_font() {
    return st.current;
}

void clear() {
    if (!ren()) return;
    SDL_SetRenderDrawColor(ren(), static_cast<Uint8>(st.clear_r), static_cast<Uint8>(st.clear_g),
                           static_cast<Uint8>(st.clear_b), 255);
    SDL_SetRenderDrawBlendMode(ren(), SDL_BLENDMODE_NONE);
    SDL_RenderClear(ren());
    SDL_SetRenderDrawBlendMode(ren(), SDL_BLENDMODE_BLEND);
}

void point(float x, float y) {
    if (!ren()) return;
    set_draw_color();
    const SDL_FPoint p =
        on_grid(static_cast<double>(x) + st.origin_x, static_cast<double>(y) + st.origin_y);
    SDL_RenderDrawPointF(ren(), p.x, p.y);
}

void line(float x1, float y1, float x2, float y2) {
    if (!ren()) return;
    const turn m(st.rotation);
    const SDL_FPoint a = m.at(x1, y1, 0, 0);
    const SDL_FPoint b = m.at(x1, y1, static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    // Stepped here rather than left to the renderer so that every pixel, the end
    // one included, is drawn exactly once, and a zero-length line still shows.
    int x = static_cast<int>(a.x), y = static_cast<int>(a.y);
    const int ex = static_cast<int>(b.x), ey = static_cast<int>(b.y);
    const int dx = std::abs(ex - x), dy = -std::abs(ey - y);
    const int sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    int err = dx + dy;
    auto& pts = scratch.points;
    pts.clear();
    for (;;) {
        pts.push_back({static_cast<float>(x), static_cast<float>(y)});
        if (x == ex && y == ey) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    set_draw_color();
    SDL_RenderDrawPointsF(ren(), pts.data(), static_cast<int>(pts.size()));
}

void rect(float x, float y, float w, float h) {
    const turn m(st.rotation);
    scratch.corners.assign(
        {m.at(x, y, 0, 0), m.at(x, y, w, 0), m.at(x, y, w, h), m.at(x, y, 0, h)});
    fill_fan();
}

void ellipse(float x, float y, float w, float h) {
    const double rx = w / 2.0, ry = h / 2.0;
    const int n = std::max(12, static_cast<int>(std::floor(std::fabs(rx) + std::fabs(ry))));
    const turn m(st.rotation);
    scratch.corners.clear();
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / n;
        scratch.corners.push_back(m.at(x, y, rx + rx * std::cos(t), ry + ry * std::sin(t)));
    }
    fill_fan();
}

void polygon(std::span<const float> xy) {
    if (xy.size() < 6 || xy.size() % 2 != 0) return;
    const turn m(st.rotation);
    scratch.corners.clear();
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        scratch.corners.push_back(m.at(0, 0, xy[i], xy[i + 1]));
    fill_fan();
}

void image(const ::image& img, float x, float y) {
    if (!ren() || !img.data || !img.data->texture.texture) return;
    // The handle is the centre, (width / 2, height / 2). The picture's pixel
    // that holds the handle lands on the pixel a point drawn at (x, y) would
    // light, by the same grid rule: an odd-sized image drawn at a whole-number
    // position is centred on that very pixel (a radar arrow for the arena's
    // corner sits centred on (4, 4)), and a rotation turns it about the handle.
    const double hw = img.width / 2.0, hh = img.height / 2.0;
    const SDL_FPoint at =
        on_grid(static_cast<double>(x) + st.origin_x, static_cast<double>(y) + st.origin_y);
    const SDL_FRect dst{at.x - std::floor(static_cast<float>(hw)),
                        at.y - std::floor(static_cast<float>(hh)), static_cast<float>(img.width),
                        static_cast<float>(img.height)};
    const SDL_FPoint centre{static_cast<float>(hw), static_cast<float>(hh)};
    copy_tinted(img.data->texture.texture, nullptr, dst, st.rotation, &centre);
}

void text(std::string_view s, float x, float y) {
    const font_data* f = st.current.data.get();
    if (!ren() || !f || !f->atlas.texture) return;
    long pen = 0;
    // The line's top-left corner goes on the grid; every glyph lies a whole
    // number of pixels from it.
    const SDL_FPoint corner =
        on_grid(static_cast<double>(x) + st.origin_x, static_cast<double>(y) + st.origin_y);
    const float baseline = corner.y + static_cast<float>(f->ascender);
    for (unsigned char ch : s) {
        if (ch >= 128 || !f->glyphs[ch].present) continue;
        const glyph_box& g = f->glyphs[ch];
        if (g.src.w > 0 && g.src.h > 0) {
            const SDL_FRect dst{corner.x + static_cast<float>((pen >> 6) + g.left),
                                baseline - static_cast<float>(g.top), static_cast<float>(g.src.w),
                                static_cast<float>(g.src.h)};
            copy_tinted(f->atlas.texture, &g.src, dst, 0.0, nullptr);
        }
        pen += g.advance;
    }
}

int text_width(std::string_view s) {
    const font_data* f = st.current.data.get();
    if (!f) return 0;
    long pen = 0;
    for (unsigned char ch : s)
        if (ch < 128 && f->glyphs[ch].present) pen += f->glyphs[ch].advance;
    return static_cast<int>(pen >> 6);
}

} // namespace draw
