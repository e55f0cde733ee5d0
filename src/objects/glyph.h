#pragma once
// A collectible glyph: a small green pentagon spinning on the spot.
#include "world/object_list.h"

#include <cstdint>
#include <memory>
#include <vector>

// Where a glyph is filed in the grid that finds glyphs by position: bookkeeping
// beside the glyph's own fields, never part of the game's state.
struct glyph_filing {
    std::int32_t cell = -1;
    float x = 0, y = 0;
    // Where glyph_list holds the glyph (see objects::notes_entry): a glyph is
    // collected from anywhere in a list of thousands.
    mutable const void* entry = nullptr;

    glyph_filing() = default;
    // A copy of a glyph (a kept game) lies in no cell until it is filed itself,
    // and a glyph given another's fields stays in the cell it is filed in.
    glyph_filing(const glyph_filing&) {}
    glyph_filing& operator=(const glyph_filing&) { return *this; }
};

struct glyph {
    // Thousands of them, walked every frame (see objects::side_by_side).
    static constexpr bool side_by_side = true;

    float x = 0;
    float y = 0;
    float rotation = 0;
    std::int32_t rotation_timer = 0;
    std::int32_t add_angle = 1;

    // Makes a glyph at the position, kept inside the arena, and appends it to glyph_list.
    static void create(int x, int y);
    // Appends a glyph copied from a kept game to glyph_list, filed where it
    // lies, as a new one is.
    static void put_back(std::shared_ptr<glyph> g);
    // Spins and draws the glyph.
    void update();
    // Collected: out of glyph_list.
    void destroy();
    // Called by glyph_list as the glyph leaves it.
    void left_list();
    // glyph_list's note of its entry.
    const void*& list_entry() const { return filed_.entry; }

    // The glyphs of glyph_list that lie within `reach` of (x, y) on either
    // axis, and perhaps a few more: the caller measures. Far cheaper than a
    // walk over the whole list once glyphs pile up uncollected. Glyphs stay
    // where they were made; one moved by hand is found at its new place from
    // its next update on.
    static void near(float x, float y, float reach, std::vector<glyph*>& out);

  private:
    glyph_filing filed_;
    void file();
    void unfile();
};

extern object_list<glyph> glyph_list;
