/*
 * Defines the five global object lists that the arena's code shares, and empties them one after
 * another.
 */
#include "objects/arena.h"

object_list<player> player_list;
object_list<particle> particle_list;
object_list<bullet> bullet_list;
object_list<glyph> glyph_list;
object_list<chunk> chunk_list;

namespace game {

void clear_arena() {
    player_list.clear();
    particle_list.clear();
    bullet_list.clear();
    glyph_list.clear();
    chunk_list.clear();
}

} // namespace game
