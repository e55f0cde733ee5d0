/*
 * Builds the escaped copy in one pass, with the limit counting input bytes, not output characters.
 */
#include "common/printable.h"

namespace text {

std::string printable(std::string_view s, std::size_t most) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    const std::size_t shown = s.size() < most ? s.size() : most;
    out.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, since a negative char would index hex out of bounds.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            // High nibble first: a newline, 0x0a, becomes \x0a.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (shown < s.size()) out += "…";
    return out;
}

} // namespace text
