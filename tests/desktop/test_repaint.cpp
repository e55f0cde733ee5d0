// A picture the game waits on (the game over, a pause) is shown again when
// its window is uncovered or changes size: the game draws nothing while it
// waits, and a window that lost part of its picture would stay blank there.
// Needs an X display: run under Xvfb by tests/draw/opengl_draw.sh, on both
// paths a window without a GPU has: the frame drawn straight into the
// window's surface, and the frame shown through the texture of SDL's software
// renderer. What the window shows is read from the X server itself, and the
// window is covered there, behind SDL's back.
#include "desktop/x11_probes.h"
#include "draw/draw.h"
#include "draw/frame.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/sdl_internal.h"
#include "support/events.h"
#include "support/window_paths.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the window shows now on the X server, 0xRRGGBB row by row.
std::vector<std::uint32_t> on_screen() {
    return display::window_picture(display::internal::window());
}

// Another window passing over the game's: what it showed is gone, on the X
// server only; the game's own memory keeps its picture.
void cover() {
    ASSERT_TRUE(display::paint_window(display::internal::window(), 0xff0000u));
}

Uint32 window_id = 0;
Uint8 window_event = 0;

// The X server exposes a new window once it is mapped, and that expose alone
// repaints it: it is taken in here, before the window is covered, so that
// only the event under test can show the picture again afterwards.
void take_in_first_expose() {
    const Uint64 until = SDL_GetTicks64() + 2000;
    bool exposed = false;
    while (!exposed && SDL_GetTicks64() < until) {
        SDL_PumpEvents();
        SDL_Event ev{};
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
            exposed = exposed || (ev.window.windowID == window_id &&
                                  ev.window.event == SDL_WINDOWEVENT_EXPOSED);
        if (!exposed) SDL_Delay(5);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_TRUE(exposed) << "the window was never exposed";
}
void uncover_then_press() {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = window_id;
    ev.window.event = window_event;
    SDL_PushEvent(&ev);
    harness::push_key(SDL_KEYDOWN, SDLK_SPACE);
}

struct repaint_case {
    const char* path; // the renderer asked for: "surface" or "software" (the texture)
    Uint8 event;
};

class X11Repaint : public ::testing::TestWithParam<repaint_case> {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_NO_FATAL_FAILURE(harness::open_window_on(GetParam().path));
        window_id = SDL_GetWindowID(display::internal::window());
        ASSERT_NE(window_id, 0u) << SDL_GetError();
        take_in_first_expose();
    }
    void TearDown() override {
        keys::set_wait_hook(nullptr);
        display::close();
        SDL_Quit();
    }
};

TEST_P(X11Repaint, TheWaitingPictureIsShownAgain) {
    draw::reset_state();
    draw::set_clear_color(10, 20, 30);
    draw::clear();
    draw::set_color(40, 200, 90);
    draw::set_alpha(0.5f);
    draw::rect(100, 100, 300, 200);
    display::present();
    const std::vector<std::uint32_t> picture = frame::read_pixels();
    ASSERT_EQ(on_screen(), picture) << "the window does not show the frame presented";

    cover();
    ASSERT_EQ(on_screen()[0], 0xff0000u) << "the window could not be covered";
    ASSERT_TRUE(frame::read_pixels() == picture) << "covering changed the frame in memory";
    window_event = GetParam().event;
    keys::set_wait_hook(&uncover_then_press);
    keys::wait_for_key(); // the game over's wait for a key
    EXPECT_TRUE(on_screen() == picture) << "the uncovered window was not shown again";
}

INSTANTIATE_TEST_SUITE_P(
    Window, X11Repaint,
    ::testing::Values(repaint_case{"surface", SDL_WINDOWEVENT_EXPOSED},
                      repaint_case{"surface", SDL_WINDOWEVENT_SIZE_CHANGED},
                      repaint_case{"software", SDL_WINDOWEVENT_EXPOSED},
                      repaint_case{"software", SDL_WINDOWEVENT_SIZE_CHANGED}),
    [](const auto& info) {
        return std::string(info.param.path == std::string("surface") ? "Surface" : "Texture") +
               (info.param.event == SDL_WINDOWEVENT_EXPOSED ? "Exposed" : "SizeChanged");
    });

// Something painted over the picture on its way to the screen alone (a
// watched recording's controls): the window shows it over the frame, and the
// frame in memory never holds it. On the surface path the frame is what the
// window shows, so the cover goes on and comes off around the hand-over.
void paint_cover() {
    draw::set_alpha(1);
    draw::set_color(255, 255, 255);
    draw::rect(0, 560, 800, 40);
}

class X11RepaintCover : public X11Repaint {};

TEST_P(X11RepaintCover, ACoverIsShownAndNeverKept) {
    draw::reset_state();
    draw::set_clear_color(10, 20, 30);
    draw::clear();
    draw::set_color(40, 200, 90);
    draw::rect(100, 100, 300, 580);
    const std::vector<std::uint32_t> picture = frame::read_pixels();
    frame::set_cover(&paint_cover);
    display::present();
    const std::vector<std::uint32_t> shown = on_screen();
    frame::set_cover(nullptr);
    EXPECT_TRUE(frame::read_pixels() == picture) << "the cover stayed in the frame";
    std::vector<std::uint32_t> covered = picture;
    std::fill(covered.begin() + 560 * 800, covered.end(), 0xffffffu);
    EXPECT_TRUE(shown == covered) << "the window does not show the picture under its cover";
}

INSTANTIATE_TEST_SUITE_P(Window, X11RepaintCover,
                         ::testing::Values(repaint_case{"surface", 0}, repaint_case{"software", 0}),
                         [](const auto& info) {
                             return std::string(
                                 info.param.path == std::string("surface") ? "Surface" : "Texture");
                         });

} // namespace
