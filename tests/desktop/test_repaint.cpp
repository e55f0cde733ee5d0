// A picture the game waits on (the game over, a pause) is shown again when
// its window is uncovered or changes size: the game draws nothing while it
// waits, and a window that lost part of its picture would stay blank there.
// Needs an X display: run under Xvfb by tests/draw/opengl_draw.sh, on the
// software renderer, whose window can be read back after a present.
#include "draw/draw.h"
#include "draw/frame.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/sdl_internal.h"
#include "support/events.h"

#include <SDL.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the window shows now, 0xRRGGBB row by row.
std::vector<std::uint32_t> on_screen() {
    SDL_Renderer* r = display::internal::renderer();
    std::vector<std::uint32_t> px(static_cast<std::size_t>(frame::width) * frame::height);
    const SDL_Rect all{0, 0, frame::width, frame::height};
    if (SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_RGB888, px.data(), frame::width * 4) != 0)
        px.clear();
    for (auto& p : px)
        p &= 0xffffffu;
    return px;
}

// Another window passing over the game's: what it showed is gone.
void cover() {
    SDL_Renderer* r = display::internal::renderer();
    SDL_SetRenderDrawColor(r, 255, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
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

class X11Repaint : public ::testing::TestWithParam<Uint8> {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        display::options opt;
        opt.pacing = false;
        opt.renderer = "software";
        opt.screen = display::screen_mode::window;
        std::string error;
        ASSERT_TRUE(display::open(opt, error)) << error;
        window_id = SDL_GetWindowID(SDL_RenderGetWindow(display::internal::renderer()));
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
    window_event = GetParam();
    keys::set_wait_hook(&uncover_then_press);
    keys::wait_for_key(); // the game over's wait for a key
    EXPECT_TRUE(on_screen() == picture) << "the uncovered window was not shown again";
}

INSTANTIATE_TEST_SUITE_P(Window, X11Repaint,
                         ::testing::Values(Uint8{SDL_WINDOWEVENT_EXPOSED},
                                           Uint8{SDL_WINDOWEVENT_SIZE_CHANGED}),
                         [](const auto& info) {
                             return info.param == SDL_WINDOWEVENT_EXPOSED ? "Exposed"
                                                                          : "SizeChanged";
                         });

} // namespace
