// Decodes the game's pictures and fonts with the desktop's own decoders and
// writes them, prepared, under their own names into a folder, beside a copy of
// the music: the assets of the browser build, which draws the same pixels
// without carrying a PNG or TrueType decoder.
//
//   voltrane_web_assets OUTDIR
#include "draw/prepared.h"
#include "platform/assets.h"
#include "world/state.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

bool write(const std::string& path, std::span<const unsigned char> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && whole;
}

std::span<const unsigned char> asset(const std::string& name) {
    return asset_store::open("incbin::" + name);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    asset_store::register_embedded();

    struct face {
        const char* name;
        int size;
    };
    const face faces[] = {{"1900805.ttf", game::title_font_size}, {"arial.ttf", game::font2_size}};
    bool ok = true;
    for (const char* name : {"arrow.png", "grid_point.png", "ship_image.png"}) {
        const image img = load_image(asset(name));
        ok = ok && img.data && write(dir + "/" + name, prepared::encode_image(img));
    }
    for (const face& f : faces) {
        const font loaded = load_font(asset(f.name), f.size);
        ok = ok && loaded.data && write(dir + "/" + f.name, prepared::encode_font({&loaded, 1}));
    }
    ok = ok && write(dir + "/Music.ogg", asset("Music.ogg"));
    if (!ok) {
        std::fprintf(stderr, "%s: cannot prepare the assets in %s\n", argv[0], dir.c_str());
        return 1;
    }
    return 0;
}
