// F12 in a browser: the picture on the canvas, downloaded as a PNG file named
// by the date and time, as the desktop names its screenshots.
#include "platform/screenshot.h"
#include "draw/internal.h"

#include "draw/frame.h"
#include "platform/numbered_name.h"
#include "web/rgba.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace screenshot {
namespace {

struct state {
    bool due = false; // asked for while a frame is being drawn: taken once it is shown
    std::string last;
};
state s;

// clang-format off
// The picture is the game's frame itself, put on a canvas of its own: what
// the page's canvas shows may carry more (a watched recording's controls).
EM_JS(void, page_download_picture, (const char* file_name, const void* rgba, int w, int h), {
    var name = UTF8ToString(file_name);
    var canvas = document.createElement("canvas");
    if (!canvas.toBlob) return;
    canvas.width = w;
    canvas.height = h;
    var picture = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h);
    canvas.getContext("2d").putImageData(picture, 0, 0);
    canvas.toBlob(function(blob) {
        if (!blob) return;
        var link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
    }, "image/png");
});
// clang-format on

// The browser keeps downloads of one name apart itself, so each picture is
// named the first of its second.
void save_now() {
    s.last = numbered_name::name("VOLTRANE_", numbered_name::now(), 1, ".png");
    std::vector<std::uint32_t> px = frame::read_pixels();
    web_rgba::convert(px.data(), px.data(), px.size());
    page_download_picture(s.last.c_str(), px.data(), frame::width, frame::height);
}

} // namespace

void take() {
    if (frame::under_way())
        s.due = true;
    else
        save_now();
}

const std::string& last_saved() {
    return s.last;
}

namespace internal {
void at_present() {
    if (!s.due) return;
    s.due = false;
    save_now();
}
} // namespace internal

} // namespace screenshot
