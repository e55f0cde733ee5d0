#pragma once
// The drawing layer on each of SDL's renderers it meets: the software renderer
// on an off-screen surface (every headless run, and desktops without direct
// rendering), and the OpenGL renderer in an 800 x 600 window (desktops with a
// GPU). The OpenGL cases need an X display whose screen is 800 x 600; they are
// run by tests/platform/opengl_draw.sh under Xvfb, where Mesa's llvmpipe takes
// the same path through SDL as a GPU driver.
#include "platform/display.h"
#include "support/harness.h"

#include <SDL.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace harness {

enum class renderer { software, opengl };

inline std::string renderer_name(const ::testing::TestParamInfo<renderer>& info) {
    return info.param == renderer::software ? "software" : "opengl";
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
        } else {
            opt.headless = true;
        }
        ASSERT_TRUE(display::open(opt, error)) << error;
        if (gl()) {
            // A scaled picture would make every pixel check meaningless.
            const std::string d = display::describe();
            ASSERT_EQ(d.rfind("opengl renderer", 0), 0u) << d;
            ASSERT_NE(d.find("output 800x600"), std::string::npos)
                << d << ": the X screen must be 800 x 600";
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
        display::close();
        SDL_Quit();
    }
    bool gl() const { return GetParam() == renderer::opengl; }
    // How far a blended channel may be from the software renderer's value: GL
    // blends and tints in floating point and may round one step the other way.
    int blend_tolerance() const { return gl() ? 1 : 0; }
};

} // namespace harness

// Every renderer test suite runs on both; the OpenGL instance only under X.
#define VOLTRANE_ON_EVERY_RENDERER(suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Software, suite, ::testing::Values(harness::renderer::software),      \
                             harness::renderer_name);                                              \
    INSTANTIATE_TEST_SUITE_P(OpenGL, suite, ::testing::Values(harness::renderer::opengl),          \
                             harness::renderer_name)
