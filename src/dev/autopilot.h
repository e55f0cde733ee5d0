#pragma once
// A stand-in player for unattended runs: the soak and the recorded test games.
// It reads the game state the way a player reads the screen and answers with
// real key events, as a keyboard would send them: on the title screen it waits
// a little (now and then a long while) and starts a game; in play it turns
// towards the nearest ship, fires when that ship is roughly ahead, changes
// speed, sometimes looks away and does nothing, and now and then abandons the
// game with Escape; on the game-over screen it presses some key. Its choices
// come from a generator of its own, so the game's random numbers are exactly
// those a human player's game would draw.
#include "platform/keys.h"

#include <cstdint>

namespace dev {

class autopilot {
  public:
    explicit autopilot(std::uint64_t seed);
    // Lets go of every key it holds and of the game-over screen.
    ~autopilot();
    autopilot(const autopilot&) = delete;
    autopilot& operator=(const autopilot&) = delete;

    // Looks at the game as it stands and presses or releases keys for the next
    // turn of the main loop (shell::step).
    void before_step();

    // Games it has started, and abandoned with Escape, so far.
    int games() const { return games_; }
    int abandoned() const { return abandoned_; }

  private:
    struct generator {
        std::uint64_t state;
        std::uint64_t next();
    };

    int between(int lo, int hi); // uniform, inclusive
    bool one_in(int n) { return between(1, n) == 1; }
    void hold(key k, bool down);
    void let_go();
    void enter_title();
    void enter_play();
    void title_step();
    void play_step();
    void think();
    void game_over_press();
    static void on_game_over();

    generator rng_;
    bool held_[7] = {};
    int last_mode_ = -1;
    int games_ = 0;
    int abandoned_ = 0;

    // Title screen.
    int stay_ = 0;       // frames before starting a game
    int fiddle_at_ = -1; // frame of the stay at which to look at QUIT, or -1

    // Play.
    int played_ = 0; // frames of this game
    int abandon_at_ = -1;
    int think_in_ = 0; // frames until the next look at the arena
    int idle_ = 0;     // frames of looking away left
    int throttle_until_ = 0;
    int turn_until_ = 0;
    key fire_ = key::space;
};

} // namespace dev
