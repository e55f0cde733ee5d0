#pragma once
// The game-over screen, which the player's ship brings about as it is shot down.
#include <cstdint>

struct player;

// Enters and saves the score, shows the final score and kill rank over the
// frozen arena, waits for a new key press, and returns to the title screen with
// the arena emptied.
void game_over(player& ship);

// The rank the kill count of a game earns.
const char* kill_rank(std::int32_t kills);
