#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "platform/router.h"
#include "support/harness.h"
#include "world/state.h"

#include <gtest/gtest.h>

namespace {

using shell::frame_result;

class MainLoop : public harness::game_test {
  protected:
    frame_result step() { return shell::step(); }
    void start_a_game() {
        inject::press(key::space);
        ASSERT_EQ(step(), frame_result::go_on);
        ASSERT_EQ(game::mode, 1);
        inject::release(key::space);
    }
};

TEST_F(MainLoop, UpOrDownTogglesTheMenuOncePerPress) {
    inject::press(key::up);
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_EQ(game::selection, 1.0f);
    EXPECT_EQ(step(), frame_result::go_on); // still held: the flush forgot it
    EXPECT_EQ(game::selection, 1.0f);
    inject::release(key::up);
    inject::press(key::down);
    step();
    EXPECT_EQ(game::selection, 0.0f);
    EXPECT_EQ(game::mode, 0);
}

TEST_F(MainLoop, UpAndSpaceInOneFrameOnlyToggle) {
    inject::press(key::up);
    inject::press(key::space);
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_EQ(game::selection, 1.0f);
    EXPECT_EQ(game::mode, 0); // the Space press went with the flush
    EXPECT_EQ(step(), frame_result::go_on);
}

TEST_F(MainLoop, EscapeOrQuitOnTheTitleScreenExits) {
    // Escape is tested before the menu keys.
    inject::press(key::escape);
    inject::press(key::space);
    EXPECT_EQ(step(), frame_result::exit);
    EXPECT_EQ(game::mode, 0);

    restart(7);
    inject::press(key::down);
    step();
    inject::release(key::down);
    inject::press(key::z);
    EXPECT_EQ(step(), frame_result::exit);
}

TEST_F(MainLoop, TheFirstGameUsesTheStartUpShipsAndLaterGamesGetNewOnes) {
    const auto first_ship = player_list.front();
    const auto first_glyph = glyph_list.front();
    chunk_list.clear();
    chunk::create(10, 0, 90, 1, 100, 5, 60); // title-screen debris
    const auto debris = chunk_list.front();
    start_a_game();
    EXPECT_EQ(player_list.front(), first_ship);
    EXPECT_EQ(glyph_list.front(), first_glyph);
    EXPECT_EQ(player_list.size(), 20u);
    // The title's debris is gone; only the piece spawned later in the frame
    // that started the game comes along, one step down from the top edge.
    EXPECT_FALSE(chunk_list.contains(debris.get()));
    ASSERT_EQ(chunk_list.size(), 1u);
    EXPECT_GE(chunk_list.front()->y, 1.0f);
    EXPECT_LE(chunk_list.front()->y, 3.0f);

    inject::press(key::escape);
    step(); // the play frame that abandons the game
    EXPECT_EQ(game::mode, 0);
    EXPECT_TRUE(player_list.empty());
    EXPECT_TRUE(glyph_list.empty());
    inject::release(key::escape);

    start_a_game();
    ASSERT_EQ(player_list.size(), 20u);
    EXPECT_EQ(glyph_list.size(), 19u);
    EXPECT_NE(player_list.front(), first_ship);
    EXPECT_EQ(player_list.front()->controllable, 1);
    EXPECT_EQ(player_list.front()->x, 640.0f);
}

TEST_F(MainLoop, HoldingEscapeInPlayReturnsToTheTitleAndDoesNotExit) {
    start_a_game();
    game::points = 250;
    game::kills = 2;
    game::viewx = 300;
    game::viewy = 40;
    draw::set_origin(-300, -40);
    const auto table = game::score_table;

    inject::press(key::escape);
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(game::points, 0);
    EXPECT_EQ(game::kills, 0);
    EXPECT_EQ(game::viewx, 0.0f);
    EXPECT_EQ(game::viewy, 0.0f);
    EXPECT_EQ(draw::origin_x(), 0.0f);
    EXPECT_EQ(draw::origin_y(), 0.0f);
    EXPECT_EQ(game::score_table, table); // abandoned: not scored
    for (int i = 0; i < 30; ++i) {
        inject::repeat(key::escape); // the key stays held
        ASSERT_EQ(step(), frame_result::go_on) << "frame " << i;
    }
    EXPECT_EQ(game::mode, 0);
    inject::release(key::escape);
    inject::press(key::escape); // a new press on the title screen exits
    EXPECT_EQ(step(), frame_result::exit);
}

TEST_F(MainLoop, EscapePressedAgainRightAfterLeavingPlayExits) {
    start_a_game();
    inject::press(key::escape);
    step(); // abandons the game; its reset flushes the keyboard
    inject::release(key::escape);
    inject::press(key::escape); // pressed anew before the loop's own Escape test
    EXPECT_EQ(step(), frame_result::exit);
}

// The page's way: Escape on the title belongs to the browser (leaving full
// screen), so the game neither ends on it nor sees it; in play it abandons.
TEST_F(MainLoop, WithEscapeKeptFromTheTitleOnlyPlayAndQuitEndThings) {
    router::set_escape_on_title(false);
    struct restore {
        ~restore() { router::set_escape_on_title(true); }
    } restored;
    inject::press(key::escape); // before the first title frame's own test, then on it
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_FALSE(keys::down(key::escape));
    inject::release(key::escape);

    start_a_game();
    inject::press(key::escape);
    EXPECT_EQ(step(), frame_result::go_on); // abandoned, back on the title
    EXPECT_EQ(game::mode, 0);
    inject::release(key::escape);
    inject::press(key::escape); // pressed anew right after: still no way out
    EXPECT_EQ(step(), frame_result::go_on);
    inject::release(key::escape);

    inject::press(key::down);
    step();
    inject::release(key::down);
    inject::press(key::space); // QUIT still ends the game
    EXPECT_EQ(step(), frame_result::exit);
}

TEST_F(MainLoop, HeldSpaceCarriesIntoPlay) {
    inject::press(key::space);
    step();
    ASSERT_EQ(game::mode, 1);
    EXPECT_TRUE(keys::down(key::space)); // not flushed when the game starts
}

TEST_F(MainLoop, AKeyHeldThroughStartUpCountsFromTheFirstFrame) {
    restart(99);
    inject::press(key::down); // pressed while the game was loading
    inject::repeat(key::down);
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_EQ(game::selection, 1.0f);
    EXPECT_EQ(step(), frame_result::go_on);
    EXPECT_EQ(game::selection, 1.0f);
}

TEST_F(MainLoop, ClosingTheWindowEndsTheGameWithStatusZero) {
    start_a_game();
    inject::close_window();
    EXPECT_EQ(shell::main_loop(), 0);
    EXPECT_EQ(game::mode, 1); // nothing was reset or saved on the way out
}

} // namespace
