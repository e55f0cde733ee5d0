// The display's window modes and the switch between full-screen and a window,
// on SDL's dummy video driver: real SDL windows with a software renderer,
// whose full-screen covers the driver's 1024 x 768 desktop. The same things on
// a real X server, seen from outside, are in tests/process/window_modes.sh.
#include "draw/draw.h"
#include "draw/frame.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/sdl_internal.h"
#include "platform/tape.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct size {
    int w, h;
    bool operator==(const size&) const = default;
};
std::ostream& operator<<(std::ostream& os, const size& s) {
    return os << s.w << "x" << s.h;
}

size window_size() {
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_RenderGetWindow(display::internal::renderer()), &w, &h);
    return {w, h};
}

Uint32 window_flags() {
    return SDL_GetWindowFlags(SDL_RenderGetWindow(display::internal::renderer()));
}

// What the window shows: its whole output, bars and all, as the renderer last
// left it (the software renderer's output is what was presented).
struct shot {
    size out;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const {
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.w) +
                  static_cast<std::size_t>(x)] &
               0xffffffu;
    }
};
shot take_shot() {
    SDL_Renderer* r = display::internal::renderer();
    shot s{};
    SDL_GetRendererOutputSize(r, &s.out.w, &s.out.h);
    s.px.resize(static_cast<std::size_t>(s.out.w) * static_cast<std::size_t>(s.out.h));
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, s.px.data(), s.out.w * 4);
    SDL_RenderSetLogicalSize(r, frame::width, frame::height);
    return s;
}

// Left half red, right half green, a blue square in the middle: where each
// part lands shows the picture's scale and place.
void draw_marker_picture() {
    draw::clear();
    draw::set_color(255, 0, 0);
    draw::rect(0, 0, 400, 600);
    draw::set_color(0, 255, 0);
    draw::rect(400, 0, 400, 600);
    draw::set_color(0, 0, 255);
    draw::rect(350, 250, 100, 100);
}

// The marker picture scaled into the output with its shape kept: each part
// where it should be, and black outside the picture.
void expect_marker_picture(const shot& s, const char* when) {
    SCOPED_TRACE(when);
    const float scale = std::min(s.out.w / 800.0f, s.out.h / 600.0f);
    const int left = static_cast<int>((s.out.w - 800 * scale) / 2);
    const int top = static_cast<int>((s.out.h - 600 * scale) / 2);
    auto at = [&](float x, float y) {
        return s.at(left + static_cast<int>(x * scale), top + static_cast<int>(y * scale));
    };
    EXPECT_EQ(at(100, 100), 0xff0000u) << "output " << s.out;
    EXPECT_EQ(at(700, 500), 0x00ff00u) << "output " << s.out;
    EXPECT_EQ(at(400, 300), 0x0000ffu) << "output " << s.out;
    if (left > 0) {
        EXPECT_EQ(s.at(left / 2, s.out.h / 2), 0u) << "bar at the left";
    }
    if (top > 0) {
        EXPECT_EQ(s.at(s.out.w / 2, top / 2), 0u) << "bar at the top";
    }
}

class Display : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void open(display::screen_mode mode) {
        std::string error;
        display::options opt;
        opt.pacing = false;
        opt.screen = mode;
        ASSERT_TRUE(display::open(opt, error)) << error;
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
        screen = {desktop.w, desktop.h};
        ASSERT_NE(screen, (size{800, 600})) << "a desktop of another size than the game's";
    }
    void TearDown() override {
        keys::set_wait_hook(nullptr);
        display::close();
        SDL_Quit();
    }
    size screen{};
};

TEST_F(Display, EachModeOpensAsAskedAndTheSwitchGoesToTheOtherAndBack) {
    struct {
        display::screen_mode mode;
        bool windowed; // as it opens
        const char* says;
    } cases[] = {
        {display::screen_mode::window, true, "a window"},
        {display::screen_mode::desktop, false, "desktop full-screen"},
        // No 800 x 600 mode on this desktop: the default is desktop full-screen too.
        {display::screen_mode::fullscreen, false, "desktop full-screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        open(c.mode);
        const size full = screen, window{800, 600};
        EXPECT_EQ(display::windowed(), c.windowed);
        EXPECT_NE(display::describe().find(c.says), std::string::npos) << display::describe();
        EXPECT_EQ(window_size(), c.windowed ? window : full);
        if (c.windowed) {
            EXPECT_TRUE(window_flags() & SDL_WINDOW_RESIZABLE);
        }
        for (int turn = 1; turn <= 3; ++turn) {
            display::toggle_fullscreen();
            const bool windowed = c.windowed != (turn % 2 == 1);
            EXPECT_EQ(display::windowed(), windowed) << "switch " << turn;
            EXPECT_EQ(window_size(), windowed ? window : full) << "switch " << turn;
            // A window the player may resize, even for a game started full-screen.
            if (windowed) {
                EXPECT_TRUE(window_flags() & SDL_WINDOW_RESIZABLE) << "switch " << turn;
            }
            EXPECT_EQ((window_flags() & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, !windowed)
                << "switch " << turn;
            // Never the monitor's own mode: only the desktop kind of full-screen.
            if (c.mode != display::screen_mode::fullscreen) {
                EXPECT_NE(window_flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN);
            }
        }
        display::close();
    }
}

TEST_F(Display, TheDrawingStateAndTheFrameUnderWaySurviveASwitch) {
    // A switch made by a key the game reads after clearing, the way every
    // frame begins: the frame is drawn whole at the new size.
    open(display::screen_mode::window);
    draw::set_color(0, 0, 255);
    draw::set_alpha(0.5f);
    draw::clear();
    display::toggle_fullscreen();
    ASSERT_FALSE(display::windowed());
    EXPECT_EQ(draw::alpha(), 0.5f);
    draw::set_alpha(1);
    draw_marker_picture();
    display::present();
    expect_marker_picture(take_shot(), "drawn after a switch");
}

// What the wait's script delivers once the wait has flushed.
std::vector<SDL_Event> wait_script;

SDL_Event key_event(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.sym = sym;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    ev.key.keysym.mod = mod;
    return ev;
}

TEST_F(Display, TheSwitchKeysSwitchDuringAWaitWithoutEndingItAndThePictureStays) {
    // Each case: the keys pressed during a wait for a key (the game-over
    // screen), then Space, which must be the press that ends it.
    struct {
        const char* what;
        std::vector<SDL_Event> keys;
        int switches;
        bool ends_early; // a key before Space ends the wait
    } cases[] = {
        {"F11", {key_event(SDL_KEYDOWN, SDLK_F11), key_event(SDL_KEYUP, SDLK_F11)}, 1, false},
        {"F11 held: the system's repeats are no switch",
         {key_event(SDL_KEYDOWN, SDLK_F11), key_event(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true),
          key_event(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true), key_event(SDL_KEYUP, SDLK_F11)},
         1,
         false},
        {"left Alt and Enter",
         {key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), key_event(SDL_KEYUP, SDLK_RETURN)},
         1,
         false},
        {"right Alt and the keypad's Enter, twice",
         {key_event(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), key_event(SDL_KEYUP, SDLK_KP_ENTER),
          key_event(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT)},
         2,
         false},
        {"Enter alone is any key", {key_event(SDL_KEYDOWN, SDLK_RETURN)}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(display::screen_mode::window);
        draw_marker_picture();
        display::present();
        wait_script = c.keys;
        wait_script.push_back(key_event(SDL_KEYDOWN, SDLK_SPACE));
        keys::set_wait_hook([] {
            for (SDL_Event& ev : wait_script)
                SDL_PushEvent(&ev);
        });
        keys::wait_for_key();
        EXPECT_EQ(display::windowed(), c.switches % 2 == 0);
        // Space is still waiting exactly when an earlier key ended the wait.
        const bool space_left =
            SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0;
        EXPECT_EQ(space_left, c.ends_early);
        // Nothing was drawn after the picture: it is on the screen at the new
        // size all the same.
        const shot s = take_shot();
        EXPECT_EQ(s.out, c.switches % 2 ? screen : (size{800, 600}));
        expect_marker_picture(s, "after the wait");
        display::close();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

TEST_F(Display, TheSwitchKeysSwitchWhileARecordingPlaysBackAndEscapeStopsIt) {
    // Each case: the keys the viewer presses while a recording drives the
    // game, taken in by the game's next query, which the tape answers.
    struct {
        const char* what;
        std::vector<SDL_Event> keys;
        int switches;
    } cases[] = {
        {"F11 held: one switch",
         {key_event(SDL_KEYDOWN, SDLK_F11), key_event(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true),
          key_event(SDL_KEYUP, SDLK_F11)},
         1},
        {"Alt+Enter, then F11",
         {key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), key_event(SDL_KEYUP, SDLK_RETURN),
          key_event(SDL_KEYDOWN, SDLK_F11)},
         2},
        {"Enter alone and P: nothing",
         {key_event(SDL_KEYDOWN, SDLK_RETURN), key_event(SDL_KEYDOWN, SDLK_p)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(display::screen_mode::window);
        keys::play();
        keys::feed({1, static_cast<int>(key::left), true});
        for (SDL_Event ev : c.keys)
            SDL_PushEvent(&ev);
        EXPECT_TRUE(keys::down(key::left)) << "the tape's key";
        EXPECT_EQ(display::windowed(), c.switches % 2 == 0);
        EXPECT_FALSE(keys::pause_requested());
        SDL_Event escape = key_event(SDL_KEYDOWN, SDLK_ESCAPE);
        SDL_PushEvent(&escape);
        EXPECT_THROW(keys::down(key::left), keys::window_closed);
        keys::stop_playing();
        keys::reset();
        display::close();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

TEST_F(Display, AResizedWindowKeepsThePicturesShapeInTheMiddle) {
    open(display::screen_mode::window);
    SDL_Window* w = SDL_RenderGetWindow(display::internal::renderer());
    for (const size s : {size{1000, 500}, size{400, 600}, size{1600, 1200}}) {
        SDL_SetWindowSize(w, s.w, s.h);
        SDL_PumpEvents(); // the renderer learns the new size from the window's events
        draw_marker_picture();
        display::present();
        const shot got = take_shot();
        EXPECT_EQ(got.out, s);
        expect_marker_picture(got, "resized");
    }
}

TEST_F(Display, TheBarsAroundAScaledPictureAreBlackWhateverTheOutputHeldBefore) {
    // Each present starts from an output that may hold anything (here a
    // colour all over it); the picture covers only its middle, and the bars
    // either side of it, or above and below, are the present's own black.
    open(display::screen_mode::window);
    SDL_Renderer* r = display::internal::renderer();
    SDL_Window* w = SDL_RenderGetWindow(r);
    for (const size s : {size{1000, 500}, size{800, 900}}) {
        SCOPED_TRACE(::testing::PrintToString(s));
        SDL_SetWindowSize(w, s.w, s.h);
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(r, 200, 120, 40, 255);
        SDL_RenderClear(r); // the whole output, whatever the viewport
        ASSERT_EQ(take_shot().at(0, 0), 0xc87828u) << "the output could not be filled";
        draw_marker_picture();
        display::present();
        const shot got = take_shot();
        ASSERT_EQ(got.out, s);
        expect_marker_picture(got, "presented");
        // The picture's place, give or take a pixel of rounding; every
        // pixel outside it is a bar's.
        const float scale = std::min(s.w / 800.0f, s.h / 600.0f);
        const int left = static_cast<int>((s.w - 800 * scale) / 2);
        const int top = static_cast<int>((s.h - 600 * scale) / 2);
        ASSERT_GT(left + top, 1) << "no bars at this size";
        int not_black = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const bool inside =
                    x >= left - 1 && x <= s.w - left && y >= top - 1 && y <= s.h - top;
                if (inside || got.at(x, y) == 0) continue;
                if (not_black++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        EXPECT_EQ(not_black, 0) << "first at (" << first_x << ", " << first_y << ")";
    }
}

TEST_F(Display, OffScreenThereIsNothingToSwitch) {
    std::string error;
    display::options opt;
    opt.headless = true;
    opt.pacing = false;
    ASSERT_TRUE(display::open(opt, error)) << error;
    display::toggle_fullscreen();
    EXPECT_FALSE(display::windowed());
    EXPECT_EQ(display::describe().find("window"), std::string::npos) << display::describe();
}

} // namespace
