// The frame drawn straight into the window's own surface (the software path
// at 800 x 600, no copy on the way to the screen), on SDL's dummy video
// driver, whose windows have such a surface: the same picture as off-screen
// and as through the texture, to the byte; the frame keeps its picture when
// the window changes size, in the middle of a frame too, and when F11 takes
// it to full-screen (scaled: the texture) and back. Under X the same path is
// checked against what the X server shows (tests/draw/opengl_draw.sh).
#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/raster.h"
#include "platform/display.h"
#include "platform/sdl_internal.h"

#include <SDL.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Something in every corner, blends over a background, a line to the edge.
void draw_first_half() {
    draw::reset_state();
    draw::set_clear_color(10, 20, 30);
    draw::clear();
    draw::set_color(200, 80, 40);
    draw::rect(-20, -20, 160, 90);
    draw::set_alpha(0.5f);
    draw::set_color(40, 220, 90);
    const float tri[] = {300, 100, 790, 590, 100, 599};
    draw::polygon(tri);
}
void draw_second_half() {
    draw::set_alpha(1);
    draw::set_color(250, 250, 250);
    draw::line(0, 599, 799, 0);
    draw::set_alpha(0.3f);
    draw::set_color(0, 0, 255);
    draw::rect(350, 250, 100, 100);
}

void open(const char* renderer, bool headless = false) {
    std::string error;
    display::options opt;
    opt.pacing = false;
    opt.headless = headless;
    opt.renderer = headless ? "" : renderer;
    opt.screen = display::screen_mode::window;
    ASSERT_TRUE(display::open(opt, error)) << error;
}

// The picture as drawn off-screen: the reference every path must give.
std::vector<std::uint32_t> off_screen_picture() {
    open("", true);
    draw_first_half();
    draw_second_half();
    std::vector<std::uint32_t> px = frame::read_pixels();
    display::close();
    return px;
}

bool on_the_surface() {
    return display::describe().rfind("window surface", 0) == 0;
}

// The frame's pixels are the window surface's own.
bool frame_is_the_surface() {
    SDL_Surface* sf = SDL_GetWindowSurface(display::internal::window());
    return sf && frame::get() && sf->pixels == frame::get()->pixels();
}

class WindowSurface : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        reference = off_screen_picture();
    }
    void TearDown() override {
        display::close();
        SDL_Quit();
    }
    std::vector<std::uint32_t> reference;
};

TEST_F(WindowSurface, TheFrameIsTheWindowsSurfaceAndTheSamePictureAsEveryOtherPath) {
    open("surface");
    ASSERT_TRUE(on_the_surface()) << display::describe();
    EXPECT_TRUE(frame_is_the_surface());
    EXPECT_EQ(display::internal::renderer(), nullptr) << "a renderer beside the surface";
    draw_first_half();
    draw_second_half();
    display::present();
    EXPECT_TRUE(frame::read_pixels() == reference) << "not the picture drawn off-screen";
    EXPECT_TRUE(frame_is_the_surface());
    const std::vector<std::uint32_t> shown = display::internal::shown_frame();
    EXPECT_TRUE(shown == reference) << "the surface does not hold the picture";
    display::close();

    // The texture path on SDL's software renderer, read back from its output.
    open("software");
    ASSERT_EQ(display::describe().rfind("software renderer", 0), 0u) << display::describe();
    draw_first_half();
    draw_second_half();
    display::present();
    EXPECT_TRUE(display::internal::shown_frame() == reference) << "texture path";
}

// SDL makes a new surface for a window of a new size: a size change in the
// middle of a frame moves the frame, picture and all, back into memory of its
// own; shown scaled through the texture meanwhile, and straight in the
// surface again at 800 x 600.
TEST_F(WindowSurface, ANewSizeInTheMiddleOfAFrameKeepsThePicture) {
    open("surface");
    ASSERT_TRUE(on_the_surface());
    SDL_Window* w = display::internal::window();
    draw_first_half();
    SDL_SetWindowSize(w, 640, 480);
    SDL_PumpEvents();
    EXPECT_FALSE(frame_is_the_surface());
    draw_second_half();
    display::present();
    EXPECT_TRUE(frame::read_pixels() == reference) << "picture lost at the new size";
    EXPECT_EQ(display::describe().rfind("software renderer", 0), 0u) << display::describe();
    EXPECT_NE(display::describe().find("output 640x480"), std::string::npos) << display::describe();

    SDL_SetWindowSize(w, 800, 600);
    SDL_PumpEvents();
    // The picture waiting on the screen goes back into the surface with it.
    EXPECT_TRUE(frame::read_pixels() == reference) << "picture lost on the way back";
    display::present();
    EXPECT_TRUE(on_the_surface()) << display::describe();
    EXPECT_TRUE(frame_is_the_surface());
    EXPECT_EQ(display::internal::renderer(), nullptr);
    EXPECT_TRUE(frame::read_pixels() == reference);
    draw_first_half();
    draw_second_half();
    display::present();
    EXPECT_TRUE(display::internal::shown_frame() == reference);
}

// F11 to full-screen (the dummy driver's 1024 x 768 desktop: scaled, through
// the texture) and back to the 800 x 600 window, with the picture kept, and
// drawn straight into the surface again afterwards.
TEST_F(WindowSurface, F11ToFullScreenAndBack) {
    open("surface");
    ASSERT_TRUE(on_the_surface());
    draw_first_half();
    draw_second_half();
    display::present();
    display::toggle_fullscreen();
    EXPECT_FALSE(display::windowed());
    EXPECT_FALSE(on_the_surface()) << display::describe();
    EXPECT_TRUE(frame::read_pixels() == reference) << "picture lost going full-screen";
    draw_first_half();
    draw_second_half();
    display::present();
    EXPECT_TRUE(frame::read_pixels() == reference);
    EXPECT_EQ(display::describe().rfind("software renderer", 0), 0u) << display::describe();

    display::toggle_fullscreen();
    EXPECT_TRUE(display::windowed());
    EXPECT_TRUE(frame::read_pixels() == reference) << "picture lost coming back";
    display::present();
    EXPECT_TRUE(on_the_surface()) << display::describe();
    EXPECT_TRUE(frame_is_the_surface());
    draw_first_half();
    draw_second_half();
    display::present();
    EXPECT_TRUE(frame::read_pixels() == reference);
    EXPECT_TRUE(display::internal::shown_frame() == reference);
}

// What opening leaves for later (the pointer hidden, the caller's own start-up
// work, such as looking for gamepads) waits until a first picture is on the
// screen and is done as the second is presented, once; off-screen, where no
// picture is waited for, as the display opens. A frame shown on its own (the
// pause's picture) counts as a picture shown.
int later_steps = 0;
void count_later_step() {
    ++later_steps;
}

TEST_F(WindowSurface, OpeningLeavesItsLastStepsUntilAPictureIsOnTheScreen) {
    struct way {
        const char* what;
        bool headless;
        void (*show)();
    } ways[] = {
        {"presented", false, [] { display::present(); }},
        {"shown on its own", false, [] { display::show_frame(); }},
        {"off-screen", true, [] { display::present(); }},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.what);
        later_steps = 0;
        SDL_ShowCursor(SDL_ENABLE);
        display::options opt;
        opt.pacing = false;
        opt.headless = w.headless;
        opt.renderer = w.headless ? "" : "surface";
        opt.screen = display::screen_mode::window;
        opt.once_shown = &count_later_step;
        std::string error;
        ASSERT_TRUE(display::open(opt, error)) << error;
        if (w.headless) {
            EXPECT_EQ(later_steps, 1);
        } else {
            ASSERT_TRUE(on_the_surface());
            EXPECT_EQ(later_steps, 0) << "before any picture";
            draw_first_half();
            w.show();
            EXPECT_EQ(later_steps, 0) << "the first picture waited for them";
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
            draw_second_half();
            w.show();
            EXPECT_EQ(later_steps, 1);
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the pointer over the game";
            EXPECT_TRUE(frame::read_pixels() == reference) << "the picture is not the same";
        }
        display::present();
        display::present();
        EXPECT_EQ(later_steps, 1) << "done more than once";
        display::close();
        // Closed before a second picture: nothing is done after the close.
        later_steps = 0;
        ASSERT_TRUE(display::open(opt, error)) << error;
        display::present();
        display::close();
        EXPECT_EQ(later_steps, w.headless ? 1 : 0);
    }
}

// The frame goes with the display, and the surface with the window, round
// after round.
TEST_F(WindowSurface, ClosingLeavesNothingBehindAndOpensAgain) {
    for (int round = 0; round < 3; ++round) {
        open("surface");
        ASSERT_TRUE(on_the_surface());
        draw_first_half();
        draw_second_half();
        display::present();
        EXPECT_TRUE(frame::read_pixels() == reference);
        display::close();
        EXPECT_EQ(frame::get(), nullptr);
    }
}

} // namespace
