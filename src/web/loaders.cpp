// The browser build carries no PNG or TrueType decoder: its pictures and fonts
// were decoded when it was built, by the desktop's own decoders, and are
// embedded prepared (tools/prepare_web_assets.cpp).
#include "draw/draw.h"
#include "draw/internal.h"
#include "draw/prepared.h"

image load_image(std::span<const unsigned char> bytes) {
    return prepared::decode_image(bytes);
}

font load_font(std::span<const unsigned char> bytes, int pixel_size) {
    return prepared::decode_font(bytes, pixel_size);
}
