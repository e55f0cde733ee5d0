#pragma once
// Text from outside the game (a file's contents, a path, a system's error)
// shown in a message on the terminal: it must stay one line and must not drive
// the terminal with escape sequences, however it was made.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Printable ASCII as it is; any other byte, and the backslash, as \xNN, so
// that what is shown says exactly what was there. Past `most` bytes of the
// original the rest is left out, with "…" in its place.
std::string printable(std::string_view s, std::size_t most = std::string_view::npos);

} // namespace text
