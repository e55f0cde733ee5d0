// Gamepads, read through the key table: SDL's virtual joystick stands in for a
// pad plugged into the machine.
#include "dev/inject.h"
#include "objects/player.h"
#include "platform/keys.h"
#include "platform/tape.h"
#include "support/events.h"
#include "support/harness.h"
#include "support/virtual_pad.h"
#include "world/state.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr key all_keys[] = {key::escape, key::space, key::z,   key::left,
                            key::right,  key::up,    key::down};

std::vector<keys::change> taped;
void tape(const keys::change& c) {
    taped.push_back(c);
}

// The keys down now, asked one by one as the game asks.
std::vector<key> keys_down() {
    std::vector<key> down;
    for (key k : all_keys)
        if (keys::down(k)) down.push_back(k);
    return down;
}

std::string names(const std::vector<key>& ks) {
    static const char* const name[] = {"escape", "space", "z", "left", "right", "up", "down"};
    std::string s = "{";
    for (key k : ks)
        s += std::string(" ") + name[static_cast<int>(k)];
    return s + " }";
}

using harness::push_key;
using harness::push_window;

// The keyboard layer on its own with the game-controller part of SDL started,
// every change of the key table taped.
class Gamepad : public harness::display_test {
  protected:
    void SetUp() override {
        harness::display_test::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        keys::reset();
        keys::set_in_play(false);
        keys::drop_pause_request();
        taped.clear();
        keys::record(&tape);
    }
    void TearDown() override {
        keys::record(nullptr);
        keys::set_wait_hook(nullptr);
        harness::display_test::TearDown();
    }
    // The first query after a pad is attached takes in SDL's announcement and
    // opens it, as for a pad plugged in while the game runs.
    static void plug_in() { ASSERT_EQ(names(keys_down()), "{ }"); }
};

TEST_F(Gamepad, ButtonsStandForTheirKeysAndOthersForNone) {
    harness::virtual_pad pad;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    const struct {
        SDL_GameControllerButton button;
        std::optional<key> k;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, key::left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, key::right},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, key::up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, key::down},
        {SDL_CONTROLLER_BUTTON_A, key::space},
        {SDL_CONTROLLER_BUTTON_BACK, key::escape},
        {SDL_CONTROLLER_BUTTON_START, key::space}, // outside play
        {SDL_CONTROLLER_BUTTON_B, std::nullopt},
        {SDL_CONTROLLER_BUTTON_X, std::nullopt},
        {SDL_CONTROLLER_BUTTON_Y, std::nullopt},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::nullopt},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, std::nullopt},
        {SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt},
    };
    for (const auto& c : cases) {
        const char* name = SDL_GameControllerGetStringForButton(c.button);
        pad.press(c.button);
        const std::vector<key> want = c.k ? std::vector<key>{*c.k} : std::vector<key>{};
        EXPECT_EQ(names(keys_down()), names(want)) << name << " pressed";
        EXPECT_EQ(names(keys_down()), names(want)) << name << " held";
        pad.release(c.button);
        EXPECT_EQ(names(keys_down()), "{ }") << name << " released";
    }
    EXPECT_FALSE(keys::pause_requested()) << "Start outside play is no pause";
}

TEST_F(Gamepad, TheLeftStickAndRightTriggerPressPastADeadZone) {
    harness::virtual_pad pad;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    // Each step moves one axis and says which keys are down after it.
    const struct {
        SDL_GameControllerAxis axis;
        double at;
        std::vector<key> down;
        const char* what;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -0.35, {}, "left, inside the dead zone"},
        {SDL_CONTROLLER_AXIS_LEFTX, -0.45, {key::left}, "left, out of it"},
        {SDL_CONTROLLER_AXIS_LEFTX, -0.35, {key::left}, "coming back, not yet let go"},
        {SDL_CONTROLLER_AXIS_LEFTX, -0.25, {}, "back in the dead zone"},
        {SDL_CONTROLLER_AXIS_LEFTX, 1.0, {key::right}, "right, all the way"},
        {SDL_CONTROLLER_AXIS_LEFTY, -1.0, {key::right, key::up}, "up and right"},
        {SDL_CONTROLLER_AXIS_LEFTX, -1.0, {key::left, key::up}, "across to up and left"},
        {SDL_CONTROLLER_AXIS_LEFTX, 0.0, {key::up}, "up"},
        {SDL_CONTROLLER_AXIS_LEFTY, 0.6, {key::down}, "down"},
        {SDL_CONTROLLER_AXIS_LEFTY, 0.0, {}, "centred"},
        {SDL_CONTROLLER_AXIS_RIGHTX, -1.0, {}, "the right stick is no key"},
        {SDL_CONTROLLER_AXIS_RIGHTY, 1.0, {}, "the right stick is no key"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.35, {}, "right trigger, a little"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.45, {key::space}, "right trigger, pulled"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.35, {key::space}, "eased, not yet let go"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0, {}, "let go"},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0, {}, "the left trigger is no key"},
    };
    for (const auto& s : steps) {
        if (s.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || s.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            pad.trigger(s.axis, s.at);
        else
            pad.stick(s.axis, s.at);
        EXPECT_EQ(names(keys_down()), names(s.down)) << s.what;
    }
}

TEST_F(Gamepad, AKeyHeldByTheKeyboardAndThePadIsDownUntilBothLetGo) {
    harness::virtual_pad pad;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    inject::press(key::left);
    EXPECT_TRUE(keys::down(key::left));
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_TRUE(keys::down(key::left));
    inject::release(key::left);
    EXPECT_TRUE(keys::down(key::left)) << "the d-pad still holds it";
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, -1);
    pad.release(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_TRUE(keys::down(key::left)) << "the stick still holds it";
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_FALSE(keys::down(key::left));

    // Space from the south button, the trigger and the keyboard at once.
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    inject::press(key::space);
    EXPECT_TRUE(keys::down(key::space));
    pad.release(SDL_CONTROLLER_BUTTON_A);
    inject::release(key::space);
    EXPECT_TRUE(keys::down(key::space));
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    EXPECT_FALSE(keys::down(key::space));

    // The game saw each key go down once and up once, and so does the tape.
    const int left = static_cast<int>(key::left), space = static_cast<int>(key::space);
    std::vector<std::pair<int, bool>> changes;
    for (const keys::change& c : taped)
        changes.emplace_back(c.code, c.down);
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{
                           {left, true}, {left, false}, {space, true}, {space, false}}));
}

TEST_F(Gamepad, AFlushForgetsHeldControlsUntilTheyArePressedAgain) {
    harness::virtual_pad pad;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, -1);
    ASSERT_EQ(names(keys_down()), names({key::space, key::left, key::up}));
    // Pulled after the last query: the flush takes it in and forgets it too.
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    keys::flush();
    EXPECT_EQ(names(keys_down()), "{ }");

    // Moving a stick that stays out of the dead zone, or easing a trigger
    // that stays pulled, is no new press.
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, -0.6);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5);
    EXPECT_EQ(names(keys_down()), "{ }");

    // Each control pressed anew counts again.
    pad.release(SDL_CONTROLLER_BUTTON_A);
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(names(keys_down()), "{ }");
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, -1);
    EXPECT_EQ(names(keys_down()), names({key::space, key::left}));
    pad.release(SDL_CONTROLLER_BUTTON_A);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    EXPECT_FALSE(keys::down(key::space));
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    EXPECT_TRUE(keys::down(key::space));
    EXPECT_FALSE(keys::down(key::up)) << "the d-pad's Up is still the one held through the flush";
}

// What a scripted wait does once it has flushed; a hook takes no captures.
harness::virtual_pad* waiting_pad = nullptr;
int wait_case = 0;
bool wait_hook_ran = false;

int pad_events_waiting() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERAXISMOTION,
                          SDL_CONTROLLERBUTTONUP);
}

TEST_F(Gamepad, AHeldControlDoesNotEndAWaitAFreshPressDoes) {
    harness::virtual_pad pad;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    waiting_pad = &pad;
    // Each case holds A and the stick to the left from before the wait (seen by
    // a query first, or not yet), then moves them without a new press, and
    // ends the wait with the last thing its script does.
    const struct {
        const char* what;
        bool taken_in;
        int ends_on; // the code the wait's press is taped as
    } cases[] = {
        {"A let go, the stick moved, then X", true, keys::other_key},
        {"A let go, the stick moved, then X (not seen)", false, keys::other_key},
        {"A let go and pressed anew", true, static_cast<int>(key::space)},
        {"the stick back and out again", false, static_cast<int>(key::left)},
        {"Back", true, static_cast<int>(key::escape)},
        {"the right trigger", true, static_cast<int>(key::space)},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        pad.press(SDL_CONTROLLER_BUTTON_A);
        pad.stick(SDL_CONTROLLER_AXIS_LEFTX, -1);
        if (c.taken_in) {
            ASSERT_TRUE(keys::down(key::space)) << c.what;
        }
        wait_case = i;
        wait_hook_ran = false;
        keys::set_wait_hook([] {
            wait_hook_ran = true;
            harness::virtual_pad& p = *waiting_pad;
            // Nothing the game sees happens before the first query of the
            // wait pumps the pad: every step here is one pump apart.
            auto pump = [] { SDL_PumpEvents(); };
            p.stick(SDL_CONTROLLER_AXIS_LEFTX, -0.7);
            pump();
            switch (wait_case) {
            case 0:
            case 1:
                p.release(SDL_CONTROLLER_BUTTON_A);
                pump();
                p.press(SDL_CONTROLLER_BUTTON_X);
                break;
            case 2:
                p.release(SDL_CONTROLLER_BUTTON_A);
                pump();
                p.press(SDL_CONTROLLER_BUTTON_A);
                break;
            case 3:
                p.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
                pump();
                p.stick(SDL_CONTROLLER_AXIS_LEFTX, -1);
                break;
            case 4:
                p.press(SDL_CONTROLLER_BUTTON_BACK);
                break;
            default:
                p.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
                break;
            }
        });
        taped.clear();
        keys::wait_for_key();
        keys::set_wait_hook(nullptr);
        EXPECT_TRUE(wait_hook_ran) << c.what << ": returned before waiting";
        EXPECT_EQ(pad_events_waiting(), 0) << c.what << ": returned before the new press";
        ASSERT_EQ(taped.size(), 1u) << c.what;
        EXPECT_EQ(taped[0].code, c.ends_on) << c.what;
        EXPECT_TRUE(taped[0].down) << c.what;
        // Back to rest for the next case.
        for (auto b :
             {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_BACK})
            pad.release(b);
        pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
        pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        keys::flush();
    }
}

TEST_F(Gamepad, UnpluggingLetsGoOfWhatThePadHeld) {
    harness::virtual_pad pad, second;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.stick(SDL_CONTROLLER_AXIS_LEFTY, -1);
    second.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    inject::press(key::space);
    ASSERT_EQ(names(keys_down()), names({key::space, key::left, key::up}));
    taped.clear();
    pad.unplug();
    EXPECT_EQ(names(keys_down()), names({key::space, key::up}))
        << "the keyboard's Space and the other pad's Up are still held";
    ASSERT_EQ(taped.size(), 1u);
    EXPECT_EQ(taped[0].code, static_cast<int>(key::left));
    EXPECT_FALSE(taped[0].down);
    second.unplug();
    EXPECT_EQ(names(keys_down()), names({key::space}));
}

TEST_F(Gamepad, StartAsksForAPauseInPlayAsDoPAndLosingTheFocus) {
    harness::virtual_pad pad;
    ASSERT_NO_FATAL_FAILURE(plug_in());
    keys::set_in_play(true);
    pad.press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(names(keys_down()), "{ }") << "Start in play is no Space";
    EXPECT_TRUE(keys::pause_requested());
    keys::drop_pause_request();
    pad.release(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(names(keys_down()), "{ }");
    EXPECT_FALSE(keys::pause_requested()) << "a release asks for nothing";

    const struct {
        const char* what;
        void (*deliver)();
        bool asks;
    } cases[] = {
        {"P", [] { push_key(SDL_KEYDOWN, SDLK_p); }, true},
        {"the Pause key", [] { push_key(SDL_KEYDOWN, SDLK_PAUSE); }, true},
        {"focus lost", [] { push_window(SDL_WINDOWEVENT_FOCUS_LOST); }, true},
        {"minimised", [] { push_window(SDL_WINDOWEVENT_MINIMIZED); }, true},
        {"focus gained", [] { push_window(SDL_WINDOWEVENT_FOCUS_GAINED); }, false},
        {"P's auto-repeat", [] { push_key(SDL_KEYDOWN, SDLK_p, 1); }, false},
        {"Space", [] { inject::press(key::space); }, false},
    };
    for (const auto& c : cases) {
        c.deliver();
        keys::flush(); // a flush takes the request in as well as any query
        EXPECT_EQ(keys::pause_requested(), c.asks) << c.what;
        keys::drop_pause_request();
    }
    EXPECT_TRUE(taped.empty()) << "asking for a pause changes no key";

    // Playing back a recording never pauses.
    keys::play();
    push_key(SDL_KEYDOWN, SDLK_p);
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    pad.press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(keys::down(key::space));
    EXPECT_FALSE(keys::pause_requested());
    keys::stop_playing();
}

// ---- In the game ----

class GamepadInGame : public harness::game_test {};

TEST_F(GamepadInGame, APadPluggedInWhilePlayingStartsSteersFiresAndLeaves) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    harness::virtual_pad pad;
    ASSERT_EQ(shell::step(), shell::frame_result::go_on); // the pad is announced
    pad.press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    ASSERT_EQ(game::mode, 1) << "A chose START";
    pad.release(SDL_CONTROLLER_BUTTON_A);

    std::shared_ptr<player> me;
    for (std::size_t i = 0; i < player_list.size(); ++i)
        if (player_list.at(i)->controllable == 1) me = player_list.at(i);
    ASSERT_TRUE(me);
    // Four frames with the stick to the right: four turns of 3 degrees.
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0.9);
    const float heading = me->direction;
    for (int i = 0; i < 4; ++i)
        shell::step();
    EXPECT_FLOAT_EQ(me->direction, heading + 12);
    pad.stick(SDL_CONTROLLER_AXIS_LEFTX, 0);

    pad.press(SDL_CONTROLLER_BUTTON_BACK);
    shell::step();
    EXPECT_EQ(game::mode, 0) << "Back abandons the game as Escape does";
    pad.release(SDL_CONTROLLER_BUTTON_BACK);
    shell::step(); // the loop's own Escape test after play: Back is no longer held
    pad.press(SDL_CONTROLLER_BUTTON_START);
    shell::step();
    EXPECT_EQ(game::mode, 1) << "Start on the title screen chooses, as Space does";
}

} // namespace
