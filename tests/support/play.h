#pragma once
// A game in play with an arena the test sets up itself: the whole game started
// headless (harness::game_test), a game begun from the menu with a real Space
// press, then every list emptied so that a test places only the ships and
// objects it wants to see.
#include "common/hsv.h"
#include "platform/draw.h"
#include "support/harness.h"
#include "world/arena.h"
#include "world/state.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace play {

// Space on the title screen's START: one title frame, after which the next
// frame is a play frame.
inline void start_game() {
    inject::press(key::space);
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    inject::release(key::space);
    ASSERT_EQ(game::mode, 1);
}

inline void empty_arena() {
    game::clear_arena();
}

inline std::shared_ptr<player> last_ship() {
    return player_list.at(player_list.size() - 1);
}

// The player's ship at (x, y), and the view and drawing origin as the frame
// before would have left them for a ship that stood there: the next play frame
// draws the ship at the screen's centre (400, 300).
inline std::shared_ptr<player> place_human(float x, float y, float direction, float speed = 5) {
    player::create(x, y, direction, 6, 1);
    auto p = last_ship();
    p->speed = speed;
    game::viewx = x - 400;
    game::viewy = y - 300;
    draw::set_origin(-game::viewx, -game::viewy);
    return p;
}

// An enemy ship. Its first update only chooses what to do, so it stays put
// for one frame.
inline std::shared_ptr<player> place_enemy(float x, float y, float direction = 0) {
    player::create(x, y, direction, 6, 0);
    return last_ship();
}

// The player's ship alone in the arena starts a new wave in its update; an
// enemy parked in a far corner keeps the arena as the test set it. Its pilot
// has chosen to chase nobody for a long time and its gun never comes ready,
// so it stays where it is.
inline std::shared_ptr<player> park_enemy() {
    auto p = place_enemy(2390, 2390);
    p->change_timer = 1000000;
    p->shoot_timer = 1000000;
    return p;
}

// A game begun and its arena emptied; the next frame is a play frame.
class arena_test : public harness::game_test {
  protected:
    void SetUp() override {
        harness::game_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(start_game());
        empty_arena();
    }
    static void frame() { shell::play_frame(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            shell::play_frame();
    }
};

// The colour setHSV gives for a hue at saturation 0.8, leaving the drawing
// state as it was (the next frame inherits it).
inline harness::rgb hsv(float hue, float value) {
    const draw::rgb keep = draw::color();
    setHSV(hue, 0.8f, value);
    const draw::rgb c = draw::color();
    draw::set_color(keep.r, keep.g, keep.b);
    return {c.r, c.g, c.b};
}

// A colour drawn over black at an alpha, which applies as a whole step out of 255.
inline harness::rgb over_black(harness::rgb c, float alpha) {
    const int a = static_cast<int>(std::floor(alpha * 255.0f));
    return {c.r * a / 255, c.g * a / 255, c.b * a / 255};
}

// Blending rounds a little differently from one renderer to another.
inline ::testing::AssertionResult near(harness::rgb got, harness::rgb want, int within = 2) {
    if (std::abs(got.r - want.r) <= within && std::abs(got.g - want.g) <= within &&
        std::abs(got.b - want.b) <= within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " is not within " << within << " of " << want;
}

inline constexpr harness::rgb black{0, 0, 0};

} // namespace play
