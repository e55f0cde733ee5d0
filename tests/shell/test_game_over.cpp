#include "dev/inject.h"
#include "draw/draw.h"
#include "draw/frame.h"
#include "objects/bullet.h"
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/particle.h"
#include "objects/player.h"
#include "platform/keys.h"
#include "shell/game_over.h"
#include "support/harness.h"
#include "world/state.h"

#include <SDL.h>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using harness::pixel;
using harness::rgb;

std::vector<std::uint8_t> read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KillRank, EachBandEarnsItsTitle) {
    const struct {
        int kills;
        const char* rank;
    } cases[] = {{0, "You Suck."},
                 {5, "You Suck."},
                 {6, "PWN'd"},
                 {10, "PWN'd"},
                 {11, "Decent"},
                 {15, "Decent"},
                 {16, "Good"},
                 {20, "Good"},
                 {21, "Excellent"},
                 {25, "Excellent"},
                 {26, "Complete Mastery"},
                 {1000, "Complete Mastery"}};
    for (const auto& c : cases)
        EXPECT_STREQ(kill_rank(c.kills), c.rank) << c.kills << " kills";
}

// What the game-over screen looked like while it waited, and what had happened
// by then.
struct seen_while_waiting {
    bool waited = false;
    std::vector<std::uint8_t> file;
    std::int32_t mode = -1;
    std::size_t ships = 0;
    std::vector<std::uint32_t> frame;
};
seen_while_waiting seen;

// Set by the timer just before it presses the key that ends the wait.
std::atomic<bool> new_press_sent{false};
SDL_Keycode leaving_key = SDLK_ESCAPE;

Uint32 press_later(Uint32, void*) {
    new_press_sent = true;
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = leaving_key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(leaving_key);
    SDL_PushEvent(&ev);
    return 0;
}

// Runs inside the wait, after its flush and before it blocks.
void on_wait() {
    seen.waited = true;
    seen.file = read_file("scores.dat");
    seen.mode = game::mode;
    seen.ships = player_list.size();
    seen.frame = frame::read_pixels();
    // The fire key is still held down: the system repeats it, which must not
    // end the wait. Only the new press a moment later does.
    inject::repeat(key::space);
    SDL_AddTimer(30, press_later, nullptr);
}

class GameOver : public harness::game_test {
  protected:
    void SetUp() override {
        harness::game_test::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        seen = {};
        new_press_sent = false;
        keys::set_wait_hook(on_wait);
    }
    void TearDown() override {
        keys::set_wait_hook(nullptr);
        harness::game_test::TearDown();
    }

    // A game in progress with the player's ship on its last hit point and an
    // enemy bullet about to strike it.
    std::shared_ptr<player> doomed_game() {
        inject::press(key::space);
        shell::step(); // the title frame that starts the game
        EXPECT_EQ(game::mode, 1);
        shell::step(); // one play frame: the player's ship has moved once
        auto human = player_list.front();
        human->HP = 1;
        human->speed = 0;
        // Another ship fired it: it starts where the player's ship is and
        // strikes it in this frame's bullet pass.
        auto shooter = player_list.at(1);
        bullet::create(human->x, human->y - 7, 90, 7, shooter);
        game::points = 1234;
        game::kills = 7;
        return human;
    }
};

TEST_F(GameOver, SavesShowsWaitsForANewPressAndReturnsToAnEmptyTitle) {
    std::weak_ptr<player> human = doomed_game();
    // Space is still held from the fight (it also started the game).
    leaving_key = SDLK_ESCAPE;
    EXPECT_EQ(shell::step(), shell::frame_result::go_on);

    ASSERT_TRUE(seen.waited) << "the game-over screen never waited for a key";
    EXPECT_TRUE(new_press_sent) << "the wait ended before a new key was pressed";

    // Saved before the screen was shown: 84 bytes, the score first.
    ASSERT_EQ(seen.file.size(), 84u);
    EXPECT_EQ(seen.file[0], 1234 & 255);
    EXPECT_EQ(seen.file[1], 1234 >> 8);
    EXPECT_EQ(seen.mode, 1);
    EXPECT_EQ(game::score_table[0], 1234);

    // The screen: green texts centred on x = 400 under a blue veil, and no
    // radar (it comes after the bullets in a frame).
    auto at = [&](int x, int y) {
        const std::uint32_t p = seen.frame[static_cast<std::size_t>(y) * 800 + x];
        return rgb{static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255),
                   static_cast<int>(p & 255)};
    };
    for (int top : {256, 320}) {
        int lo = 800, hi = -1;
        for (int y = top; y < top + 32; ++y)
            for (int x = 0; x < 800; ++x)
                if (at(x, y).g > 150 && at(x, y).r < 120) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        ASSERT_LE(lo, hi) << "no green text at y " << top;
        EXPECT_NEAR((lo + hi) / 2.0, 400.0, 3.0) << "text at y " << top;
    }
    draw::set_font(game::title_font);
    int lo = 800, hi = -1;
    for (int y = 256; y < 288; ++y)
        for (int x = 0; x < 800; ++x)
            if (at(x, y).g > 150 && at(x, y).r < 120) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    EXPECT_NEAR(hi - lo + 1, draw::text_width("Final Score: 1234"), 4);
    // The radar's dark blue square is not there: only the veil over the arena.
    EXPECT_LT(at(8, 100).b, 60);

    // Back on the title screen with an empty arena and nothing counted.
    EXPECT_EQ(game::mode, 0);
    EXPECT_TRUE(player_list.empty());
    EXPECT_TRUE(bullet_list.empty());
    EXPECT_TRUE(glyph_list.empty());
    EXPECT_TRUE(particle_list.empty());
    EXPECT_TRUE(chunk_list.empty());
    EXPECT_EQ(game::points, 0);
    EXPECT_EQ(game::kills, 0);
    EXPECT_FLOAT_EQ(game::viewx, 0);
    EXPECT_FLOAT_EQ(game::viewy, 0);
    EXPECT_FLOAT_EQ(draw::origin_x(), 0);
    EXPECT_FLOAT_EQ(draw::origin_y(), 0);
    EXPECT_TRUE(human.expired()) << "the player's ship outlived the game";

    // The Escape that left the game-over screen does not end the game on the
    // title screen, and the held Space does not start a new one.
    EXPECT_EQ(shell::step(), shell::frame_result::go_on);
    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(shell::step(), shell::frame_result::go_on);
    EXPECT_EQ(game::mode, 0);
}

TEST_F(GameOver, ClosingTheWindowWhileItWaitsEndsTheGameWithTheScoreSaved) {
    doomed_game();
    keys::set_wait_hook([] { inject::close_window(); });
    EXPECT_EQ(shell::main_loop(), 0);
    const auto file = read_file("scores.dat");
    ASSERT_EQ(file.size(), 84u);
    EXPECT_EQ(file[0], 1234 & 255);
}

TEST_F(GameOver, AnAbandonedGameLeavesTheScoreFileAlone) {
    const std::vector<std::uint8_t> before(84, 0x11);
    {
        std::ofstream out("scores.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(before.data()), 84);
    }
    inject::press(key::space);
    shell::step();
    inject::release(key::space);
    game::points = 5000;
    inject::press(key::escape);
    shell::step();
    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(read_file("scores.dat"), before);
    EXPECT_FALSE(seen.waited);
}

} // namespace
