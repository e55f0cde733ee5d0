/*
 * Saves the frame as a PNG under a numbered name in the pictures folder: at once, or, while a
 * frame is being drawn, when at_present runs. The pending flag carries the request from one to the
 * other. Failures are reported on stderr and leave last as it was.
 */
#include "platform/screenshot.h"

#include "desktop/png.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/numbered_name.h"
#include "platform/places.h"

#include <cstdio>
#include <span>
#include <vector>

namespace screenshot {
namespace {

bool pending = false;
std::string last;

void fail(const std::string& why) {
    std::fprintf(stderr, "voltrane: the screenshot could not be saved (%s)\n", why.c_str());
}

void save_now() {
    std::string folder = places::pictures_folder();
    if (folder.empty()) {
        fail("no home folder to save it in");
        return;
    }
    folder += "/VOLTRANE";
    std::string error;
    if (!files::make_folder(folder, error)) {
        fail(error);
        return;
    }
    std::vector<unsigned char> png;
    if (!png::encode(png, error)) {
        fail(error);
        return;
    }
    std::string path;
    // The picture is encoded once, before a name is sought; the callback writes those same bytes
    // to whatever path it is given.
    const auto made = numbered_name::make_new(
        folder, "", numbered_name::now(), ".png",
        [&](const std::string& p) {
            return files::write_new(p, std::span<const std::uint8_t>(png.data(), png.size()),
                                    error);
        },
        path);
    if (made == files::new_file_status::ok) {
        last = path;
        std::printf("voltrane: screenshot saved as %s\n", path.c_str());
        std::fflush(stdout);
        return;
    }
    if (made == files::new_file_status::failed) {
        fail(error);
        return;
    }
    fail("too many screenshots in one second");
}

} // namespace

void take() {
    if (!frame::get()) return;
    // Several requests during one frame set the same flag, so they give a single file.
    if (frame::under_way())
        pending = true;
    else
        save_now();
}

const std::string& last_saved() {
    return last;
}

namespace internal {
void at_present() {
    if (!pending) return;
    // Cleared before saving, so a failed save is not tried again at the next present.
    pending = false;
    save_now();
}
} // namespace internal

} // namespace screenshot
