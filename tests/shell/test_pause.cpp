// Pausing play: P, Pause, a pad's Start or the window losing the focus (or
// being minimised or hidden) stop the game on its frame with "Paused" over it;
// the game goes on afterwards exactly as it would have without the pause.
#include "desktop/png.h"
#include "dev/inject.h"
#include "draw/draw.h"
#include "draw/frame.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "shell/digest.h"
#include "shell/playback.h"
#include "shell/recorder.h"
#include "shell/replay.h"
#include "support/events.h"
#include "support/harness.h"
#include "support/virtual_pad.h"
#include "world/state.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using pixels = std::vector<std::uint32_t>;

using harness::push_key;
using harness::push_window;

void tap(SDL_Keycode code) {
    push_key(SDL_KEYDOWN, code);
    push_key(SDL_KEYUP, code);
}

// What the paused game does each time it is about to sleep: the test's script,
// called with the number of the call (from 0). A hook takes no captures.
std::function<void(int)> while_paused;
int pause_calls = 0;
void run_script() {
    const int n = pause_calls++;
    if (n > 200) { // a pause that does not end: fail rather than hang
        if (n == 201) ADD_FAILURE() << "the pause does not end";
        inject::close_window();
        return;
    }
    if (while_paused) while_paused(n);
}

// Everything the drawing layer keeps from frame to frame.
struct drawing_state {
    draw::rgb color;
    float alpha, rotation, origin_x, origin_y;
    int font; // 1 the title font, 2 the small one, 0 another
    bool operator==(const drawing_state& o) const {
        return color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
               alpha == o.alpha && rotation == o.rotation && origin_x == o.origin_x &&
               origin_y == o.origin_y && font == o.font;
    }
};
drawing_state drawing_now() {
    const auto* f = draw::current_font().data.get();
    const int font = f == game::title_font.data.get() ? 1 : f == game::font2.data.get() ? 2 : 0;
    return {draw::color(),    draw::alpha(),    draw::rotation(),
            draw::origin_x(), draw::origin_y(), font};
}

class Pause : public harness::game_test {
  protected:
    void SetUp() override {
        harness::game_test::SetUp();
        while_paused = nullptr;
        pause_calls = 0;
        keys::set_pause_hook(&run_script);
    }
    void TearDown() override {
        keys::set_pause_hook(nullptr);
        while_paused = nullptr;
        harness::game_test::TearDown();
    }
    // Space on START; the next step is a play frame.
    static void start_game() {
        inject::press(key::space);
        ASSERT_EQ(shell::step(), shell::frame_result::go_on);
        inject::release(key::space);
        ASSERT_EQ(game::mode, 1);
    }
};

// One seeded game: a game begun, the ship turning and firing all the while,
// with a pause asked for in frame `pause_in` of play (0: none). What the test
// compares of it: the state and the picture after each frame of play.
struct played {
    std::vector<std::uint64_t> digests;
    std::vector<pixels> frames;
    std::vector<drawing_state> drawing;
    // Seen while paused, at each sleep.
    std::vector<std::uint64_t> paused_digests;
    std::vector<pixels> paused_frames;
    std::vector<drawing_state> paused_drawing;
};
played* now_playing = nullptr;

constexpr int frames_played = 30;

TEST_F(Pause, PlayStandsStillAndGoesOnAsIfNeverPaused) {
    auto play = [&](int pause_in, played& out) {
        restart(1700000000123ULL);
        ASSERT_NO_FATAL_FAILURE(start_game());
        inject::press(key::left);
        inject::press(key::space);
        now_playing = &out;
        pause_calls = 0;
        while_paused = [](int n) {
            played& p = *now_playing;
            p.paused_digests.push_back(shell::game_digest());
            p.paused_frames.push_back(frame::read_pixels());
            p.paused_drawing.push_back(drawing_now());
            if (n == 0) {
                std::string error;
                EXPECT_TRUE(png::save("paused.png", error)) << error;
                push_window(SDL_WINDOWEVENT_EXPOSED);    // shown again, unchanged
                push_window(SDL_WINDOWEVENT_FOCUS_LOST); // no new pause, no resume
                inject::press(key::up);                  // nor any key but P
                inject::release(key::up);
            } else if (n == 4) {
                tap(SDLK_p); // resumes
            }
        };
        for (int f = 1; f <= frames_played; ++f) {
            if (f == pause_in) tap(SDLK_p);
            ASSERT_EQ(shell::step(), shell::frame_result::go_on);
            ASSERT_EQ(game::mode, 1) << "frame " << f;
            out.digests.push_back(shell::game_digest());
            out.frames.push_back(frame::read_pixels());
            out.drawing.push_back(drawing_now());
        }
    };
    constexpr int pause_in = 12;
    played plain, paused;
    ASSERT_NO_FATAL_FAILURE(play(0, plain));
    EXPECT_EQ(pause_calls, 0);
    ASSERT_NO_FATAL_FAILURE(play(pause_in, paused));

    // The events delivered while paused took five sleeps: the first picture,
    // the exposed window's, then one for each event that is no resume.
    ASSERT_EQ(paused.paused_frames.size(), 5u);
    EXPECT_TRUE(std::filesystem::exists("paused.png"));
    const std::size_t at = pause_in - 1; // the frame the game stopped on
    for (std::size_t i = 0; i < paused.paused_frames.size(); ++i) {
        EXPECT_EQ(paused.paused_digests[i], plain.digests[at]) << "something moved while paused";
        EXPECT_TRUE(paused.paused_drawing[i] == plain.drawing[at])
            << "the drawing state changed while paused";
        EXPECT_TRUE(paused.paused_frames[i] == paused.paused_frames[0])
            << "the paused picture changed at sleep " << i;
    }

    // The paused picture is the kept frame, with "Paused" on a dark band across
    // it above the ship (rows 168 to 231): the rows above and below are the
    // frame's own, the band is darker where the frame was lit, and the word is
    // bright on it.
    const pixels& kept = plain.frames[at];
    const pixels& shown = paused.paused_frames[0];
    auto row_equal = [&](int y) {
        return std::equal(kept.begin() + y * frame::width, kept.begin() + (y + 1) * frame::width,
                          shown.begin() + y * frame::width);
    };
    int rows_kept = 0;
    for (int y = 0; y < frame::height; ++y)
        if (y < 150 || y >= 250) rows_kept += row_equal(y) ? 1 : 0;
    EXPECT_EQ(rows_kept, frame::height - 100) << "the frame around the band is not as it was";
    auto lum = [](std::uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); };
    int lit = 0, darker = 0, bright_word = 0, lighter_elsewhere = 0;
    for (int y = 150; y < 250; ++y)
        for (int x = 0; x < frame::width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * frame::width + x;
            const unsigned before = lum(kept[i]), after = lum(shown[i]);
            const bool in_word = x >= 300 && x < 500 && y >= 170 && y < 230;
            const bool in_band = y >= 170 && y < 230;
            if (in_band && !in_word && before > 30) {
                ++lit;
                if (after < before) ++darker;
            }
            if (after >= 600 && in_word) ++bright_word;
            if (after > before && !in_word) ++lighter_elsewhere;
        }
    EXPECT_GT(lit, 20) << "too little of the frame under the band to tell";
    EXPECT_EQ(darker, lit) << "the band does not darken the frame";
    EXPECT_GT(bright_word, 100) << "no word on the band";
    EXPECT_EQ(lighter_elsewhere, 0) << "the band lightened the frame around the word";

    // After the pause: the same game, the same pictures, frame for frame.
    ASSERT_EQ(paused.digests.size(), plain.digests.size());
    for (std::size_t f = 0; f < plain.digests.size(); ++f) {
        EXPECT_EQ(paused.digests[f], plain.digests[f]) << "frame " << f + 1;
        // The paused frame's own picture was looked at above: the screen shows
        // the paused picture until the next frame is drawn.
        if (f != at) {
            EXPECT_TRUE(paused.frames[f] == plain.frames[f]) << "picture of frame " << f + 1;
        }
        EXPECT_TRUE(paused.drawing[f] == plain.drawing[f]) << "drawing state after frame " << f + 1;
    }
    now_playing = nullptr;
}

TEST_F(Pause, TheKeyThatPausesResumesAndEscapeOrBackAbandons) {
    harness::virtual_pad pad;
    ASSERT_EQ(shell::step(), shell::frame_result::go_on); // the pad is announced
    static harness::virtual_pad* the_pad = &pad;
    const struct {
        const char* what;
        void (*pause)();
        void (*while_paused)();
        bool abandons;
    } cases[] = {
        {"P, P", [] { tap(SDLK_p); }, [] { tap(SDLK_p); }, false},
        {"Pause, Pause", [] { tap(SDLK_PAUSE); }, [] { tap(SDLK_PAUSE); }, false},
        {"P, Pause", [] { tap(SDLK_p); }, [] { tap(SDLK_PAUSE); }, false},
        {"focus lost, P", [] { push_window(SDL_WINDOWEVENT_FOCUS_LOST); }, [] { tap(SDLK_p); },
         false},
        {"hidden (a tab behind another), P", [] { push_window(SDL_WINDOWEVENT_HIDDEN); },
         [] { tap(SDLK_p); }, false},
        {"minimised, Start", [] { push_window(SDL_WINDOWEVENT_MINIMIZED); },
         [] { the_pad->press(SDL_CONTROLLER_BUTTON_START); }, false},
        {"Start, Start",
         [] {
             the_pad->press(SDL_CONTROLLER_BUTTON_START);
             SDL_PumpEvents();
             the_pad->release(SDL_CONTROLLER_BUTTON_START);
         },
         [] { the_pad->press(SDL_CONTROLLER_BUTTON_START); }, false},
        {"P, Escape", [] { tap(SDLK_p); }, [] { inject::press(key::escape); }, true},
        {"Start, Back",
         [] {
             the_pad->press(SDL_CONTROLLER_BUTTON_START);
             SDL_PumpEvents();
             the_pad->release(SDL_CONTROLLER_BUTTON_START);
         },
         [] { the_pad->press(SDL_CONTROLLER_BUTTON_BACK); }, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(game::mode, 0) << c.what;
        ASSERT_NO_FATAL_FAILURE(start_game());
        ASSERT_EQ(shell::step(), shell::frame_result::go_on);
        static void (*in_pause)() = nullptr;
        in_pause = c.while_paused;
        while_paused = [](int n) {
            if (n == 0) in_pause();
        };
        pause_calls = 0;
        c.pause();
        ASSERT_EQ(shell::step(), shell::frame_result::go_on) << c.what;
        EXPECT_EQ(pause_calls, 1) << c.what << ": no pause, or no end to it";
        EXPECT_EQ(game::mode, 1) << c.what << ": the paused frame ran to its end";
        const std::uint64_t before = shell::game_digest();
        ASSERT_EQ(shell::step(), shell::frame_result::go_on) << c.what;
        EXPECT_EQ(game::mode, c.abandons ? 0 : 1) << c.what;
        if (!c.abandons) {
            EXPECT_NE(shell::game_digest(), before) << c.what << ": play did not go on";
            inject::press(key::escape); // leave for the next case
            shell::step();
            EXPECT_EQ(game::mode, 0) << c.what;
        }
        EXPECT_EQ(pause_calls, 1) << c.what << ": paused again";
        inject::release(key::escape);
        pad.release(SDL_CONTROLLER_BUTTON_START);
        pad.release(SDL_CONTROLLER_BUTTON_BACK);
        ASSERT_EQ(shell::step(), shell::frame_result::go_on) << c.what; // the title screen
        EXPECT_EQ(pause_calls, 1) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists("scores.dat")) << "an abandoned game was scored";
}

TEST_F(Pause, OnlyPlayPauses) {
    while_paused = [](int) { tap(SDLK_p); };
    // On the title screen, also in the frame whose menu starts the game.
    tap(SDLK_p);
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    tap(SDLK_PAUSE);
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    EXPECT_EQ(pause_calls, 0) << "a request on the title screen was kept for play";
    // In the play frame that abandons the game.
    inject::press(key::escape);
    tap(SDLK_p);
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(pause_calls, 0) << "the title screen paused";
}

TEST_F(Pause, ClosingTheWindowWhilePausedEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    while_paused = [](int) { inject::close_window(); };
    tap(SDLK_p);
    EXPECT_THROW(shell::step(), keys::window_closed);
    EXPECT_EQ(pause_calls, 1);
}

// What the player does while paused reaches the game at its next query, and
// the recording notes it there: a recorded game with pauses, a pad and the
// keyboard plays back as it was played.
harness::virtual_pad* recorded_pad = nullptr;
std::uint32_t paused_in = 0; // the frame the pause began in
int pause_step = 0;

// Each pause's script, by the frame it began in. A step runs once no event is
// left from the step before; the last one ends the pause.
void recorded_pause(int) {
    static std::uint32_t steps_of = 0;
    if (steps_of != paused_in) pause_step = 0; // a new pause
    steps_of = paused_in;
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    harness::virtual_pad& p = *recorded_pad;
    const int step = pause_step++;
    if (step > 100) {
        ADD_FAILURE() << "the pause in frame " << paused_in << " does not end";
        inject::close_window();
        return;
    }
    switch (paused_in) {
    case 40: // let go of what was held into the pause, press other things
        if (step == 0) {
            inject::release(key::space);
            p.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
            p.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            inject::press(key::up);
        } else {
            tap(SDLK_p);
        }
        break;
    case 90: // Start pauses and resumes; the trigger pulled meanwhile
        if (step == 0) {
            p.release(SDL_CONTROLLER_BUTTON_START);
            p.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
            p.release(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        } else {
            p.press(SDL_CONTROLLER_BUTTON_START);
        }
        break;
    case 150: // the focus lost; Back abandons
        p.press(SDL_CONTROLLER_BUTTON_BACK);
        break;
    default: // nothing done while paused
        tap(SDLK_p);
        break;
    }
    SDL_PumpEvents(); // the pad's changes become events now
}

TEST_F(Pause, ARecordedGameWithPausesAndAPadPlaysBackTheSame) {
    constexpr std::uint64_t seed = 424242;
    restart(seed);
    harness::virtual_pad pad;
    recorded_pad = &pad;
    while_paused = recorded_pause;
    constexpr std::uint32_t frames = 400;
    // What the player does before each frame.
    auto before = [&](std::uint32_t f) {
        switch (f) {
        case 2: // frame 1 took in the pad's arrival
            pad.press(SDL_CONTROLLER_BUTTON_A);
            break;
        case 3:
            pad.release(SDL_CONTROLLER_BUTTON_A);
            break;
        case 10:
            pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0.8);
            inject::press(key::space);
            break;
        case 40:
        case 250:
            tap(SDLK_p);
            break;
        case 60:
            inject::release(key::up);
            break;
        case 90:
            pad.press(SDL_CONTROLLER_BUTTON_START);
            break;
        case 100:
            pad.release(SDL_CONTROLLER_BUTTON_START);
            pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
            break;
        case 150:
            push_window(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case 153:
            pad.release(SDL_CONTROLLER_BUTTON_BACK);
            break;
        case 160:
            pad.press(SDL_CONTROLLER_BUTTON_START); // START on the title screen
            break;
        case 161:
            pad.release(SDL_CONTROLLER_BUTTON_START);
            break;
        case 170:
            pad.stick(SDL_CONTROLLER_AXIS_LEFTX, -1);
            pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
            break;
        case 200:
            pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
            break;
        default:
            break;
        }
    };
    std::vector<std::uint32_t> pauses;
    replay::recording r;
    {
        replay::recorder rec(seed);
        for (std::uint32_t f = 1; f <= frames; ++f) {
            before(f);
            paused_in = f;
            const int calls = pause_calls;
            rec.begin_frame();
            const shell::frame_result result = shell::step();
            rec.end_frame(result);
            ASSERT_EQ(result, shell::frame_result::go_on) << "frame " << f;
            if (pause_calls != calls) pauses.push_back(f);
            if (f == 3) {
                ASSERT_EQ(game::mode, 1) << "A did not start the game";
            }
            if (f == 151) {
                ASSERT_EQ(game::mode, 0) << "Back did not abandon the paused game";
            }
            if (f == 161) {
                ASSERT_EQ(game::mode, 1) << "Start did not start a game";
            }
        }
        rec.finish();
        r = rec.result();
    }
    ASSERT_EQ(pauses, (std::vector<std::uint32_t>{40, 90, 150, 250}));
    // What changed in the first pause is the first query's of the next frame.
    const int space = static_cast<int>(key::space), left = static_cast<int>(key::left),
              right = static_cast<int>(key::right), up = static_cast<int>(key::up);
    std::vector<replay::key_change> after_pause;
    std::copy_if(r.keys.begin(), r.keys.end(), std::back_inserter(after_pause),
                 [](const replay::key_change& k) { return k.frame == 41; });
    EXPECT_EQ(
        after_pause,
        (std::vector<replay::key_change>{
            {41, 1, space, false}, {41, 1, left, true}, {41, 1, right, false}, {41, 1, up, true}}));

    restart(seed);
    pause_calls = 0;
    const replay::playback p = replay::play_back(r);
    EXPECT_FALSE(p.diverged) << "frame " << *p.diverged << ": " << p.why;
    EXPECT_EQ(p.frames, frames);
    EXPECT_EQ(p.digests_checked, r.digests.size());
    EXPECT_EQ(p.digests, r.digests);
    EXPECT_EQ(pause_calls, 0) << "the playback paused";
    recorded_pad = nullptr;
}

} // namespace
