#pragma once
// The game-over screen: game_over() itself is declared in world/game_over.h,
// where the ship that ends the game can see it.
#include "world/game_over.h"

#include <cstdint>

// The rank the kill count of a game earns.
const char* kill_rank(std::int32_t kills);
