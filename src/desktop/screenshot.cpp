#include "platform/screenshot.h"

#include "desktop/png.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/places.h"

#include <cstdio>
#include <ctime>
#include <span>
#include <vector>

namespace screenshot {
namespace {

bool pending = false;
std::string last;

// Two pictures in one second get the numbers 01, 02, ...: the names still sort
// in order, and none is ever written over.
constexpr int most_in_one_second = 99;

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
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    const std::string stem =
        second_stem(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    for (int n = files::highest_number(folder, stem, ".png") + 1; n <= most_in_one_second; ++n) {
        const std::string path =
            folder + "/" +
            file_name(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, n);
        switch (
            files::write_new(path, std::span<const std::uint8_t>(png.data(), png.size()), error)) {
        case files::new_file_status::ok:
            last = path;
            std::printf("voltrane: screenshot saved as %s\n", path.c_str());
            std::fflush(stdout);
            return;
        case files::new_file_status::taken:
            continue;
        case files::new_file_status::failed:
            fail(error);
            return;
        }
    }
    fail("too many screenshots in one second");
}

} // namespace

std::string second_stem(int year, int month, int day, int hour, int minute, int second) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", year, month, day, hour,
                  minute, second);
    return name;
}

std::string file_name(int year, int month, int day, int hour, int minute, int second, int n) {
    char number[8];
    std::snprintf(number, sizeof number, "_%02d.png", n);
    return second_stem(year, month, day, hour, minute, second) + number;
}

void take() {
    if (!display::is_open()) return;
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
    pending = false;
    save_now();
}
} // namespace internal

} // namespace screenshot
