#include "shell/replay.h"

#include "platform/files.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "shell/digest.h"
#include "shell/keepsake.h"
#include "shell/scores.h"
#include "world/state.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdlib.h>

namespace replay {
namespace {

constexpr const char* header = "voltrane-replay";

constexpr const char* key_names[] = {"escape", "space", "z",    "left",
                                     "right",  "up",    "down", "other"};
constexpr int key_name_count = static_cast<int>(std::size(key_names));

std::string change_line(const key_change& k) {
    return std::to_string(k.frame) + " " + std::to_string(k.query) + " " + (k.down ? "+" : "-") +
           key_names[k.code];
}

std::string digest_line(const digest_mark& d) {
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

std::string end_line(const recording& r) {
    return (r.exited ? "exit " : "end ") + std::to_string(r.last_frame);
}

std::string head_lines(const recording& r) {
    std::string s = std::string(header) + " " + std::to_string(format_version) + "\n";
    s += "seed " + std::to_string(r.seed) + "\n";
    s += "scores";
    for (std::int32_t v : r.scores) {
        s += ' ';
        s += std::to_string(v);
    }
    return s + "\n";
}

// The words of a line, separated by spaces.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

template <class T> bool number(std::string_view s, T& v, int base = 10) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    return ec == std::errc() && end == s.data() + s.size();
}

recorder* recording_now = nullptr; // the one the keyboard reports to

} // namespace

std::uint32_t recording::frames_to_play() const {
    if (last_frame > 0) return last_frame;
    std::uint32_t last = 0;
    if (!keys.empty()) last = keys.back().frame;
    if (!digests.empty()) last = std::max(last, digests.back().frame);
    return last + digest_every;
}

std::string to_text(const recording& r) {
    std::string s = head_lines(r);
    std::size_t d = 0, t = 0;
    // Within a frame: what a game over found in the file, the key changes, then
    // the digest of its end.
    auto up_to = [&](std::uint32_t frame, bool digests_too) {
        for (;;) {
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
    up_to(std::numeric_limits<std::uint32_t>::max(), true);
    if (r.last_frame > 0) s += end_line(r) + "\n";
    return s;
}

bool parse(std::string_view text, recording& r, std::string& error) {
    r = recording{};
    bool seen_seed = false, seen_scores = false, seen_end = false;
    std::uint32_t last_key_frame = 0, last_key_query = 0, last_digest = 0, last_table = 0;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
        if (line.empty() || line.front() == '#') continue;
        if (seen_end) return fail("a line after the end of the recording");
        const auto w = words(line);
        if (w.empty()) continue;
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
            if (w.size() != 3 || !number(w[1], d.frame) || w[2].size() != 16 ||
                !number(w[2], d.digest, 16) || d.frame <= last_digest)
                return fail("a digest is a frame after the last one's and 16 hex digits");
            last_digest = d.frame;
            r.digests.push_back(d);
        } else if (w[0] == "file-scores") {
            file_table t{};
            if (w.size() != 2 + t.scores.size() || !number(w[1], t.frame) || t.frame <= last_table)
                return fail("a table found in the file is a frame after the last one's and 21 "
                            "whole numbers");
            for (std::size_t i = 0; i < t.scores.size(); ++i)
                if (!number(w[i + 2], t.scores[i])) return fail("a score is not a whole number");
            last_table = t.frame;
            r.tables.push_back(t);
        } else if (w[0] == "end" || w[0] == "exit") {
            if (w.size() != 2 || !number(w[1], r.last_frame) || r.last_frame == 0 ||
                r.last_frame < last_key_frame || r.last_frame < last_digest ||
                r.last_frame < last_table)
                return fail("the last frame is a whole number, not before any line");
            r.exited = w[0] == "exit";
            seen_end = true;
        } else {
            key_change k{};
            if (w.size() != 3 || !number(w[0], k.frame) || !number(w[1], k.query) || k.frame == 0 ||
                k.query == 0 || w[2].size() < 2 || (w[2][0] != '+' && w[2][0] != '-'))
                return fail("not a key change (\"FRAME QUERY +KEY\" or \"FRAME QUERY -KEY\")");
            const std::string_view name = w[2].substr(1);
            k.code = -1;
            for (int i = 0; i < key_name_count; ++i)
                if (name == key_names[i]) k.code = i;
            if (k.code < 0) return fail("no key is called '" + std::string(name) + "'");
            k.down = w[2][0] == '+';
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
    if (!seen_seed || !seen_scores) {
        error = "the seed or the score table is missing";
        return false;
    }
    return true;
}

bool load(const std::string& path, recording& r, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!parse(all.str(), r, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

recorder::recorder(std::uint64_t seed, std::FILE* out) : out_(out) {
    rec_.seed = seed;
    rec_.scores = game::score_table;
    if (out_) {
        std::fputs(head_lines(rec_).c_str(), out_);
        std::fflush(out_);
    }
    recording_now = this;
    keys::record(&recorder::on_change);
    score_file::on_table_found(&recorder::on_table);
}

recorder::~recorder() {
    stop_listening();
}

void recorder::stop_listening() {
    if (recording_now != this) return;
    keys::record(nullptr);
    score_file::on_table_found(nullptr);
    recording_now = nullptr;
}

void recorder::on_table(const std::array<std::int32_t, 21>& found) {
    recorder& self = *recording_now;
    if (self.done_) return;
    self.rec_.tables.push_back({self.frame_, found});
    self.write(table_line(self.rec_.tables.back()));
}

void recorder::write(const std::string& line) {
    if (!out_ || broken_) return;
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        broken_ = true;
        if (!shown_path_.empty())
            std::fprintf(stderr, "voltrane: the recording %s is cut short here (%s)\n",
                         shown_path_.c_str(), std::strerror(errno));
    }
}

void recorder::on_write_failure(const std::string& path) {
    shown_path_ = path;
}

void recorder::on_change(const keys::change& c) {
    recorder& self = *recording_now;
    if (self.done_) return;
    const key_change k{self.frame_, static_cast<std::uint32_t>(c.query - self.frame_start_), c.code,
                       c.down};
    self.rec_.keys.push_back(k);
    self.write(change_line(k));
}

void recorder::begin_frame() {
    ++frame_;
    frame_start_ = keys::queries();
}

void recorder::end_frame(shell::frame_result result) {
    if (done_) return;
    rec_.last_frame = frame_; // the last whole frame, for now
    if (result == shell::frame_result::exit) {
        rec_.exited = true;
        done_ = true;
        write(end_line(rec_));
        return;
    }
    if (frame_ % digest_every == 0) {
        rec_.digests.push_back({frame_, shell::game_digest()});
        write(digest_line(rec_.digests.back()));
    }
}

void recorder::finish() {
    if (done_) return;
    done_ = true;
    // last_frame is the last whole frame: one the window closed in is not part
    // of the recording.
    if (rec_.last_frame > 0) write(end_line(rec_));
    stop_listening();
}

playback play_back(const recording& r, frame_hook after_frame) {
    playback out;
    game::score_table = r.scores;
    keys::play();
    const std::uint32_t total = r.frames_to_play();
    std::size_t k = 0, d = 0, t = 0;
    auto diverge = [&](std::uint32_t frame, const std::string& why) {
        out.diverged = frame;
        out.why = why;
    };
    try {
        for (std::uint32_t f = 1; f <= total; ++f) {
            const std::uint64_t before = keys::queries();
            for (; k < r.keys.size() && r.keys[k].frame == f; ++k)
                keys::feed({before + r.keys[k].query, r.keys[k].code, r.keys[k].down});
            // The file as the recorded game over found it. Playback runs in a
            // folder of its own, whose score file is the replay's alone.
            for (; t < r.tables.size() && r.tables[t].frame <= f; ++t) {
                std::string error;
                if (r.tables[t].frame == f &&
                    !files::write_all(score_file::name, score_file::encode(r.tables[t].scores),
                                      error))
                    std::fprintf(stderr, "voltrane: %s\n", error.c_str());
            }
            shell::frame_result result;
            try {
                result = shell::step();
            } catch (const keys::tape_ended&) {
                out.frames = f;
                diverge(f, "the game waited for a key the recording does not press");
                break;
            }
            out.frames = f;
            if (after_frame) after_frame(f);
            if (keys::unplayed() > 0) {
                diverge(f, "the game asked for the keys fewer times than recorded");
                break;
            }
            if (result == shell::frame_result::exit) {
                if (!(r.exited && f == r.last_frame))
                    diverge(f, "the game ended here, the recorded one did not");
                break;
            }
            const bool recorded = d < r.digests.size() && r.digests[d].frame == f;
            if (f % digest_every == 0 || recorded) {
                const std::uint64_t now = shell::game_digest();
                out.digests.push_back({f, now});
                if (recorded) {
                    if (now != r.digests[d].digest) {
                        diverge(f, "the game state differs from the recorded one");
                        break;
                    }
                    ++out.digests_checked;
                    ++d;
                }
            }
            if (f == total && r.exited)
                diverge(f, "the recorded game ended here, this one goes on");
        }
    } catch (const keys::window_closed&) {
        out.stopped = true;
    }
    keys::stop_playing();
    return out;
}

namespace {

// A fresh directory to run a replay in: its game over saves a score table,
// which must not land on the viewer's own.
class scratch_place {
  public:
    bool enter(std::string& error) {
        std::error_code ec;
        old_ = std::filesystem::current_path(ec);
        if (ec) {
            error = "cannot tell the current directory: " + ec.message();
            return false;
        }
        std::string name = (std::filesystem::temp_directory_path(ec) / "voltrane-replay-XXXXXX");
        if (ec || !::mkdtemp(name.data())) {
            error = std::string("cannot make a directory to replay in: ") + std::strerror(errno);
            return false;
        }
        path_ = name;
        std::filesystem::current_path(path_, ec);
        if (ec) {
            error = "cannot enter " + path_.string() + ": " + ec.message();
            std::filesystem::remove_all(path_, ec);
            path_.clear();
            return false;
        }
        return true;
    }
    ~scratch_place() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }

  private:
    std::filesystem::path old_, path_;
};

// The recorded player looked at the game-over screen for a while; the viewer
// gets a moment too.
void linger_on_game_over() {
    keys::linger(2000);
}

// Runs the game that shell::startup has just started with the clock value
// `seed`, recording it into `rec`, until it exits or its window is closed.
void play_recorded(recorder& rec) {
    try {
        for (;;) {
            rec.begin_frame();
            const shell::frame_result result = shell::step();
            rec.end_frame(result);
            if (result == shell::frame_result::exit) break;
        }
    } catch (const keys::window_closed&) {
    }
    rec.finish();
}

} // namespace

int record_game(const std::string& path, shell::startup_options opt) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "voltrane: cannot write the recording %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    opt.clock = clock_ms::now();
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        std::fclose(out);
        std::remove(path.c_str());
        return 1;
    }
    {
        recorder rec(*opt.clock, out);
        play_recorded(rec);
    }
    shell::shutdown();
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        std::fprintf(stderr, "voltrane: the recording %s could not be written whole\n",
                     path.c_str());
        return 1;
    }
    return 0;
}

int play_and_keep(const std::string& folder, shell::startup_options opt) {
    if (!opt.clock) opt.clock = clock_ms::now();
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    // The recording is written all through the run: a limit on the size of
    // files cuts it short, and must not end the game.
    files::file_size_limit_fails_writes();
    std::string path;
    std::FILE* out = keepsake::open_new(folder, path, error);
    if (!out) {
        // The keepsake is a comfort, never a reason not to play.
        std::fprintf(stderr, "voltrane: this game is not kept as a recording (%s)\n",
                     error.c_str());
        const int status = shell::main_loop();
        shell::shutdown();
        return status;
    }
    {
        recorder rec(*opt.clock, out);
        rec.on_write_failure(path);
        play_recorded(rec);
    }
    shell::shutdown();
    if (std::fclose(out) != 0)
        std::fprintf(stderr, "voltrane: the recording %s could not be written whole\n",
                     path.c_str());
    return 0;
}

std::string picture_line(std::uint32_t frame) {
    char line[64];
    std::snprintf(line, sizeof line, "frame %" PRIu32 " %016" PRIx64 "\n", frame,
                  shell::picture_digest());
    return line;
}

std::string playback_ending(const playback& p) {
    std::string out;
    char line[128];
    for (const auto& d : p.digests) {
        std::snprintf(line, sizeof line, "digest %" PRIu32 " %016" PRIx64 "\n", d.frame, d.digest);
        out += line;
    }
    out += "scores";
    for (const std::int32_t v : game::score_table) {
        out += ' ';
        out += std::to_string(v);
    }
    std::snprintf(line, sizeof line,
                  "\nplayed %" PRIu32 " frames, %" PRIu32 " digests as recorded%s\n", p.frames,
                  p.digests_checked, p.diverged ? ", DIVERGED" : "");
    return out + line;
}

int watch_replay(const std::string& path, shell::startup_options opt) {
    recording r;
    std::string error;
    if (!load(path, r, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    scratch_place place;
    if (!place.enter(error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    opt.clock = r.seed;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    keys::set_wait_hook(&linger_on_game_over);
    const playback p = play_back(r);
    keys::set_wait_hook(nullptr);
    shell::shutdown();
    if (p.diverged) {
        std::fprintf(stderr, "voltrane: %s: the replay went another way in frame %u: %s\n",
                     path.c_str(), static_cast<unsigned>(*p.diverged), p.why.c_str());
        return 1;
    }
    if (!p.stopped)
        std::printf("voltrane: replayed %u frames of %s, all %u digests as recorded\n",
                    static_cast<unsigned>(p.frames), path.c_str(),
                    static_cast<unsigned>(p.digests_checked));
    return 0;
}

} // namespace replay
