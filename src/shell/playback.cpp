// Playback: a recording played again on the game, checked against its digests.
#include "shell/playback.h"

#include "platform/files.h"
#include "platform/keys.h"
#include "platform/tape.h"
#include "shell/digest.h"
#include "shell/scores.h"
#include "shell/shell.h"
#include "shell/timings.h"
#include "world/state.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace replay {
namespace {

std::string picture_line(std::uint32_t frame) {
    char line[64];
    std::snprintf(line, sizeof line, "frame %" PRIu32 " %016" PRIx64 "\n", frame,
                  shell::picture_digest());
    return line;
}

std::string playback_ending(const playback& p) {
    // The digests and the table in the recording's own words.
    std::string out;
    for (const auto& d : p.digests)
        out += digest_line(d) + "\n";
    out += scores_line(game::score_table);
    char line[128];
    std::snprintf(line, sizeof line,
                  "\nplayed %" PRIu32 " frames, %" PRIu32 " digests as recorded%s\n", p.frames,
                  p.digests_checked, p.diverged ? ", DIVERGED" : "");
    return out + line;
}

std::string pictures; // the picture lines of the playback under way
shell::frame_timings timings;

void note_picture(std::uint32_t frame) {
    pictures += picture_line(frame);
}

void time_frame(std::uint32_t) {
    timings.lap();
}

} // namespace

playback play_back(const recording& r, frame_hook after_frame) {
    playback out;
    game::score_table = r.scores;
    keys::play();
    // Within 32 bits by far (replay::most_frames), and counted in 64 all the same.
    const std::uint64_t total = r.frames_to_play();
    std::size_t k = 0, d = 0, t = 0;
    auto diverge = [&](std::uint64_t frame, const std::string& why) {
        out.diverged = static_cast<std::uint32_t>(frame);
        out.why = why;
    };
    try {
        for (std::uint64_t f = 1; f <= total; ++f) {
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
                out.frames = static_cast<std::uint32_t>(f);
                diverge(f, "the game waited for a key the recording does not press");
                break;
            }
            out.frames = static_cast<std::uint32_t>(f);
            if (after_frame) after_frame(out.frames);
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
                out.digests.push_back({out.frames, now});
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

report play_back_and_report(const recording& r, bool timed) {
    pictures.clear();
    timings = {};
    timings.start();
    const playback p = play_back(r, timed ? time_frame : note_picture);
    report out;
    out.text = timed ? timings.summary() + "\n" : std::move(pictures);
    out.text += playback_ending(p);
    out.diverged = p.diverged.has_value();
    pictures.clear();
    return out;
}

} // namespace replay
