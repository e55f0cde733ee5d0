#pragma once
// The drawing layer: one global drawing state, kept from call to call and from
// frame to frame, and the operations that draw with it.
#include <memory>
#include <span>
#include <string_view>

struct image_data;
struct font_data;

// A loaded picture. Its handle is its centre.
struct image {
    std::shared_ptr<image_data> data;
    int width = 0;
    int height = 0;
};

// A TrueType face rasterised at one pixel size.
struct font {
    std::shared_ptr<font_data> data;
    int size = 0;
};

// Decodes an embedded PNG (8-bit RGB or RGBA); black pixels become transparent.
// Empty image on failure.
image load_image(std::span<const unsigned char> png_bytes);
// Rasterises a TrueType face at `pixel_size`, anti-aliased.
font load_font(std::span<const unsigned char> ttf_bytes, int pixel_size);

namespace draw {

// Back to the state the display opens with.
void reset_state();

void set_color(int r, int g, int b);
void set_alpha(float a);
void set_rotation(float degrees);
void set_origin(float x, float y);
void set_font(const font& f);
void set_clear_color(int r, int g, int b);

struct rgb {
    int r, g, b;
};
rgb color();
float alpha();
float rotation();
float origin_x();
float origin_y();
const font& current_font();

// The drawing state as a frame leaves it: the game inherits it from frame to
// frame, so whatever draws between two frames of its own (a pause's picture, a
// watched recording's controls) or takes the game back to an earlier frame
// keeps it and puts it back.
struct settings {
    rgb color;
    float alpha, rotation, origin_x, origin_y;
    font typeface;
    rgb clear_color;
};
settings current_settings();
void restore(const settings& s);
// Keeps the drawing state while it lives and puts it back as it goes.
class settings_kept {
  public:
    settings_kept() : kept_(current_settings()) {}
    ~settings_kept() { restore(kept_); }
    settings_kept(const settings_kept&) = delete;
    settings_kept& operator=(const settings_kept&) = delete;

  private:
    settings kept_;
};

void clear();
void point(float x, float y);
// Flat list x1, y1, x2, y2, ...: a point at each, as that many calls to point
// draw them (an odd last number is left out).
void points(std::span<const float> xy);
void line(float x1, float y1, float x2, float y2);
void rect(float x, float y, float w, float h);
void ellipse(float x, float y, float w, float h);
// Flat list x1, y1, x2, y2, ...; fewer than 6 numbers or an odd count draws nothing.
void polygon(std::span<const float> xy);
// Triangles about one corner, each in its own colour (a shaded polygon's
// sides): for each i, set_color(colours[i]) and polygon() of rim corner i,
// rim corner i + 1 and the centre, in one call. `rim` holds colours.size() + 1
// corners, x and y by turns; the last colour is left current.
void fan(std::span<const float> rim, float cx, float cy, std::span<const rgb> colours);
void image(const ::image& img, float x, float y);
void text(std::string_view s, float x, float y);
int text_width(std::string_view s);

// Whether anything drawn within `radius` of (x, y), with the current origin and
// rotation, could show on screen. Lets a shape that is costly to work out skip
// the work where it would only be clipped away; always true with the shortcuts off.
bool might_show(float x, float y, float radius);

// Shortcuts that change no pixel: what lies wholly off screen is never handed
// to the rasterizer, points of one colour go to it together, and opaque shapes
// are filled without blending. On from the start; turned off only to show
// that they change no pixel.
void set_shortcuts(bool on);

} // namespace draw
