#pragma once
// Pictures and fonts decoded ahead of time, for a build of the game that carries
// no PNG or TrueType decoder (the browser's): the very pixels and glyphs that
// load_image and load_font give, kept in a plain layout of little-endian words.
// Such a build embeds these in place of the PNG and TrueType files, under the
// same names, and loads them with the decoders below.
#include "draw/draw.h"

#include <cstdint>
#include <span>
#include <vector>

namespace prepared {

// A loaded picture in the prepared layout.
std::vector<std::uint8_t> encode_image(const image& img);
// One face rasterised at each of the sizes given.
std::vector<std::uint8_t> encode_font(std::span<const font> sizes);

// The picture held by prepared bytes; an empty image when they are not one.
image decode_image(std::span<const unsigned char> bytes);
// The face at `pixel_size`; an empty font when the bytes hold no such size.
font decode_font(std::span<const unsigned char> bytes, int pixel_size);

} // namespace prepared
