#include "draw/frame.h"

#include "draw/internal.h"
#include "draw/raster.h"

#include <algorithm>
#include <memory>

namespace frame {
namespace {

static_assert(width == raster::width && height == raster::height);

struct frame_state {
    std::unique_ptr<raster::canvas> canvas;
    // Set when the frame is handed out for drawing, cleared by a present:
    // true while a frame is being drawn, false while the last frame presented
    // is all there is to see (a wait for a key).
    bool started = false;
    cover_painter cover = nullptr;
    std::vector<std::uint32_t> under_cover; // the frame's own pixels while it is covered
};
frame_state f;

} // namespace

void make(std::uint32_t* memory) {
    f.canvas = memory ? std::make_unique<raster::canvas>(memory)
                      : std::make_unique<raster::canvas>(); // black
    f.started = false;
}

void drop() {
    f.canvas.reset();
    f.started = false;
}

raster::canvas* get() {
    return f.canvas.get();
}

raster::canvas* to_draw_on() {
    f.started = true;
    return f.canvas.get();
}

bool under_way() {
    return f.started;
}

void presented() {
    f.started = false;
}

void set_cover(cover_painter paint) {
    f.cover = paint;
}

covered::covered() {
    if (!f.cover || !f.canvas) return;
    draw::internal::flush();
    was_under_way_ = f.started;
    const std::uint32_t* px = f.canvas->pixels();
    f.under_cover.assign(px, px + static_cast<std::size_t>(width) * height);
    f.cover();
    draw::internal::flush();
    painted_ = true;
}

covered::~covered() {
    if (!painted_ || !f.canvas) return;
    std::copy(f.under_cover.begin(), f.under_cover.end(), f.canvas->pixels());
    f.started = was_under_way_;
}

std::vector<std::uint32_t> read_pixels() {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    const raster::canvas* c = f.canvas.get();
    if (!c) return px;
    draw::internal::flush();
    std::copy_n(c->pixels(), px.size(), px.begin());
    return px;
}

std::uint32_t read_pixel(int x, int y) {
    const raster::canvas* c = f.canvas.get();
    if (!c || x < 0 || y < 0 || x >= width || y >= height) return 0;
    draw::internal::flush();
    return c->pixels()[static_cast<std::size_t>(y) * width + x];
}

} // namespace frame
