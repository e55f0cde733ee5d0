#pragma once
// The drawing layer off-screen (every headless run), shown on SDL's OpenGL
// renderer in an 800 x 600 window (desktops with a GPU), and drawn straight
// into an 800 x 600 window's own surface (desktops without one; the
// surface's picture read back from the X server after it is put there). The game draws its
// frame itself either way; on OpenGL each test ends by checking that the
// frame the window shows is, to the byte, the frame drawn in memory. The
// OpenGL cases need an X display of any size; they are run by
// tests/draw/opengl_draw.sh under Xvfb, where Mesa's llvmpipe takes the
// same path through SDL as a GPU driver.
#include "draw/frame.h"
#include "draw/internal.h"
#include "platform/display.h"
#include "platform/sdl_internal.h"
#include "support/harness.h"

#include <SDL.h>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace harness {

// software: off-screen; opengl: through the texture of SDL's OpenGL renderer;
// surface: straight into the window's own surface on an X display without a
// GPU, the game's default there.
enum class renderer { software, opengl, surface };

inline std::string renderer_name(const ::testing::TestParamInfo<renderer>& info) {
    return info.param == renderer::software ? "software"
           : info.param == renderer::opengl ? "opengl"
                                            : "surface";
}

class renderer_test : public ::testing::TestWithParam<renderer> {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        display::options opt;
        opt.pacing = false;
        if (gl()) {
            opt.renderer = "opengl";
            opt.screen = display::screen_mode::window;
        } else if (surface()) {
            opt.screen = display::screen_mode::window; // the renderer the display picks
        } else {
            opt.headless = true;
        }
        ASSERT_TRUE(display::open(opt, error)) << error;
        if (surface()) {
            const std::string d = display::describe();
            ASSERT_EQ(d.rfind("window surface", 0), 0u) << d;
        }
        if (gl()) {
            // Shown at its own size, every pixel as it is.
            const std::string d = display::describe();
            ASSERT_EQ(d.rfind("opengl renderer", 0), 0u) << d;
            ASSERT_NE(d.find("output 800x600"), std::string::npos) << d;
            // Say once which OpenGL did the drawing.
            static bool said = false;
            using get_string = const unsigned char* (*)(unsigned);
            auto f = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
            if (const unsigned char* name = f ? f(0x1F01) : nullptr; name && !said) { // GL_RENDERER
                said = true;
                std::printf("OpenGL renderer: %s\n", reinterpret_cast<const char*>(name));
            }
        }
    }
    void TearDown() override {
        if ((gl() || surface()) && frame::get()) expect_shown_as_drawn();
        display::close();
        SDL_Quit();
    }
    bool gl() const { return GetParam() == renderer::opengl; }
    bool surface() const { return GetParam() == renderer::surface; }
    // The window shows the frame in memory, every pixel as it is.
    static void expect_shown_as_drawn() {
        const std::vector<std::uint32_t> drawn = frame::read_pixels();
        const std::vector<std::uint32_t> shown = display::internal::shown_frame();
        ASSERT_EQ(shown.size(), drawn.size());
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (shown[i] != drawn[i] && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << "first at (" << first % frame::width << ", "
                                 << first / frame::width << "): shown " << std::hex << shown[first]
                                 << ", drawn " << drawn[first];
    }
};

} // namespace harness

// Every renderer test suite runs on both; the OpenGL instance only under X.
#define VOLTRANE_ON_EVERY_RENDERER(suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Software, suite, ::testing::Values(harness::renderer::software),      \
                             harness::renderer_name);                                              \
    INSTANTIATE_TEST_SUITE_P(OpenGL, suite, ::testing::Values(harness::renderer::opengl),          \
                             harness::renderer_name);                                              \
    INSTANTIATE_TEST_SUITE_P(Surface, suite, ::testing::Values(harness::renderer::surface),        \
                             harness::renderer_name)
