// Decoding of the embedded pictures (libpng) and fonts (FreeType) into the
// ARGB8888 pixels the rasterizer copies from.
#include "draw/draw.h"
#include "draw/internal.h"

#include <cstdint>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <vector>

image load_image(std::span<const unsigned char> png_bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, png_bytes.data(), png_bytes.size())) return {};
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    const int w = static_cast<int>(png.width), h = static_cast<int>(png.height);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2],
                            a = rgba[i * 4 + 3];
        // Black is the mask colour: those pixels are not drawn at all.
        argb[i] = (r | g | b) == 0 ? 0u : (a << 24) | (r << 16) | (g << 8) | b;
    }
    if (w <= 0 || h <= 0) return {};
    return image{image_data::of(std::move(argb), w, h), w, h};
}

namespace {

struct ft_library {
    FT_Library lib = nullptr;
    ft_library() { FT_Init_FreeType(&lib); }
    ~ft_library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

} // namespace

font load_font(std::span<const unsigned char> ttf_bytes, int pixel_size) {
    static ft_library ft;
    if (!ft.lib || ttf_bytes.empty()) return {};
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft.lib, ttf_bytes.data(), static_cast<FT_Long>(ttf_bytes.size()), 0,
                           &face) != 0)
        return {};
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        FT_Done_Face(face);
        return {};
    }
    auto data = std::make_shared<font_data>();
    data->ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);

    // Rasterise printable ASCII, anti-aliased, into one row-packed atlas whose
    // alpha is the coverage and whose colour is white, so tinting works as for images.
    struct bitmap {
        int w, h;
        std::vector<unsigned char> cov;
    };
    std::vector<bitmap> bitmaps(128);
    // Not a multiple of 4096 bytes to a row: a glyph's rows, read one under
    // the other every time it is drawn, would all fall in the same few sets
    // of the processor's first cache and push each other out of it.
    const int atlas_w = 1040;
    int x = 0, y = 0, row_h = 0;
    for (int ch = 32; ch < 127; ++ch) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        glyph_box& g = data->glyphs[ch];
        g.present = true;
        g.advance = slot->advance.x;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        const int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
        bitmap& bm = bitmaps[static_cast<std::size_t>(ch)];
        bm.w = w;
        bm.h = h;
        bm.cov.resize(static_cast<std::size_t>(w) * h);
        for (int r = 0; r < h; ++r)
            std::copy_n(slot->bitmap.buffer + r * slot->bitmap.pitch, w,
                        bm.cov.begin() + static_cast<long>(r) * w);
        if (x + w + 1 > atlas_w) {
            x = 0;
            y += row_h + 1;
            row_h = 0;
        }
        g.src = raster::rect{x, y, w, h};
        x += w + 1;
        row_h = std::max(row_h, h);
    }
    FT_Done_Face(face);

    const int atlas_h = std::max(1, y + row_h);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(atlas_w) * atlas_h, 0u);
    for (int ch = 32; ch < 127; ++ch) {
        const glyph_box& g = data->glyphs[ch];
        const bitmap& bm = bitmaps[static_cast<std::size_t>(ch)];
        for (int r = 0; r < bm.h; ++r)
            for (int c = 0; c < bm.w; ++c) {
                const std::uint32_t cov = bm.cov[static_cast<std::size_t>(r) * bm.w + c];
                argb[static_cast<std::size_t>(g.src.y + r) * atlas_w + g.src.x + c] =
                    cov ? (cov << 24) | 0xffffffu : 0u;
            }
    }
    for (int ch = 32; ch < 127; ++ch) {
        glyph_box& g = data->glyphs[ch];
        const bitmap& bm = bitmaps[static_cast<std::size_t>(ch)];
        if (!g.present || bm.cov.empty()) continue;
        g.coverage_at = static_cast<long>(data->coverage.size());
        data->coverage.insert(data->coverage.end(), bm.cov.begin(), bm.cov.end());
    }
    data->atlas_pixels = std::move(argb);
    data->atlas_w = atlas_w;
    data->atlas_h = atlas_h;
    return font{data, pixel_size};
}
