#include "dev/autopilot.h"

#include "common/geometry.h"
#include "dev/inject.h"
#include "objects/player.h"
#include "world/state.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace dev {
namespace {

autopilot* at_the_keys = nullptr; // the one the game-over screen asks

constexpr key all_keys[] = {key::escape, key::space, key::z,   key::left,
                            key::right,  key::up,    key::down};

// The turn from heading `from` to heading `to`, in (-180, 180].
float turn_between(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

} // namespace

std::uint64_t autopilot::generator::next() {
    // splitmix64: tiny, and a different sequence from the game's own generator.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

autopilot::autopilot(std::uint64_t seed) : rng_{seed} {
    at_the_keys = this;
    keys::set_wait_hook(&autopilot::on_game_over);
}

autopilot::~autopilot() {
    let_go();
    if (at_the_keys == this) {
        at_the_keys = nullptr;
        keys::set_wait_hook(nullptr);
    }
}

int autopilot::between(int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(rng_.next() % span);
}

void autopilot::hold(key k, bool down) {
    bool& h = held_[static_cast<int>(k)];
    if (h == down) return;
    h = down;
    down ? inject::press(k) : inject::release(k);
}

void autopilot::let_go() {
    for (key k : all_keys)
        hold(k, false);
}

void autopilot::before_step() {
    if (game::mode != last_mode_) {
        last_mode_ = game::mode;
        game::mode == game::mode_title ? enter_title() : enter_play();
    }
    game::mode == game::mode_title ? title_step() : play_step();
}

void autopilot::enter_title() {
    // Back from a game: hands off the keyboard, then a look at the scores.
    let_go();
    stay_ = one_in(7) ? between(40 * 60, 150 * 60) : between(20, 240);
    fiddle_at_ = one_in(5) ? between(0, stay_) : -1;
}

void autopilot::enter_play() {
    ++games_;
    played_ = 0;
    turn_until_ = 0;
    abandon_at_ = one_in(10) ? between(5 * 60, 90 * 60) : -1;
    think_in_ = 0;
    idle_ = 0;
    throttle_until_ = 0;
    fire_ = one_in(2) ? key::space : key::z;
}

void autopilot::title_step() {
    // QUIT highlighted: Up or Down goes back to START, one press per toggle
    // (the menu flushes the keyboard after each).
    if (game::selection != 0) {
        const bool pressing = held_[static_cast<int>(key::up)];
        let_go();
        if (!pressing) hold(key::up, true);
        return;
    }
    let_go();
    --stay_;
    if (stay_ == fiddle_at_) {
        hold(key::down, true); // a look at QUIT, and back
        return;
    }
    if (stay_ <= 0) hold(one_in(4) ? key::z : key::space, true);
}

void autopilot::play_step() {
    ++played_;
    if (played_ == abandon_at_) {
        ++abandoned_;
        let_go();
        hold(key::escape, true);
        return;
    }
    if (played_ >= throttle_until_) {
        hold(key::up, false);
        hold(key::down, false);
    }
    if (played_ >= turn_until_) {
        hold(key::left, false);
        hold(key::right, false);
    }
    if (idle_ > 0) {
        --idle_;
        return;
    }
    if (--think_in_ > 0) return;
    think_in_ = between(2, 8); // a player's reaction time, in frames
    think();
}

void autopilot::think() {
    if (one_in(150)) { // looks away
        let_go();
        idle_ = between(20, 120);
        return;
    }
    const std::shared_ptr<player> me = player_list.front();
    if (!me || me->controllable != 1) return;
    std::shared_ptr<player> nearest;
    int best = std::numeric_limits<int>::max();
    player_list.for_each([&](const std::shared_ptr<player>& s) {
        if (s == me) return;
        const int d = point_distance(me->x, me->y, s->x, s->y);
        if (d < best) {
            best = d;
            nearest = s;
        }
    });
    if (!nearest) {
        let_go();
        return;
    }
    const float turn =
        turn_between(me->direction, point_direction(me->x, me->y, nearest->x, nearest->y));
    // Turns by eye: holds the key for about the frames the turn takes at 3
    // degrees a frame, sometimes a little off.
    const int turn_frames = static_cast<int>(std::fabs(turn) / 3) + between(-2, 2);
    hold(key::right, turn > 4 && turn_frames > 0);
    hold(key::left, turn < -4 && turn_frames > 0);
    turn_until_ = played_ + turn_frames;
    if (std::fabs(turn) < 15 && best < 600)
        hold(fire_, true);
    else if (one_in(3))
        hold(fire_, false);
    if (played_ >= throttle_until_ && one_in(8)) {
        hold(best > 400 ? key::up : key::down, true);
        throttle_until_ = played_ + between(5, 40);
    }
}

void autopilot::game_over_press() {
    // Still holding the fire key as the ship goes: the system repeats it, which
    // is no press. Then the hands come off and one key goes down.
    if (held_[static_cast<int>(fire_)]) inject::repeat(fire_);
    let_go();
    switch (between(0, 7)) {
    case 0:
        inject::press_other();
        inject::release_other();
        break;
    case 1:
        hold(key::escape, true);
        break;
    case 2:
        hold(key::z, true);
        break;
    case 3:
        hold(key::left, true);
        break;
    default:
        hold(key::space, true);
        break;
    }
}

void autopilot::on_game_over() {
    if (at_the_keys) at_the_keys->game_over_press();
}

} // namespace dev
