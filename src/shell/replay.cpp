// A recorded game and its text format: reading and writing a recording.
#include "shell/replay.h"

#include "common/printable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace replay {
namespace {

constexpr const char* header = "voltrane-replay";

// A name's position is its key code, "left" being 3, so changing the order would change what
// key_name and key_code give for the same recording.
constexpr const char* key_names[] = {"escape", "space", "z",    "left",
                                     "right",  "up",    "down", "other"};

// The longest line, a table found in the file: its name, frame and 21 scores.
constexpr std::size_t most_words = 23;

// The words of a line, separated by spaces: at most one more than any line
// holds, which is enough to tell that it holds too many, however long it is.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < line.size() && w.size() <= most_words) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        // Spaces at the end of a line leave an empty stretch here, which is no word. Only the
        // space separates; a tab stays part of its word.
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

// The whole of `s` must be the number: from_chars stops at the first character that doesn't fit,
// so "12x" fails the test on `end`. An empty word, a leading '+' and a value too large for T fail
// as well, as does a minus sign when T is unsigned. On failure `v` may already have been changed.
template <class T> bool number(std::string_view s, T& v, int base = 10) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// A frame number no further than a recording can reach.
bool frame_number(std::string_view s, std::uint32_t& v) {
    return number(s, v) && v <= most_frames;
}

} // namespace

std::string_view key_name(int code) {
    // There is no range check: `code` must be an index into key_names, 0 to 7.
    return key_names[code];
}

std::optional<int> key_code(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(key_names)); ++i)
        if (name == key_names[i]) return i;
    return std::nullopt;
}

std::string change_line(const key_change& k) {
    return std::to_string(k.frame) + " " + std::to_string(k.query) + " " + (k.down ? "+" : "-") +
           std::string(key_name(k.code));
}

std::string digest_line(const digest_mark& d) {
    // Sixteen digits and the terminating null. The zeros in front matter, because parse accepts a
    // digest only at its full 16 digits.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, d.digest);
    return "digest " + std::to_string(d.frame) + " " + hex;
}

std::string table_line(const file_table& t) {
    std::string s = "file-scores " + std::to_string(t.frame);
    for (std::int32_t v : t.scores) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}

std::string scores_line(const std::array<std::int32_t, 21>& scores) {
    std::string s = "scores";
    for (const std::int32_t v : scores) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}

std::string end_line(const recording& r) {
    return (r.exited ? "exit " : "end ") + std::to_string(r.last_frame);
}

std::string head_lines(const recording& r) {
    std::string s = std::string(header) + " " + std::to_string(format_version) + "\n";
    s += "seed " + std::to_string(r.seed) + "\n";
    return s + scores_line(r.scores) + "\n";
}

std::uint64_t recording::frames_to_play() const {
    // Without an end line the last key change or digest decides, whichever is later: keys up to
    // frame 130 and digests up to 120 give 130 + 60 = 190. Looking at back() alone relies on both
    // lists being in frame order.
    if (last_frame > 0) return last_frame;
    std::uint64_t last = 0;
    if (!keys.empty()) last = keys.back().frame;
    if (!digests.empty()) last = std::max<std::uint64_t>(last, digests.back().frame);
    return last + digest_every;
}

// Merges three lists, each already in frame order. The key changes lead; before each one, up_to
// writes the tables and digests that belong ahead of it.
std::string to_text(const recording& r) {
    std::string s = head_lines(r);
    std::size_t d = 0, t = 0;
    // Within a frame: what a game over found in the file, the key changes, then
    // the digest of its end.
    auto up_to = [&](std::uint32_t frame, bool digests_too) {
        for (;;) {
            // A table of the key's own frame goes ahead of the key, but a digest of that frame
            // waits unless digests_too is set. With a table, a key change and a digest all in
            // frame 60, the first call writes the table, the key follows, and the last call writes
            // the digest.
            const bool table = t < r.tables.size() && r.tables[t].frame <= frame;
            const bool digest = d < r.digests.size() && (digests_too ? r.digests[d].frame <= frame
                                                                     : r.digests[d].frame < frame);
            if (table && (!digest || r.tables[t].frame <= r.digests[d].frame))
                s += table_line(r.tables[t++]) + "\n";
            else if (digest)
                s += digest_line(r.digests[d++]) + "\n";
            else
                return;
        }
    };
    for (const key_change& k : r.keys) {
        up_to(k.frame, false);
        s += change_line(k) + "\n";
    }
    // Whatever lies after the last key change, or everything if there was none; the largest frame
    // number holds nothing back.
    up_to(std::numeric_limits<std::uint32_t>::max(), true);
    if (r.last_frame > 0) s += end_line(r) + "\n";
    return s;
}

// `r` is emptied first and filled as lines are read, so after a failure it holds the part before
// the mistake. `error` is written only on failure.
bool parse(std::string_view text, recording& r, std::string& error) {
    r = recording{};
    bool seen_seed = false, seen_scores = false, seen_end = false;
    // The place reached in each kind of line, for checking the order. Starting from 0 also refuses
    // a first digest or table in frame 0, since those must come strictly later.
    std::uint32_t last_key_frame = 0, last_key_query = 0, last_digest = 0, last_table = 0;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // Without a newline `nl` is npos and substr takes all that is left, so the last line need
        // not end in one.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++line_no;
        // Accepts files whose lines end in a carriage return and a newline.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The header must be the very first line: not even a comment or an empty line may stand
        // before it.
        if (line_no == 1) {
            const auto w = words(line);
            int version = 0;
            if (w.size() != 2 || w[0] != header || !number(w[1], version))
                return fail("not a VOLTRANE recording (it must begin with \"voltrane-replay 1\")");
            if (version != format_version)
                return fail("a recording of format version " + std::to_string(version) +
                            "; this game reads version " + std::to_string(format_version));
            continue;
        }
        // Skipped lines have already been counted, so the line numbers in errors match the file.
        // Being skipped here, comments and empty lines may also follow the end line.
        if (line.empty() || line.front() == '#') continue;
        if (seen_end) return fail("a line after the end of the recording");
        const auto w = words(line);
        if (w.empty()) continue;
        // The seed and the scores may come in either order, but both must precede all other items.
        if (w[0] != "seed" && w[0] != "scores" && (!seen_seed || !seen_scores))
            return fail("the seed and the score table come before everything else");
        if (w[0] == "seed") {
            if (seen_seed || w.size() != 2 || !number(w[1], r.seed))
                return fail("a seed is one whole number, given once");
            seen_seed = true;
        } else if (w[0] == "scores") {
            if (seen_scores || w.size() != 1 + r.scores.size())
                return fail("the score table is 21 whole numbers, given once");
            for (std::size_t i = 0; i < r.scores.size(); ++i)
                if (!number(w[i + 1], r.scores[i])) return fail("a score is not a whole number");
            seen_scores = true;
        } else if (w[0] == "digest") {
            digest_mark d{};
            // The length is checked apart from the value, as number would accept fewer digits.
            // Digest frames must rise strictly, so a repeated frame is refused.
            if (w.size() != 3 || !frame_number(w[1], d.frame) || w[2].size() != 16 ||
                !number(w[2], d.digest, 16) || d.frame <= last_digest)
                return fail("a digest is a frame after the last one's and 16 hex digits");
            last_digest = d.frame;
            r.digests.push_back(d);
        } else if (w[0] == "file-scores") {
            file_table t{};
            if (w.size() != 2 + t.scores.size() || !frame_number(w[1], t.frame) ||
                t.frame <= last_table)
                return fail("a table found in the file is a frame after the last one's and 21 "
                            "whole numbers");
            for (std::size_t i = 0; i < t.scores.size(); ++i)
                if (!number(w[i + 2], t.scores[i])) return fail("a score is not a whole number");
            last_table = t.frame;
            r.tables.push_back(t);
        } else if (w[0] == "end" || w[0] == "exit") {
            // The last frame may equal that of the latest item but not precede it: after a digest
            // of frame 120, "end 120" passes and "end 119" does not. Zero is refused because
            // last_frame uses it to mean a recording cut short.
            if (w.size() != 2 || !frame_number(w[1], r.last_frame) || r.last_frame == 0 ||
                r.last_frame < last_key_frame || r.last_frame < last_digest ||
                r.last_frame < last_table)
                return fail("the last frame is a whole number, not before any line");
            r.exited = w[0] == "exit";
            seen_end = true;
        } else {
            // Any line whose first word is none of those above is read as a key change, so a
            // misspelt item name is reported as a bad key change. The length test on the third
            // word comes before its first character is read.
            key_change k{};
            if (w.size() != 3 || !frame_number(w[0], k.frame) || !number(w[1], k.query) ||
                k.frame == 0 || k.query == 0 || w[2].size() < 2 ||
                (w[2][0] != '+' && w[2][0] != '-'))
                return fail("not a key change (\"FRAME QUERY +KEY\" or \"FRAME QUERY -KEY\")");
            const std::string_view name = w[2].substr(1);
            const std::optional<int> code = key_code(name);
            if (!code) return fail("no key is called '" + text::printable(name, 24) + "'");
            k.code = *code;
            k.down = w[2][0] == '+';
            // Two changes may share a frame and a query, as several keys can change at once: after
            // "12 3 +space", "12 3 -left" passes but "12 2 -left" does not.
            if (k.frame < last_key_frame || (k.frame == last_key_frame && k.query < last_key_query))
                return fail("a key change before the one above it");
            last_key_frame = k.frame;
            last_key_query = k.query;
            r.keys.push_back(k);
        }
    }
    if (line_no == 0) {
        error = "the file is empty";
        return false;
    }
    // Reached when nothing but comments or blank lines follows the header, or when only one of the
    // two was given; other items would have been refused in the loop.
    if (!seen_seed || !seen_scores) {
        error = "the seed or the score table is missing";
        return false;
    }
    return true;
}

bool load(const std::string& path, recording& r, std::string& error) {
    // Below, a non-empty `error` is what marks a failure, so an old message must not remain.
    error.clear();
    const std::string shown = text::printable(path);
    // Without waiting: a pipe with no writer would hold the open forever,
    // and it is refused as soon as it is seen for what it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + shown + ": " + std::strerror(errno);
        return false;
    }
    // Asks about the open descriptor rather than the path, so the file checked is the file read,
    // even if the path is replaced meanwhile.
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0)
        error = "cannot read " + shown + ": " + std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        error = shown + " is a folder, not a recording";
    else if (!S_ISREG(st.st_mode))
        error = shown + " is not a regular file, so not a recording";
    else if (static_cast<std::uintmax_t>(st.st_size) > largest_file)
        error = shown + " is larger than 64 MB, more than any recording";
    else {
        // The size read at the start, but a file may grow while it is read:
        // never more than one byte past the largest.
        text.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        for (;;) {
            // The buffer grows before it is full at a read, because a read of zero bytes returns 0
            // and would look like the end of the file. The extra byte spares an unchanged file
            // this: 1000 bytes get a buffer of 1001, the first read can fill 1000 and the next
            // finds the end.
            if (got == text.size()) {
                // A full buffer of largest_file + 1 bytes proves the file too large; the check
                // after the loop reports it.
                if (text.size() > largest_file) break;
                text.resize(std::min<std::size_t>(text.size() * 2, largest_file + 1));
            }
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            // A signal interrupted the read before any data came; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read " + shown + ": " + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Cuts off the unused room, which would otherwise reach parse as null characters; this
        // also covers a file that shrank after its size was taken.
        text.resize(got);
        if (error.empty() && got > largest_file)
            error = shown + " is larger than 64 MB, more than any recording";
    }
    ::close(fd);
    // Every branch above comes through here, so the descriptor is closed whether the file was
    // refused, failed to read or was read whole.
    if (!error.empty()) return false;
    if (!parse(text, r, error)) {
        error = shown + ": " + error;
        return false;
    }
    return true;
}

} // namespace replay
