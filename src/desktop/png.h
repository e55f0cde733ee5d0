#pragma once
// PNG files on the desktop: the frame as a file (what a screenshot saves and
// the snapshot tool writes), and the window's icon read from its embedded
// file. The page carries no PNG code; the browser does that work there.
#include <span>
#include <string>
#include <vector>

namespace png {

// A picture as RGBA bytes, four to a pixel, row after row.
struct rgba_picture {
    std::vector<unsigned char> pixels; // empty when the bytes are no PNG
    int width = 0, height = 0;
};
rgba_picture decode_rgba(std::span<const unsigned char> file);

// The frame as it is now, as the bytes of a PNG file.
bool encode(std::vector<unsigned char>& out, std::string& error);
// Writes the frame as it is now to a PNG file.
bool save(const std::string& path, std::string& error);

} // namespace png
