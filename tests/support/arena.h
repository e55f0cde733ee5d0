#pragma once
// A game in play with an arena the test sets up itself: the whole game started
// headless (harness::game_test), a game begun from the menu with a real Space
// press, then every list emptied so that a test places only the ships, glyphs
// and bullets it wants to see, and nothing else moves unless the test lets it.
#include "draw/draw.h"
#include "draw/hsv.h"
#include "objects/arena.h"
#include "platform/keys.h"
#include "support/harness.h"
#include "world/state.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace arena {

// Space on the title screen's START: one title frame, after which the next
// frame is a play frame.
inline void start_game() {
    inject::press(key::space);
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    inject::release(key::space);
    ASSERT_EQ(game::mode, game::mode_play);
}

// Every object list emptied, as between games, but the game stays in play.
inline void empty_arena() {
    game::clear_arena();
}

template <class T> std::shared_ptr<T> last_of(const object_list<T>& list) {
    return list.empty() ? nullptr : list.at(list.size() - 1);
}

// A ship made the way the game makes one, returned for the test to watch. An
// enemy's first update only chooses what to do, so it stays put for one frame.
inline std::shared_ptr<player> ship(float x, float y, float direction, int controllable,
                                    int HP = 6) {
    player::create(x, y, direction, HP, controllable);
    return last_of(player_list);
}

// The player's ship at (x, y), and the view and drawing origin as the frame
// before would have left them for a ship that stood there: the next play frame
// draws the ship at the screen's centre (400, 300).
inline std::shared_ptr<player> place_human(float x, float y, float direction, float speed = 5) {
    auto p = ship(x, y, direction, 1);
    p->speed = speed;
    game::viewx = x - 400;
    game::viewy = y - 300;
    draw::set_origin(-game::viewx, -game::viewy);
    return p;
}

// The player's ship with its engine off: no key held, it stays where it is.
inline std::shared_ptr<player> still_human(float x, float y, float direction = 90) {
    auto p = ship(x, y, direction, 1);
    p->speed = 0;
    return p;
}

// An enemy that has chosen to chase nobody for a very long time and whose gun
// never comes ready: it stands where it is, frame after frame.
inline std::shared_ptr<player> parked(float x, float y, float direction = 0, int HP = 6) {
    auto p = ship(x, y, direction, 0, HP);
    p->behavior = 0;
    p->change_timer = 1000000;
    p->shoot_timer = 1000000;
    return p;
}

// The player's ship alone in the arena starts a new wave in its update; an
// enemy parked here, in a far corner, keeps the arena as the test set it.
inline constexpr float far_corner = 2390;

inline std::shared_ptr<glyph> glyph_at(int x, int y) {
    glyph::create(x, y);
    return last_of(glyph_list);
}

// A bullet of `parent` that reaches (x, y) with its first step, heading right.
inline std::shared_ptr<bullet> bullet_to(float x, float y, const std::shared_ptr<player>& parent,
                                         float speed = 10) {
    bullet::create(x - speed, y, 0, speed, parent);
    return last_of(bullet_list);
}

inline void frames(int n) {
    for (int i = 0; i < n; ++i)
        shell::play_frame();
}

// The bullets in flight that `parent` fired in the frame just played: a bullet
// is made with 60 updates of life and updated once in the frame it is fired.
inline int fired_this_frame(const std::shared_ptr<player>& parent) {
    int n = 0;
    bullet_list.for_each([&](const std::shared_ptr<bullet>& b) {
        if (b->parent == parent && b->life == 59) ++n;
    });
    return n;
}

// A started game whose arena the test fills itself; the next frame is a play
// frame. The game over, should one come, is left by a key press delivered the
// moment it waits.
class arena_test : public harness::game_test {
  protected:
    void SetUp() override {
        game_test::SetUp();
        keys::set_wait_hook([] { inject::press_other(); });
        ASSERT_NO_FATAL_FAILURE(start_game());
        empty_arena();
        ASSERT_EQ(objects::live_objects(), 0u);
    }
    void TearDown() override {
        keys::set_wait_hook(nullptr);
        game_test::TearDown();
    }
    static void frame() { shell::play_frame(); }
    static void frames(int n) { arena::frames(n); }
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

} // namespace arena
