#pragma once
// Everything in the arena: the five kinds of object, each with its list.
#include "world/bullet.h"
#include "world/chunk.h"
#include "world/glyph.h"
#include "world/particle.h"
#include "world/player.h"

namespace game {

// Empties the five lists, ships first: start-up, a game's reset and leaving the
// game all begin from an empty arena.
void clear_arena();

} // namespace game
