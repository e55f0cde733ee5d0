// Text from outside the game, shown in a message: one printable line, never
// a command to the terminal.
#include "common/printable.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The backslash is coded as well, as \x5c, so text that already spells out \x41 cannot be mistaken
// for a coded byte.
TEST(Printable, ShowsEveryOtherByteAsItsCode) {
    using namespace std::string_literals;
    const struct {
        // A std::string rather than a char pointer, so the zero byte inside "cut\0here"s stays
        // part of the input.
        std::string in;
        // Counts input bytes, not characters shown: three control bytes with a limit of 2 give two
        // four-character codes, then the ellipsis.
        std::size_t most;
        std::string out;
    } cases[] = {
        {"space", 40, "space"},
        {"", 40, ""},
        {"a b~", 40, "a b~"},
        {"\x1b]0;owned\x07", 40, "\\x1b]0;owned\\x07"},
        {"\x1b[2J\x1b[32mreplayed", 40, "\\x1b[2J\\x1b[32mreplayed"},
        {"cut\0here"s, 40, "cut\\x00here"},
        {"two\nlines\r", 40, "two\\x0alines\\x0d"},
        {"del\x7f\xff\xc3\xa9", 40, "del\\x7f\\xff\\xc3\\xa9"},
        {"back\\x41slash", 40, "back\\x5cx41slash"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef…"},
        {"\x01\x02\x03", 2, "\\x01\\x02…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::printable(c.in, c.most), c.out) << c.in;
    const std::string long_path(5000, 'p');
    EXPECT_EQ(text::printable(long_path), long_path) << "without a limit nothing is cut";
}

} // namespace
