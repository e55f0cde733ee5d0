// Any bytes at all, handed to the recording reader as the text of a .vrec file.
// Besides the sanitizers' own checks, each input must keep the reader's and the
// writer's promises:
//  - a recording the reader accepts comes back the same when written and read
//    again, and writing it again gives the very same text: what `voltrane
//    --replay` plays is what was recorded, whoever wrote the file;
//  - a recording it turns down is explained in one printable line, since the
//    message goes straight to a terminal or a log: a file's bytes quoted raw
//    could end the line early or drive the terminal.
#include "shell/replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Ends the run with the input that broke a promise, saying which one, since
// the stack alone shows only this file; libFuzzer keeps the input.
void check(bool promise_kept, const char* promise) {
    if (promise_kept) return;
    std::fprintf(stderr, "fuzz_recording: broken promise: %s\n", promise);
    std::abort();
}

// Field by field rather than by an operator== of the recording, so that a
// field the comparison forgot shows up here as a line to add, not as a
// silently equal pair.
bool same(const replay::recording& a, const replay::recording& b) {
    return a.seed == b.seed && a.scores == b.scores && a.keys == b.keys && a.digests == b.digests &&
           a.tables == b.tables && a.last_frame == b.last_frame && a.exited == b.exited;
}

// One line a terminal shows as it is: no byte of a C0 control (newline, escape,
// carriage return, NUL...) or DEL, and anything past ASCII well-formed UTF-8
// with no C1 control (U+0080 to U+009F) among it, nor surrogates or overlong
// forms that a terminal might read as something else.
bool printable_line(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false; // a continuation byte alone, or no UTF-8 lead byte at all
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = cp << 6 | (cc & 0x3f);
        }
        constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp <= 0x9f) return false; // C1 controls
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    replay::recording first;
    std::string error;
    if (!replay::parse(text, first, error)) {
        check(!error.empty(), "a turned-down recording has an error message");
        check(printable_line(error), "the error message is one printable line");
        return 0;
    }

    // Written and read again: the same recording, read without complaint.
    const std::string written = replay::to_text(first);
    replay::recording second;
    std::string again_error;
    check(replay::parse(written, second, again_error), "what was written is read again");
    check(same(first, second), "written and read again, the recording is the same");

    // And the writer settles at once: the text of what it read back is the
    // text it wrote.
    check(replay::to_text(second) == written, "written again, the text is the same");
    return 0;
}
