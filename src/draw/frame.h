#pragma once
// The game's 800 x 600 picture in memory. The drawing layer owns it and draws
// into it; a display only shows it, and tests and tools read it back.
#include <cstdint>
#include <vector>

namespace raster {
class canvas;
} // namespace raster

namespace frame {

constexpr int width = 800;
constexpr int height = 600;

// Made black as a display opens, dropped as it closes. Given `memory` (the
// window's surface, width x height pixels owned elsewhere), the frame is drawn
// there from the start.
void make(std::uint32_t* memory = nullptr);
void drop();

// The frame; null while no display is open.
raster::canvas* get();
// The same, asked for to draw on: a frame is then under way until it is
// presented.
raster::canvas* to_draw_on();
// True from the first drawing of a frame until it is presented: the picture in
// the making is not the one on the screen.
bool under_way();
// The frame has been put on the screen: nothing is under way any more.
void presented();

// Something drawn over the picture on the screen alone (a watched recording's
// controls). The frame in memory never keeps it: a screenshot, a digest and
// the next frame's drawing see the game's picture only. nullptr: none.
using cover_painter = void (*)();
void set_cover(cover_painter paint);

// For as long as it lives the frame holds the cover too, drawn over it: a
// display puts the frame on the screen meanwhile. Then the frame is as it was.
class covered {
  public:
    covered();
    ~covered();
    covered(const covered&) = delete;
    covered& operator=(const covered&) = delete;

  private:
    bool painted_ = false;
    bool was_under_way_ = false;
};

// The pixels last drawn (before or after present), 0xRRGGBB per pixel, row by
// row; black while no display is open.
std::vector<std::uint32_t> read_pixels();
std::uint32_t read_pixel(int x, int y);

} // namespace frame
