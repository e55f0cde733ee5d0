// The browser build loads its pictures and fonts from prepared bytes: they
// must give exactly what the desktop's decoders give.
#include "draw/internal.h"
#include "draw/prepared.h"
#include "platform/assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Embedded pictures and fonts are decoded by the ordinary loaders, encoded into prepared bytes,
// decoded again and compared field by field with what the loaders gave. Bytes that are cut short,
// of the wrong kind or inconsistent must instead decode to an object whose data is empty. Each
// asset is opened through this helper, which registers the embedded assets before every open, so
// no test depends on another having run first.
std::span<const unsigned char> asset(const std::string& name) {
    asset_store::register_embedded();
    return asset_store::open("incbin::" + name);
}

TEST(Prepared, PicturesComeBackPixelForPixel) {
    for (const char* name : {"arrow.png", "grid_point.png", "ship_image.png"}) {
        SCOPED_TRACE(name);
        const image decoded = load_image(asset(name));
        // Stops the test here on a failed load, since the pixels are dereferenced below.
        ASSERT_TRUE(decoded.data);
        const std::vector<std::uint8_t> bytes = prepared::encode_image(decoded);
        const image back = prepared::decode_image(bytes);
        ASSERT_TRUE(back.data);
        EXPECT_EQ(back.width, decoded.width);
        EXPECT_EQ(back.height, decoded.height);
        EXPECT_EQ(back.data->pixels, decoded.data->pixels);
    }
}

TEST(Prepared, FontsComeBackGlyphForGlyphAtEachSize) {
    const font sizes[] = {load_font(asset("arial.ttf"), 14), load_font(asset("arial.ttf"), 32)};
    ASSERT_TRUE(sizes[0].data && sizes[1].data);
    // Both sizes go into one block of bytes; decode_font picks one out by the size it is asked
    // for.
    const std::vector<std::uint8_t> bytes = prepared::encode_font(sizes);
    for (const font& f : sizes) {
        SCOPED_TRACE(f.size);
        const font back = prepared::decode_font(bytes, f.size);
        ASSERT_TRUE(back.data);
        EXPECT_EQ(back.size, f.size);
        EXPECT_EQ(back.data->ascender, f.data->ascender);
        EXPECT_EQ(back.data->atlas_w, f.data->atlas_w);
        EXPECT_EQ(back.data->atlas_h, f.data->atlas_h);
        EXPECT_EQ(back.data->atlas_pixels, f.data->atlas_pixels);
        // The character code is the index into the glyph table, and a failure prints it.
        for (int c = 0; c < 128; ++c) {
            const glyph_box &a = back.data->glyphs[c], &b = f.data->glyphs[c];
            EXPECT_EQ(a.present, b.present) << c;
            EXPECT_EQ(a.advance, b.advance) << c;
            EXPECT_EQ(a.left, b.left) << c;
            EXPECT_EQ(a.top, b.top) << c;
            EXPECT_EQ(a.src.x, b.src.x) << c;
            EXPECT_EQ(a.src.y, b.src.y) << c;
            EXPECT_EQ(a.src.w, b.src.w) << c;
            EXPECT_EQ(a.src.h, b.src.h) << c;
        }
    }
    EXPECT_FALSE(prepared::decode_font(bytes, 15).data); // a size never prepared
}

TEST(Prepared, BytesThatAreNotPreparedGiveNothing) {
    const font f = load_font(asset("arial.ttf"), 14);
    // A span of one font, so the block holds a single size and the offsets worked out below hold.
    const std::vector<std::uint8_t> good_font = prepared::encode_font({&f, 1});
    const std::vector<std::uint8_t> good_image =
        prepared::encode_image(load_image(asset("arrow.png")));

    // The original files, a cut copy, and each kind read as the other.
    EXPECT_FALSE(prepared::decode_image(asset("arrow.png")).data);
    EXPECT_FALSE(prepared::decode_font(asset("arial.ttf"), 14).data);
    // One byte short is enough to be refused, so the length has to be checked to the last byte.
    EXPECT_FALSE(prepared::decode_image({good_image.data(), good_image.size() - 1}).data);
    EXPECT_FALSE(prepared::decode_font({good_font.data(), good_font.size() - 1}, 14).data);
    EXPECT_FALSE(prepared::decode_image(good_font).data);
    EXPECT_FALSE(prepared::decode_font(good_image, 14).data);

    // A glyph said to lie outside its atlas.
    std::vector<std::uint8_t> stray = good_font;
    const std::size_t atlas_bytes =
        4u * static_cast<std::size_t>(f.data->atlas_w) * static_cast<std::size_t>(f.data->atlas_h);
    // Six four-byte values come first, then the atlas at four bytes a pixel, then 36 bytes for
    // each glyph: 'A' is 65, so its record starts 2340 bytes into the glyphs.
    const std::size_t glyph_a = 4 * 6 + atlas_bytes + 'A' * 36; // its src.x
    // With the low byte stored first, this is the top byte: src.x becomes at least 0x7f000000,
    // still positive but far beyond the atlas's width.
    stray[glyph_a + 3] = 0x7f;
    EXPECT_FALSE(prepared::decode_font(stray, 14).data);
}

} // namespace
