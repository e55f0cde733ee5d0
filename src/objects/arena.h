#pragma once
// Everything in the arena: the five kinds of object, each with its list.
#include "objects/bullet.h"
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/particle.h"
#include "objects/player.h"

namespace game {

// Empties the five lists, ships first: start-up, a game's reset and leaving the
// game all begin from an empty arena.
void clear_arena();

} // namespace game
