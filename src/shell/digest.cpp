#include "shell/digest.h"

#include "common/random.h"
#include "draw/frame.h"
#include "objects/arena.h"
#include "platform/display.h"
#include "world/state.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

// Every field must be in the digest: a record that grows a field fails here
// until the field is added below. A ship and a bullet hold references, whose
// size is the machine's (the browser's is 32-bit).
constexpr bool wide_pointers = sizeof(void*) == 8;
static_assert(sizeof(player) == (wide_pointers ? 120 : 88),
              "a ship field is missing from the digest");
static_assert(sizeof(bullet) == (wide_pointers ? 40 : 28),
              "a bullet field is missing from the digest");
// A glyph's five fields are 20 bytes, padded to the alignment of its filing
// (which is no state, and holds a pointer).
static_assert(sizeof(glyph) == (wide_pointers ? 24 : 20) + sizeof(glyph_filing),
              "a glyph field is missing from the digest");
static_assert(sizeof(particle) == 24, "a particle field is missing from the digest");
static_assert(sizeof(chunk) == 28, "a chunk field is missing from the digest");

namespace shell {
namespace {

// FNV-1a, 64 bits: its starting value and its prime.
constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

// FNV-1a over the bytes of each value: floats by their bit patterns, so that
// the smallest difference in a position shows.
class hasher {
  public:
    template <class T> void add(T v) {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char b : bytes) {
            h_ ^= b;
            h_ *= fnv_prime;
        }
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = fnv_offset;
};

// Where each object of a list stands in it, for the references to it.
template <class T> std::unordered_map<const T*, std::int64_t> positions(const object_list<T>& l) {
    std::unordered_map<const T*, std::int64_t> at;
    std::int64_t i = 0;
    l.for_each([&](const std::shared_ptr<T>& p) { at[p.get()] = i++; });
    return at;
}

void add_fields(hasher& h, const glyph& g) {
    h.add(g.x);
    h.add(g.y);
    h.add(g.rotation);
    h.add(g.rotation_timer);
    h.add(g.add_angle);
}

// A ship's own fields, without its references.
void add_fields(hasher& h, const player& p) {
    h.add(p.x);
    h.add(p.y);
    h.add(p.direction);
    h.add(p.HP);
    h.add(p.controllable);
    h.add(p.speed);
    h.add(p.score);
    h.add(p.hue);
    h.add(p.invincable);
    h.add(p.missle_count);
    h.add(p.my_glyphs);
    h.add(p.behavior_timer);
    h.add(p.add_angle);
    h.add(p.change_timer);
    h.add(p.behavior);
    h.add(p.shoot_timer);
}

// A reference: none, the position of an object still in its list, or an object
// that has left its list and is known only by its last field values (it refers
// to nothing any more: a ship lets go of its targets when it leaves).
template <class T>
void add_reference(hasher& h, const std::shared_ptr<T>& ref,
                   const std::unordered_map<const T*, std::int64_t>& at) {
    if (!ref) {
        h.add(std::int64_t{-1});
        return;
    }
    if (auto it = at.find(ref.get()); it != at.end()) {
        h.add(it->second);
        return;
    }
    h.add(std::int64_t{-2});
    add_fields(h, *ref);
    if constexpr (std::is_same_v<T, player>) {
        h.add(static_cast<std::uint8_t>(ref->enemy != nullptr));
        h.add(static_cast<std::uint8_t>(ref->glyph_target != nullptr));
    }
}

} // namespace

std::uint64_t game_digest() {
    hasher h;
    const auto ship_at = positions(player_list);
    const auto glyph_at = positions(glyph_list);

    h.add(static_cast<std::uint64_t>(player_list.size())); // the same width on every machine
    player_list.for_each([&](const std::shared_ptr<player>& p) {
        add_fields(h, *p);
        add_reference(h, p->enemy, ship_at);
        add_reference(h, p->glyph_target, glyph_at);
    });
    h.add(static_cast<std::uint64_t>(bullet_list.size())); // the same width on every machine
    bullet_list.for_each([&](const std::shared_ptr<bullet>& b) {
        h.add(b->x);
        h.add(b->y);
        h.add(b->speed);
        h.add(b->direction);
        h.add(b->life);
        add_reference(h, b->parent, ship_at);
    });
    h.add(static_cast<std::uint64_t>(glyph_list.size())); // the same width on every machine
    glyph_list.for_each([&](const std::shared_ptr<glyph>& g) { add_fields(h, *g); });
    h.add(static_cast<std::uint64_t>(particle_list.size())); // the same width on every machine
    particle_list.for_each([&](const std::shared_ptr<particle>& p) {
        h.add(p->x);
        h.add(p->y);
        h.add(p->x2);
        h.add(p->y2);
        h.add(p->hue);
        h.add(p->life);
    });
    h.add(static_cast<std::uint64_t>(chunk_list.size())); // the same width on every machine
    chunk_list.for_each([&](const std::shared_ptr<chunk>& c) {
        h.add(c->x);
        h.add(c->y);
        h.add(c->direction);
        h.add(c->speed);
        h.add(c->hue);
        h.add(c->radius);
        h.add(c->life);
    });

    h.add(game::mode);
    h.add(game::viewx);
    h.add(game::viewy);
    h.add(game::points);
    h.add(game::kills);
    for (std::int32_t s : game::score_table)
        h.add(s);
    h.add(game::turn_angle);
    h.add(game::selection);
    h.add(rng::state());
    return h.value();
}

std::uint64_t picture_digest() {
    return picture_digest(frame::read_pixels());
}

std::uint64_t picture_digest(std::span<const std::uint32_t> pixels) {
    std::uint64_t h = fnv_offset;
    for (const std::uint32_t px : pixels) {
        h ^= px & 0xffffffu; // the colour: what any screen or canvas shows of it
        h *= fnv_prime;
    }
    return h;
}

} // namespace shell
