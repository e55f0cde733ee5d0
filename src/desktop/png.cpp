/*
 * Converts between PNG bytes in memory and raw pixels through libpng's simplified API. Decoding
 * gives RGBA; encoding takes the current frame as RGB, and save writes those encoded bytes to a
 * file. A failed decode or encode leaves its output empty, and encode and save also give a reason
 * in error.
 */
#include "desktop/png.h"

#include "draw/frame.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace png {

rgba_picture decode_rgba(std::span<const unsigned char> file) {
    rgba_picture pic;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (file.empty() || !png_image_begin_read_from_memory(&img, file.data(), file.size()))
        return pic;
    // Set between the two calls: the first fills in the file's own format, and this makes the
    // second convert to RGBA. The size and stride macros below depend on it.
    img.format = PNG_FORMAT_RGBA;
    pic.pixels.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pic.pixels.data(),
                               static_cast<int>(PNG_IMAGE_ROW_STRIDE(img)), nullptr)) {
        png_image_free(&img);
        pic.pixels.clear();
        return pic;
    }
    pic.width = static_cast<int>(img.width);
    pic.height = static_cast<int>(img.height);
    return pic;
}

bool encode(std::vector<unsigned char>& out, std::string& error) {
    const auto px = frame::read_pixels();
    std::vector<unsigned char> rgb(px.size() * 3);
    for (std::size_t i = 0; i < px.size(); ++i) {
        // The casts keep the low 8 bits, so 0x123456 becomes 0x12, 0x34, 0x56.
        rgb[i * 3 + 0] = static_cast<unsigned char>(px[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(px[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(px[i]);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = frame::width;
    img.height = frame::height;
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // This call only measures; the second takes size as the buffer's capacity and sets it to the
    // bytes written.
    if (png_image_write_get_memory_size(img, size, 0, rgb.data(), frame::width * 3, nullptr)) {
        out.resize(size);
        if (png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), frame::width * 3,
                                      nullptr)) {
            out.resize(size);
            return true;
        }
    }
    error = img.message;
    out.clear();
    return false;
}

bool save(const std::string& path, std::string& error) {
    std::vector<unsigned char> png;
    if (!encode(png, error)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose is tested first so that the file is closed even after a short write; buffered bytes
    // may also fail only here.
    if (std::fclose(f) != 0 || !written) {
        error = path + ": cannot write the whole picture";
        return false;
    }
    return true;
}

} // namespace png
