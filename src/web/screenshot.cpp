// F12 in a browser: the picture on the canvas, downloaded as a PNG file named
// by the date and time, as the desktop names its screenshots.
#include "platform/screenshot.h"
#include "draw/internal.h"

#include "draw/frame.h"

#include <emscripten.h>

#include <string>

namespace screenshot {
namespace {

struct state {
    bool due = false; // asked for while a frame is being drawn: taken once it is shown
    std::string last;
};
state s;

// clang-format off
EM_JS(void, page_download_picture, (char* name_out, int size), {
    var now = new Date();
    function two(n) { return (n < 10 ? "0" : "") + n; }
    var name = now.getFullYear() + "-" + two(now.getMonth() + 1) + "-" + two(now.getDate()) +
               "_" + two(now.getHours()) + "-" + two(now.getMinutes()) + "-" +
               two(now.getSeconds()) + "_01.png";
    stringToUTF8("VOLTRANE_" + name, name_out, size);
    var canvas = Module["canvas"];
    if (!canvas || !canvas.toBlob) return;
    canvas.toBlob(function(blob) {
        if (!blob) return;
        var link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = "VOLTRANE_" + name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
    }, "image/png");
});
// clang-format on

void save_now() {
    char name[64] = {};
    page_download_picture(name, sizeof name);
    s.last = name;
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
