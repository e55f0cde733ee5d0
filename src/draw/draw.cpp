#include "draw/draw.h"

#include "common/trig.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "draw/raster.h"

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
    bool color_later = false; // r, g and b are still to be worked out by `later`
    internal::later_color later;
};
drawing_state st;

int clamp_byte(int v);

void settle_color() {
    if (!st.color_later) return;
    st.color_later = false;
    const rgb c = st.later.rule(st.later.args);
    st.r = clamp_byte(c.r);
    st.g = clamp_byte(c.g);
    st.b = clamp_byte(c.b);
}

// Where the drawing goes: the display's frame, or (tests, benchmark) another
// target given the very same calls.
raster::target* redirected = nullptr;

raster::target* out() {
    // Drawing sent elsewhere leaves the frame as it is: no frame is under way.
    if (redirected) return redirected;
    return frame::to_draw_on();
}

int clamp_byte(int v) {
    return std::clamp(v, 0, 255);
}

// The alpha as it is drawn: cut down to a whole step out of 255.
std::uint8_t alpha_byte() {
    return static_cast<std::uint8_t>(std::floor(st.a * 255.0f));
}

raster::rgba vertex_color() {
    settle_color();
    return raster::rgba{static_cast<std::uint8_t>(st.r), static_cast<std::uint8_t>(st.g),
                        static_cast<std::uint8_t>(st.b), alpha_byte()};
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
raster::fpoint on_grid(double x, double y) {
    return raster::fpoint{std::floor(static_cast<float>(x)), std::floor(static_cast<float>(y))};
}

// Rotation (and the fixed unit scale) applied to a local offset; the result is
// a screen position, the origin added, before it is put on the grid.
struct turn {
    double c = 1, s = 0;
    explicit turn(float degrees) {
        if (degrees != 0.0f) {
            const double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
            trig::sin_cos(rad, s, c);
        }
    }
    raster::fpoint at(double bx, double by, double u, double v) const {
        return on_grid(bx + u * c - v * s + st.origin_x, by + u * s + v * c + st.origin_y);
    }
};

// Buffers reused from call to call: shapes and lines are drawn hundreds of
// times a frame, and none of them should cost an allocation.
struct scratch_buffers {
    std::vector<raster::fpoint> corners;
};
scratch_buffers scratch;

// Shortcuts that change no pixel: whatever lies wholly off the screen is not
// handed to the rasterizer, which would only clip it away (the arena is nine
// screens large, and most of what lives in it is elsewhere); runs of points
// and lines of one colour go to it in one call; and a shape filled at full
// alpha is written without blending, which at full alpha gives the very same
// pixels. The drawing tests compare whole frames with them off.
bool shortcuts = true;

bool on_screen(int x, int y) {
    return x >= 0 && y >= 0 && x < frame::width && y < frame::height;
}

// Whether a box of the screen, in pixels, could hold a lit pixel. A filled
// shape lights the pixels whose centres it covers and a turned image may blur
// a pixel beyond its edge, so a pixel's margin is kept on every side.
bool box_on_screen(float left, float top, float right, float bottom) {
    return right >= -1 && bottom >= -1 && left <= frame::width + 1 && top <= frame::height + 1;
}

// Drawing held back to go to the rasterizer in one call: pixels of one colour
// (the radar's glyph dots, a run of trail segments), or filled shapes that are
// all opaque or all blended (a glyph's five sides). Nothing changes by it: the
// rasterizer lights the points and fills the triangles of a call in order, as it
// would call by call, so two lines crossing still blend their shared pixel
// twice.
struct held_back {
    enum class kind { nothing, points, shapes } what = kind::nothing;
    raster::rgba color{}; // of the points
    bool opaque = false;  // of the shapes
    std::vector<raster::fpoint> points;
    std::vector<raster::vertex> vertices;
    std::vector<int> indices;
};
held_back held;

void flush_held() {
    switch (held.what) {
    case held_back::kind::nothing:
        return;
    case held_back::kind::points:
        out()->points(held.points, held.color);
        held.points.clear();
        break;
    case held_back::kind::shapes:
        out()->geometry(held.vertices, held.indices, !held.opaque);
        held.vertices.clear();
        held.indices.clear();
        break;
    }
    held.what = held_back::kind::nothing;
}

// Where the points of the current colour go.
std::vector<raster::fpoint>& points_in_current_color() {
    const raster::rgba c = vertex_color();
    if (held.what != held_back::kind::points || !(c == held.color)) flush_held();
    held.what = held_back::kind::points;
    held.color = c;
    return held.points;
}

// Whether a shape with these corners may light a pixel of the frame.
// Inlined: on the glyphs' hot path, a call costs as much as the test.
[[gnu::always_inline]] inline bool corners_on_screen(std::span<const raster::fpoint> corners) {
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const raster::fpoint& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return box_on_screen(left, top, right, bottom);
}

// Holds the fan of triangles about corners[0] in colour `c` back, with the
// shapes held before it, for one draw.
void hold_fan(std::span<const raster::fpoint> corners, raster::rgba c, bool opaque) {
    if (held.what != held_back::kind::shapes || held.opaque != opaque) flush_held();
    held.what = held_back::kind::shapes;
    held.opaque = opaque;
    auto& v = held.vertices;
    auto& idx = held.indices;
    const int first = static_cast<int>(v.size());
    for (const raster::fpoint& p : corners)
        v.push_back(raster::vertex{p, c});
    for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i) {
        idx.push_back(first);
        idx.push_back(first + i);
        idx.push_back(first + i + 1);
    }
}

// Fills the convex outline in scratch.corners as a fan from its first corner.
void fill_fan() {
    const auto& corners = scratch.corners;
    if (corners.size() < 3 || !out()) return;
    if (shortcuts && !corners_on_screen(corners)) return;
    const raster::rgba c = vertex_color();
    // At full alpha, blending gives exactly the colour drawn; writing it
    // straight is cheaper.
    hold_fan(corners, c, shortcuts && c.a == 255);
    if (!shortcuts) flush_held();
}

void copy_tinted(const raster::picture& pic, const raster::rect& src, const raster::frect& dst,
                 double angle, raster::fpoint centre) {
    flush_held();
    out()->copy(pic, src, dst, angle, centre, vertex_color());
}

} // namespace

namespace internal {
void apply_defaults() {
    // Drawn for a frame that is gone.
    held.points.clear();
    held.vertices.clear();
    held.indices.clear();
    held.what = held_back::kind::nothing;
    reset_state();
}

void flush() {
    // Nothing held back: nothing to draw, and no frame is started by asking.
    if (held.what != held_back::kind::nothing && out()) flush_held();
}

void redirect(raster::target* t) {
    flush(); // what is held goes where it was drawn; nothing held starts no frame
    redirected = t;
}
float* set_color_later(rgb (*rule)(const float* args)) {
    st.color_later = rule != nullptr;
    st.later.rule = rule;
    return st.later.args;
}

bool shortcuts_on() {
    return shortcuts;
}
} // namespace internal

void set_shortcuts(bool on) {
    internal::flush();
    shortcuts = on;
}

bool might_show(float x, float y, float radius) {
    if (!shortcuts) return true;
    const float r = std::ceil(std::fabs(radius)) + 1;
    if (st.rotation == 0.0f) {
        // Unturned (every glyph), the turn's products by 1 and 0 leave the
        // sums as they are; and as the margins are whole numbers, the pixel
        // p = floor(v) is within them exactly when v is: p + r >= -1 is
        // v >= -1 - r, and p - r <= w + 1 is v < w + 2 + r (false for NaN,
        // as the box test is).
        const float vx = static_cast<float>(static_cast<double>(x) + st.origin_x);
        const float vy = static_cast<float>(static_cast<double>(y) + st.origin_y);
        return vx >= -1 - r && vy >= -1 - r && vx < static_cast<float>(frame::width) + 2 + r &&
               vy < static_cast<float>(frame::height) + 2 + r;
    }
    const raster::fpoint c = turn(st.rotation).at(0, 0, x, y); // about the origin, as polygons
    return box_on_screen(c.x - r, c.y - r, c.x + r, c.y + r);
}

void reset_state() {
    const font keep = st.current;
    st = drawing_state{};
    st.current = keep;
}

void set_color(int r, int g, int b) {
    st.color_later = false;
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
    settle_color();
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

settings current_settings() {
    return {color(),
            st.a,
            st.rotation,
            st.origin_x,
            st.origin_y,
            st.current,
            {st.clear_r, st.clear_g, st.clear_b}};
}

void restore(const settings& s) {
    set_color(s.color.r, s.color.g, s.color.b);
    set_alpha(s.alpha);
    set_rotation(s.rotation);
    set_origin(s.origin_x, s.origin_y);
    set_font(s.typeface);
    set_clear_color(s.clear_color.r, s.clear_color.g, s.clear_color.b);
}

void clear() {
    if (!out()) return;
    flush_held();
    out()->clear({static_cast<std::uint8_t>(st.clear_r), static_cast<std::uint8_t>(st.clear_g),
                  static_cast<std::uint8_t>(st.clear_b), 255});
}

void point(float x, float y) {
    if (!out()) return;
    const raster::fpoint p =
        on_grid(static_cast<double>(x) + st.origin_x, static_cast<double>(y) + st.origin_y);
    if (shortcuts && !on_screen(static_cast<int>(p.x), static_cast<int>(p.y))) return;
    points_in_current_color().push_back(p);
    if (!shortcuts) flush_held();
}

void points(std::span<const float> xy) {
    if (!out()) return;
    if (!shortcuts) { // each drawn as it is given, one call each
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
            point(xy[i], xy[i + 1]);
        return;
    }
    // The held points are asked for once, at the first point that shows: one
    // colour for them all, and nothing held back changes for points that
    // would each have been skipped.
    std::vector<raster::fpoint>* held_points = nullptr;
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        const raster::fpoint p = on_grid(static_cast<double>(xy[i]) + st.origin_x,
                                         static_cast<double>(xy[i + 1]) + st.origin_y);
        if (!on_screen(static_cast<int>(p.x), static_cast<int>(p.y))) continue;
        if (!held_points) held_points = &points_in_current_color();
        held_points->push_back(p);
    }
}

void line(float x1, float y1, float x2, float y2) {
    if (!out()) return;
    const turn m(st.rotation);
    const raster::fpoint a = m.at(x1, y1, 0, 0);
    const raster::fpoint b =
        m.at(x1, y1, static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    // Stepped here rather than left to the rasterizer so that every pixel, the end
    // one included, is drawn exactly once, and a zero-length line still shows.
    int x = static_cast<int>(a.x), y = static_cast<int>(a.y);
    const int ex = static_cast<int>(b.x), ey = static_cast<int>(b.y);
    if (shortcuts) {
        if (std::max(x, ex) < 0 || std::min(x, ex) >= frame::width || std::max(y, ey) < 0 ||
            std::min(y, ey) >= frame::height)
            return;
        if (y == ey || x == ex) {
            // Straight across or down (the arena's border, the radar's frame):
            // only the stretch on screen. The pixels are the same ones whatever
            // their order, as each is drawn once.
            const bool across = y == ey;
            const int limit = across ? frame::width - 1 : frame::height - 1;
            const int from = std::max(0, across ? std::min(x, ex) : std::min(y, ey));
            const int to = std::min(limit, across ? std::max(x, ex) : std::max(y, ey));
            auto& pts = points_in_current_color();
            if (to < from) return;
            const std::size_t at = pts.size();
            pts.resize(at + static_cast<std::size_t>(to - from + 1));
            raster::fpoint* out = pts.data() + at;
            for (int i = from; i <= to; ++i)
                *out++ = across ? raster::fpoint{static_cast<float>(i), static_cast<float>(y)}
                                : raster::fpoint{static_cast<float>(x), static_cast<float>(i)};
            return;
        }
    }
    const int dx = std::abs(ex - x), dy = -std::abs(ey - y);
    const int sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    int err = dx + dy;
    auto& pts = points_in_current_color();
    const std::size_t before = pts.size();
    for (;;) {
        // The line's pixels on screen are one unbroken run, as it only ever
        // steps one way across and one way down: past it, nothing more shows.
        if (!shortcuts || on_screen(x, y))
            pts.push_back({static_cast<float>(x), static_cast<float>(y)});
        else if (pts.size() > before)
            break;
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
    if (!shortcuts) flush_held();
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
        double sn, cs;
        trig::sin_cos(t, sn, cs);
        scratch.corners.push_back(m.at(x, y, rx + rx * cs, ry + ry * sn));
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

void fan(std::span<const float> rim, float cx, float cy, std::span<const rgb> colours) {
    if (rim.size() < 2 * colours.size() + 2) return;
    if (!shortcuts || !out()) { // side by side, as the calls it stands for
        for (std::size_t i = 0; i < colours.size(); ++i) {
            set_color(colours[i].r, colours[i].g, colours[i].b);
            const float corners[6] = {
                rim[2 * i], rim[2 * i + 1], rim[2 * i + 2], rim[2 * i + 3], cx, cy};
            polygon(corners);
        }
        return;
    }
    // A corner is put on the grid the same way whichever side it belongs to:
    // each rim corner once, for the two sides that share it, and the centre
    // once for them all.
    const turn m(st.rotation);
    const raster::fpoint centre = m.at(0, 0, cx, cy);
    raster::fpoint from = m.at(0, 0, rim[0], rim[1]);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const raster::fpoint to = m.at(0, 0, rim[2 * i + 2], rim[2 * i + 3]);
        const raster::fpoint side[3] = {from, to, centre};
        from = to;
        set_color(colours[i].r, colours[i].g, colours[i].b);
        if (!corners_on_screen(side)) continue;
        const raster::rgba c = vertex_color();
        hold_fan(side, c, c.a == 255);
    }
}

void image(const ::image& img, float x, float y) {
    if (!out() || !img.data || img.data->pixels.empty()) return;
    // The handle is the centre, (width / 2, height / 2). The picture's pixel
    // that holds the handle lands on the pixel a point drawn at (x, y) would
    // light, by the same grid rule: an odd-sized image drawn at a whole-number
    // position is centred on that very pixel (a radar arrow for the arena's
    // corner sits centred on (4, 4)), and a rotation turns it about the handle.
    const double hw = img.width / 2.0, hh = img.height / 2.0;
    const raster::fpoint at =
        on_grid(static_cast<double>(x) + st.origin_x, static_cast<double>(y) + st.origin_y);
    const raster::frect dst{at.x - std::floor(static_cast<float>(hw)),
                            at.y - std::floor(static_cast<float>(hh)),
                            static_cast<float>(img.width), static_cast<float>(img.height)};
    const raster::fpoint centre{static_cast<float>(hw), static_cast<float>(hh)};
    if (shortcuts) {
        // Turned about the handle, the picture stays within the circle through
        // its farthest corner.
        const float reach =
            st.rotation == 0.0f
                ? 0.0f
                : std::ceil(static_cast<float>(
                      std::hypot(std::max(hw, img.width - hw), std::max(hh, img.height - hh))));
        const float px = dst.x + centre.x, py = dst.y + centre.y;
        if (st.rotation == 0.0f ? !box_on_screen(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h)
                                : !box_on_screen(px - reach, py - reach, px + reach, py + reach))
            return;
    }
    copy_tinted({img.data->pixels.data(), img.width, img.height, img.data->lit.data()},
                {0, 0, img.width, img.height}, dst, st.rotation, centre);
}

void text(std::string_view s, float x, float y) {
    const font_data* f = st.current.data.get();
    if (!out() || !f || f->atlas_pixels.empty()) return;
    long pen = 0;
    // The line's top-left corner goes on the grid; every glyph lies a whole
    // number of pixels from it.
    const raster::fpoint corner =
        on_grid(static_cast<double>(x) + st.origin_x, static_cast<double>(y) + st.origin_y);
    const float baseline = corner.y + static_cast<float>(f->ascender);
    for (unsigned char ch : s) {
        if (ch >= 128 || !f->glyphs[ch].present) continue;
        const glyph_box& g = f->glyphs[ch];
        if (g.src.w > 0 && g.src.h > 0) {
            const raster::frect dst{corner.x + static_cast<float>((pen >> 6) + g.left),
                                    baseline - static_cast<float>(g.top),
                                    static_cast<float>(g.src.w), static_cast<float>(g.src.h)};
            if (!shortcuts || box_on_screen(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h))
                copy_tinted({f->atlas_pixels.data(), f->atlas_w, f->atlas_h, nullptr,
                             g.coverage_at < 0 ? nullptr : f->coverage.data() + g.coverage_at},
                            {g.src.x, g.src.y, g.src.w, g.src.h}, dst, 0.0, {0, 0});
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

std::shared_ptr<image_data> image_data::of(std::vector<std::uint32_t> pixels, int width,
                                           int height) {
    auto data = std::make_shared<image_data>();
    data->lit = raster::lit_columns(pixels.data(), width, height);
    data->pixels = std::move(pixels);
    return data;
}
