// Decodes the game's pictures and fonts with the desktop's own decoders and
// writes them, prepared, under their own names into a folder, beside a copy of
// the music: the assets of the browser build, which draws the same pixels
// without carrying a PNG or TrueType decoder. They are every asset the
// executable embeds but the window's icon.
//
//   voltrane_web_assets OUTDIR
#include "draw/prepared.h"
#include "platform/assets.h"
#include "world/state.h"

#include <cstdio>
#include <map>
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

// The window's icon, embedded for the desktop's window alone.
const std::string desktop_only = "window_icon.png";

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    asset_store::register_embedded();

    // The size each font is drawn at: the browser gets it prepared at that size.
    const std::map<std::string, int> font_sizes = {{"1900805.ttf", game::title_font_size},
                                                   {"arial.ttf", game::font2_size}};
    bool ok = true;
    for (const std::string& name : asset_store::names()) {
        if (name == desktop_only) continue;
        if (name.ends_with(".png")) {
            const image img = load_image(asset(name));
            ok = ok && img.data && write(dir + "/" + name, prepared::encode_image(img));
        } else if (name.ends_with(".ttf")) {
            const auto size = font_sizes.find(name);
            if (size == font_sizes.end()) {
                std::fprintf(stderr, "%s: no size for the font %s\n", argv[0], name.c_str());
                return 1;
            }
            const font loaded = load_font(asset(name), size->second);
            ok = ok && loaded.data && write(dir + "/" + name, prepared::encode_font({&loaded, 1}));
        } else {
            ok = ok && write(dir + "/" + name, asset(name)); // the music, as it is
        }
    }
    if (!ok) {
        std::fprintf(stderr, "%s: cannot prepare the assets in %s\n", argv[0], dir.c_str());
        return 1;
    }
    return 0;
}
