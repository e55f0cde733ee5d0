#pragma once
// A game in play with an arena the test sets up itself: the ships, glyphs and
// bullets it places, and nothing else moving unless the test lets it.
#include "platform/keys.h"
#include "support/harness.h"
#include "world/arena.h"
#include "world/state.h"

#include <cstddef>
#include <memory>

namespace fight {

// Every object list emptied, as between games, but the game stays in play.
inline void empty_arena() {
    game::clear_arena();
}

template <class T> std::shared_ptr<T> last_of(const object_list<T>& list) {
    return list.empty() ? nullptr : list.at(list.size() - 1);
}

// A ship made the way the game makes one, returned for the test to watch.
inline std::shared_ptr<player> ship(float x, float y, float direction, int controllable,
                                    int HP = 6) {
    player::create(x, y, direction, HP, controllable);
    return last_of(player_list);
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

// A started game whose arena the test fills itself. The game over, should one
// come, is left by a key press delivered the moment it waits.
class arena_test : public harness::game_test {
  protected:
    void SetUp() override {
        game_test::SetUp();
        keys::set_wait_hook([] { inject::press_other(); });
        inject::press(key::space);
        ASSERT_EQ(shell::step(), shell::frame_result::go_on);
        inject::release(key::space);
        ASSERT_EQ(game::mode, 1);
        empty_arena();
        ASSERT_EQ(objects::live_objects(), 0u);
    }
    void TearDown() override {
        keys::set_wait_hook(nullptr);
        game_test::TearDown();
    }
};

} // namespace fight
