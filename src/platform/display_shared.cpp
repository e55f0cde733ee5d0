// What the desktop's display and the browser's do alike: the frame in memory
// the game draws into, reading it, and the keys that belong to the display
// rather than to the game.
#include "platform/display.h"
#include "platform/sdl_internal.h"

#include "draw/raster.h"

#include <algorithm>
#include <memory>

namespace display {
namespace {

struct frame_state {
    std::unique_ptr<raster::canvas> frame;
    // Set when the frame is handed out for drawing, cleared by a present:
    // true while a frame is being drawn, false while the last frame presented
    // is all there is to see (a wait for a key).
    bool started = false;
};
frame_state f;

} // namespace

bool is_open() {
    return f.frame != nullptr;
}

std::vector<std::uint32_t> read_pixels() {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    const raster::canvas* frame = f.frame.get();
    if (!frame) return px;
    draw::internal::flush();
    std::copy_n(frame->pixels(), px.size(), px.begin());
    return px;
}

std::uint32_t read_pixel(int x, int y) {
    const raster::canvas* frame = f.frame.get();
    if (!frame || x < 0 || y < 0 || x >= width || y >= height) return 0;
    draw::internal::flush();
    return frame->pixels()[static_cast<std::size_t>(y) * width + x];
}

namespace internal {
raster::canvas* frame() {
    return f.frame.get();
}
raster::canvas* frame_to_draw_on() {
    f.started = true;
    return f.frame.get();
}
bool frame_under_way() {
    return f.started;
}
void make_frame() {
    f.frame = std::make_unique<raster::canvas>(); // black
    f.started = false;
}
void drop_frame() {
    f.frame.reset();
    f.started = false;
}
void frame_presented() {
    f.started = false;
}
} // namespace internal

} // namespace display
