#include "shell/game_over.h"

#include "draw/draw.h"
#include "draw/hsv.h"
#include "objects/player.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "shell/scores.h"
#include "shell/shell.h"
#include "shell/title.h"
#include "world/state.h"

#include <cstdio>

const char* kill_rank(std::int32_t kills) {
    const char* rank = "";
    if (kills > -1) rank = "You Suck.";
    if (kills > 5) rank = "PWN'd";
    if (kills > 10) rank = "Decent";
    if (kills > 15) rank = "Good";
    if (kills > 20) rank = "Excellent";
    if (kills > 25) rank = "Complete Mastery";
    return rank;
}

void game_over(player& ship) {
    // The score is safe on disk before anything is shown.
    record_score(game::points);
    keys::flush();

    // Over the frame as it stood at the fatal hit, in screen coordinates.
    draw::set_origin(0, 0);
    shell::draw_veil_and_frame();

    setHSV(green_hue, 0.8f, 250);
    draw::set_alpha(0.8f);
    draw::set_font(game::title_font);
    const char* rank = kill_rank(game::kills);
    char text[64];
    std::snprintf(text, sizeof text, "Final Score: %d", static_cast<int>(game::points));
    drawtextcentered(400, 256, text);
    std::snprintf(text, sizeof text, "Kill Rank: %s", rank);
    drawtextcentered(400, 320, text);
    display::present();

    // A fire key still held from the fight does not count: only a new press.
    keys::wait_for_key();
    game::mode = game::mode_title;
    shell::game_reset();
    player_list.remove(&ship); // already emptied by the reset
}
