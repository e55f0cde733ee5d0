#include "ships/player.h"

#include "objects/glyph.h"
#include "platform/system.h"

object_list<player> player_list;

void player::create(float x, float y, float direction, int HP, int controllable) {
    auto p = objects::make<player>();
    // Enemies keep this hue for life; the player's ship takes its own colour
    // in every update.
    p->hue = 180.0f + static_cast<float>(rng::range(1, 60));
    p->x = x;
    p->y = y;
    p->direction = direction;
    p->HP = HP;
    p->controllable = controllable;
    p->speed = 5.0f;
    player_list.append(std::move(p));
}
