// Playback: a recording played again on the game, checked against its digests.
#include "shell/playback.h"

#include "platform/keys.h"
#include "shell/digest.h"
#include "shell/timings.h"
#include "shell/watching.h"
#include "world/state.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace replay {
namespace {

// The buffer has room to spare: "frame ", at most ten digits, a space, 16 hex digits and the
// newline come to 34 characters. The digest is of the picture as it stands, so call this before
// the next frame draws.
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

// Kept at file level because a frame_hook is a plain function pointer that is handed only the
// frame number.
std::string pictures; // the picture lines of the playback under way
shell::frame_timings timings;

void note_picture(std::uint32_t frame) {
    pictures += picture_line(frame);
}

void time_frame(std::uint32_t) {
    timings.lap();
}

} // namespace

// The watcher plays one frame per play_next until it returns false. A closed window arrives as an
// exception from inside a frame; the counts and digests reached by then are still returned, with
// `stopped` set.
playback play_back(const recording& r, frame_hook after_frame) {
    watcher w(r);
    w.after_each_frame(after_frame);
    try {
        while (w.play_next()) {
        }
    } catch (const keys::window_closed&) {
        playback out = w.result();
        out.stopped = true;
        return out;
    }
    return w.result();
}

report play_back_and_report(const recording& r, bool timed) {
    pictures.clear();
    timings = {};
    // Started right before the first frame, as each lap is taken only once a frame has been
    // played.
    timings.start();
    const playback p = play_back(r, timed ? time_frame : note_picture);
    report out;
    out.text = timed ? timings.summary() + "\n" : std::move(pictures);
    out.text += playback_ending(p);
    out.diverged = p.diverged.has_value();
    // A moved-from string has no promised content, so it is emptied here.
    pictures.clear();
    return out;
}

} // namespace replay
