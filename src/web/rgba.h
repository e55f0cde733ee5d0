#pragma once
// The game's pixels in a page's canvas's byte order.
#include <cstddef>
#include <cstdint>

namespace web_rgba {

// ARGB (or 0xRRGGBB) words to a canvas's R, G, B, A bytes, opaque: in memory
// each word's bytes are B, G, R, A, so R and B trade places. The compiler
// makes the loop four pixels at a time where the browser has SIMD; it runs as
// fast as memory lets it, twice a clear of the frame.
inline void convert(const std::uint32_t* px, std::uint32_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = px[i];
        out[i] = 0xff000000u | ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
    }
}

} // namespace web_rgba
