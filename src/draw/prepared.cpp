/*
 * Turns decoded pictures and rasterised fonts into a flat run of 32-bit words and back. Each
 * encoder appends a tag, the sizes and the pixels to a byte vector; each decoder pulls the same
 * fields in the same order through one reader. No field carries a name or an offset, so a change
 * to what one side writes must be matched on the other. The reader's failure flag stays set, which
 * lets the decoders check it after a group of reads.
 */
#include "draw/prepared.h"

#include "draw/internal.h"

namespace prepared {
namespace {

constexpr std::uint32_t image_tag = 0x474d4956; // "VIMG"
constexpr std::uint32_t font_tag = 0x544e4656;  // "VFNT"

void put(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Low word first, then high, so a long of 32 or 64 bits gives the same layout: -1 becomes two
// words of 0xffffffff.
void put_int(std::vector<std::uint8_t>& out, std::int64_t v) {
    put(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    put(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
}
void put_pixels(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& px) {
    for (const std::uint32_t p : px)
        put(out, p);
}

// Reads words off the front of the bytes; once anything is missing every read
// fails and the whole decode with it.
class reader {
  public:
    explicit reader(std::span<const unsigned char> b) : b_(b) {}
    bool ok() const { return ok_; }
    std::uint32_t word() {
        // The position moves only after this test passes, so it never exceeds the size and the
        // subtraction cannot wrap. With 10 bytes, two words are read and the third fails on the 2
        // left.
        if (b_.size() - at_ < 4 || !ok_) {
            ok_ = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(b_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
        at_ += 4;
        return v;
    }
    std::int64_t whole() {
        // Two statements fix the order of the reads; within one expression the compiler could make
        // either call first.
        const std::uint64_t lo = word();
        const std::uint64_t hi = word();
        return static_cast<std::int64_t>(lo | hi << 32);
    }
    int small() { // a count or a size: refused past what any picture of the game needs
        const std::uint32_t v = word();
        if (v > 1u << 16) ok_ = false;
        return ok_ ? static_cast<int>(v) : 0;
    }
    int signed_small() { return static_cast<int>(static_cast<std::int32_t>(word())); }
    bool pixels(std::vector<std::uint32_t>& px, int w, int h) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        // Checked before the resize, so a false size in the header fails here instead of
        // allocating memory for pixels the bytes do not hold.
        if (!ok_ || (b_.size() - at_) / 4 < n) return ok_ = false;
        px.resize(n);
        for (std::uint32_t& p : px)
            p = word();
        return ok_;
    }

  private:
    std::span<const unsigned char> b_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

std::vector<std::uint8_t> encode_image(const image& img) {
    std::vector<std::uint8_t> out;
    if (!img.data) return out;
    put(out, image_tag);
    put(out, static_cast<std::uint32_t>(img.width));
    put(out, static_cast<std::uint32_t>(img.height));
    // No pixel count is written: the decoder takes width times height. The lit columns are left
    // out too, as decoding finds them again.
    put_pixels(out, img.data->pixels);
    return out;
}

std::vector<std::uint8_t> encode_font(std::span<const font> sizes) {
    std::vector<std::uint8_t> out;
    put(out, font_tag);
    put(out, static_cast<std::uint32_t>(sizes.size()));
    for (const font& f : sizes) {
        const font_data& d = *f.data;
        put(out, static_cast<std::uint32_t>(f.size));
        put(out, static_cast<std::uint32_t>(d.ascender));
        put(out, static_cast<std::uint32_t>(d.atlas_w));
        put(out, static_cast<std::uint32_t>(d.atlas_h));
        put_pixels(out, d.atlas_pixels);
        // Coverage is not written, so a decoded font has none and its text is drawn from the
        // atlas.
        for (const glyph_box& g : d.glyphs) {
            for (const int v : {g.src.x, g.src.y, g.src.w, g.src.h, g.left, g.top})
                put(out, static_cast<std::uint32_t>(v));
            put_int(out, g.advance);
            put(out, g.present ? 1u : 0u);
        }
    }
    return out;
}

image decode_image(std::span<const unsigned char> bytes) {
    reader r(bytes);
    if (r.word() != image_tag) return {};
    const int w = r.small(), h = r.small();
    std::vector<std::uint32_t> px;
    if (!r.pixels(px, w, h) || w <= 0 || h <= 0) return {};
    return image{image_data::of(std::move(px), w, h), w, h};
}

font decode_font(std::span<const unsigned char> bytes, int pixel_size) {
    reader r(bytes);
    if (r.word() != font_tag) return {};
    const int count = r.small();
    // Faces lie end to end without an index, so those before the wanted size are decoded in full
    // just to get past them.
    for (int i = 0; i < count && r.ok(); ++i) {
        const int size = r.small();
        auto data = std::make_shared<font_data>();
        data->ascender = r.signed_small();
        data->atlas_w = r.small();
        data->atlas_h = r.small();
        if (!r.pixels(data->atlas_pixels, data->atlas_w, data->atlas_h)) return {};
        for (glyph_box& g : data->glyphs) {
            g.src.x = r.signed_small();
            g.src.y = r.signed_small();
            g.src.w = r.signed_small();
            g.src.h = r.signed_small();
            g.left = r.signed_small();
            g.top = r.signed_small();
            g.advance = static_cast<long>(r.whole());
            g.present = r.word() != 0;
            // Every glyph lies within the atlas the text is drawn from.
            if (g.src.x < 0 || g.src.y < 0 || g.src.w < 0 || g.src.h < 0 ||
                g.src.x + g.src.w > data->atlas_w || g.src.y + g.src.h > data->atlas_h)
                return {};
        }
        // Failed reads give zeros, which pass the atlas check above, so a glyph table cut short is
        // caught only here.
        if (r.ok() && size == pixel_size) return font{data, pixel_size};
    }
    return {};
}

} // namespace prepared
