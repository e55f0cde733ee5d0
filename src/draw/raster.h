#pragma once
// The game's own rasterizer: every primitive the drawing layer uses, drawn
// into an 800 x 600 XRGB8888 frame in memory. Its pixels are the very ones
// SDL 2.26.5's software renderer draws for the same calls at that size (the
// tests replay every call to SDL and compare), so the picture is the same on
// every machine whatever shows it. Plain C++ with SIMD where it pays; no SDL.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace raster {

constexpr int width = 800;
constexpr int height = 600;

struct rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const rgba&) const = default;
};
struct fpoint {
    float x = 0, y = 0;
};
struct vertex {
    fpoint at;
    rgba color;
};
struct rect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct frect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A picture to copy from: ARGB8888 pixels row after row, `w` to a row. Its
// alpha is the coverage, 0 never drawn.
struct picture {
    const std::uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    // Where known (null: not), each row's lit columns as lit_columns gives
    // them: a copy of the whole picture need look nowhere else, as a pixel
    // of alpha 0 changes nothing whatever the tint.
    const std::int32_t* lit = nullptr;
    // Where known (null: not), for a picture whose pixels are all white with
    // the coverage as alpha (0 where there is none: a font's atlas), the
    // coverage of the part that is copied, a byte a pixel, the part's width
    // to a row. Read in place of the pixels by a tinted copy of that very part,
    // unturned: a quarter of the memory.
    const std::uint8_t* coverage = nullptr;
};

// For each row of a w x h picture (w to a row), the first column whose alpha
// is not 0 and one past the last (the two equal for a row with none), two
// numbers a row.
std::vector<std::int32_t> lit_columns(const std::uint32_t* pixels, int w, int h);

// What the drawing layer draws with: the rasterizer, or (in the tests and the
// benchmark) SDL's own renderer fed the very same calls.
class target {
  public:
    virtual ~target() = default;
    // The whole frame in one colour.
    virtual void clear(rgba c) = 0;
    // One pixel per point, each at the pixel that holds it (coordinates cut
    // toward zero), blended with `c` (straight at alpha 255).
    virtual void points(std::span<const fpoint> p, rgba c) = 0;
    // Triangles of `v` taken three indices at a time, each of one colour;
    // blended, or written straight when `blend` is false (only ever at alpha
    // 255). Pairs of triangles that make an axis-aligned box of one colour are
    // filled as a box, the way SDL's software renderer fills them.
    virtual void geometry(std::span<const vertex> v, std::span<const int> indices, bool blend) = 0;
    // The part `src` of `pic` to `dst` (of the same size), blended by its
    // alpha, tinted by `mod` (colour and alpha, 255 none), turned by `angle`
    // degrees clockwise about `centre` (relative to dst's corner).
    virtual void copy(const picture& pic, const rect& src, const frect& dst, double angle,
                      fpoint centre, rgba mod) = 0;
};

// Where drawing nobody sees goes: nowhere. The drawing calls still run, and
// with them the drawing state the next frame inherits; only the pixels are
// not worked out.
class nowhere final : public target {
  public:
    void clear(rgba) override {}
    void points(std::span<const fpoint>, rgba) override {}
    void geometry(std::span<const vertex>, std::span<const int>, bool) override {}
    void copy(const picture&, const rect&, const frect&, double, fpoint, rgba) override {}
};

// The instruction sets the blending loops can use; all give the same bytes.
enum class simd { scalar, sse2, avx2 };
// The best one this machine has.
simd best_simd();
// Chooses the loops (tests compare them; the game keeps the best).
void use_simd(simd s);
simd simd_in_use();

// The frame in memory and the rasterizer drawing into it.
class canvas final : public target {
  public:
    canvas();
    // Black, drawn into `memory` from the start (as after draw_into(memory)),
    // with no memory of its own made and given back on the way.
    explicit canvas(std::uint32_t* memory);
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;
    // 0x00RRGGBB (the top byte is not part of the picture), row after row.
    // Pixels that may be written through this are no longer known to hold
    // the last clear's colour (see drawn_).
    std::uint32_t* pixels() {
        settle();
        clear_known_ = false;
        forget_held();
        return px_;
    }
    const std::uint32_t* pixels() const {
        settle();
        return px_;
    }
    // A clear writes its colour only where something is drawn, or where the
    // pixels are asked for (pixels()); memory read otherwise (the window's
    // surface, shown by SDL) is made whole by this first.
    void settle() const;
    // Draws from now on into `memory` (width x height pixels, row after row,
    // owned elsewhere: the window's own surface), the picture so far copied
    // there and the canvas's own memory given back. Null: back into memory of
    // its own, the picture copied back. No copy when nothing changes.
    void draw_into(std::uint32_t* memory);
    // True while it draws into memory it does not own.
    bool drawing_elsewhere() const { return own_.empty(); }

    void clear(rgba c) override;
    void points(std::span<const fpoint> p, rgba c) override;
    void geometry(std::span<const vertex> v, std::span<const int> indices, bool blend) override;
    void copy(const picture& pic, const rect& src, const frect& dst, double angle, fpoint centre,
              rgba mod) override;

    // The axis-aligned box from (x, y), w x h pixels, blended with `c`.
    void fill_box(int x, int y, int w, int h, rgba c);
    // One triangle of one colour, corners as SDL takes them.
    void triangle(const fpoint& a, const fpoint& b, const fpoint& c, rgba color, bool blend);

  private:
    // `lit`: the source's lit columns (see picture), row 0 at `src`; or null.
    // `coverage`: the source's coverage (see picture), `sw` to a row; or null.
    void blit(const std::uint32_t* src, int src_pitch, int sw, int sh, int dx, int dy, rgba mod,
              const std::int32_t* lit = nullptr, const std::uint8_t* coverage = nullptr);
    std::vector<std::uint32_t> own_; // empty while drawing elsewhere
    std::uint32_t* px_;
    // Since the last clear, while clear_known_: the colour it left, and for
    // each row the blocks of 16 pixels drawn on since, a bit each (marked by
    // every primitive's rows and spans). A blended box over blocks nobody drew
    // on needs no reading of them: they all hold that colour, and all turn
    // into one same colour (the title's veil over the empty screen). A block
    // is 64 bytes, one line of memory where the frame is aligned (the window's
    // surface is): what a small thing drawn costs beyond its own pixels is the
    // rest of the lines it touches, written with the clear's colour.
    static constexpr int block = 16;
    using blocks = std::uint64_t;
    static_assert(width <= 64 * block);
    // The clear's colour is written into a block only as it is first drawn
    // on (or settled): until then the block is the clear's colour without
    // holding it, and a box over it writes what it makes of that colour,
    // once, instead of the clear's colour and then the blend.
    bool clear_known_ = false;
    mutable bool unsettled_ = false; // some block not drawn on holds nothing yet
    // The colour the blocks nothing drew on stand for: the clear's, or what a
    // blended box over the whole frame made of it.
    std::uint32_t cleared_ = 0;
    mutable std::array<blocks, height> drawn_{};
    // Calls f(x0, x1) for each run of neighbouring blocks of `b`, the
    // pixels x0 to x1 - 1.
    template <class F> static void for_each_run(blocks b, F&& f);
    // The blocks that pixels x0 to x1 - 1 of a row (within the frame) lie in;
    // divided unsigned, which is a shift even where the compiler judges the
    // code cold and would otherwise divide.
    static constexpr blocks blocks_of(int x0, int x1) {
        const unsigned first = static_cast<unsigned>(x0) / block,
                       last = static_cast<unsigned>(x1 - 1) / block;
        return ((blocks{2} << last) - 1u) & ~((blocks{1} << first) - 1u);
    }
    // For each row, the blocks that hold the clear's colour in memory and
    // that nothing drew on since they were given it: the picture of an
    // earlier frame is no longer there to wipe. Memory changed by anything
    // but this canvas's own drawing (written through pixels(), or moved) is
    // no longer known.
    mutable std::array<blocks, height> held_{};
    mutable std::uint32_t held_colour_ = 0; // the colour the blocks of held_ hold
    void forget_held() const { held_.fill(0); }
    // Writes the clear's colour into the blocks `which` of `row`, drawn on
    // from now on (those that hold it already are left as they are).
    void give_clear_colour(int row, blocks which) const;
    // Writes the clear's colour into the blocks `which` of `row`.
    void write_clear_colour(int row, blocks which) const;
    // The blocks `m` of `row` are about to be drawn on.
    void mark_drawn_blocks(int row, blocks m) {
        if (m & ~drawn_[static_cast<std::size_t>(row)]) give_clear_colour(row, m);
    }
    // Pixels x0 to x1 - 1 of `row` (within the frame) are about to be drawn on.
    void mark_drawn(int row, int x0, int x1) { mark_drawn_blocks(row, blocks_of(x0, x1)); }
    // Pictures turned lately, with everything they were turned from: a ship
    // flying straight is drawn at the same angle frame after frame. A turned
    // picture is used again only for the very same source pixels (compared
    // whole, not hashed), size, angle and centre.
    struct turned {
        const std::uint32_t* from = nullptr; // where the source pixels were read
        int pitch = 0, w = 0, h = 0;         // of the source part
        std::uint64_t angle = 0;             // the bits of the angle
        std::uint64_t centre = 0;            // the bits of the centre's x and y
        std::vector<std::uint32_t> source;   // the source part, w x h, as it was
        rect box;                            // relative to the unturned picture's corner
        std::vector<std::uint32_t> pixels;
        std::vector<std::int32_t> lit; // the turned picture's lit columns
    };
    std::vector<turned> turned_;
    std::size_t next_turned_ = 0;

#if defined(__EMSCRIPTEN__)
  public:
    // For the page, which converts for its canvas only what may have changed
    // since it last did: each row's blocks (block_pixels wide) that hold
    // held_colour() in memory and that nothing drew on since (see held_).
    static constexpr int block_pixels = block;
    using block_set = blocks; // a bit a block, the first block the lowest bit
    block_set held_blocks(int row) const {
        return held_[static_cast<std::size_t>(row)];
    }
    std::uint32_t held_colour() const {
        return held_colour_;
    }
#endif
};

} // namespace raster
