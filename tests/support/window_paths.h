#pragma once
// The two paths a window without a GPU has: "surface", the frame drawn
// straight into the window's own surface, and "software", the frame shown
// through the texture of SDL's software renderer.
#include "platform/display.h"

#include <gtest/gtest.h>
#include <string>

namespace harness {

// Opens an unpaced window on the path `path` names and checks it is the one taken.
inline void open_window_on(const char* path) {
    display::options opt;
    opt.pacing = false;
    opt.renderer = path;
    opt.screen = display::screen_mode::window;
    std::string error;
    ASSERT_TRUE(display::open(opt, error)) << error;
    const std::string d = display::describe();
    ASSERT_EQ(d.rfind(std::string(path) == "surface" ? "window surface" : "software renderer", 0),
              0u)
        << d;
}

} // namespace harness
