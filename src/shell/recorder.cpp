// The recorder: writes down the game being played, line by line as it goes.
#include "shell/recorder.h"

#include "common/printable.h"
#include "shell/digest.h"
#include "shell/scores.h"
#include "world/state.h"

#include <cerrno>
#include <cstring>

namespace replay {
namespace {

// The callbacks are static functions without an object, so they find theirs here. Only one
// recorder can listen at a time: a newer one takes the place over.
recorder* recording_now = nullptr; // the one the keyboard reports to

} // namespace

recorder::recorder(std::uint64_t seed, std::FILE* out) {
    // The seed and the table are set before also_write, which writes the head from them.
    rec_.seed = seed;
    rec_.scores = game::score_table;
    if (out) also_write(out, {});
    recording_now = this;
    keys::record(&recorder::on_change);
    score_file::on_table_found(&recorder::on_table);
}

recorder::~recorder() {
    stop_listening();
}

void recorder::stop_listening() {
    // A recorder that a newer one has replaced must not take away the newer one's callbacks.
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

void recorder::also_write(std::FILE* out, const std::string& path) {
    outs_.push_back({out, false, path});
    std::fputs(head_lines(rec_).c_str(), out);
    std::fflush(out);
}

void recorder::write(const std::string& line) {
    for (output& o : outs_) {
        if (o.broken) continue;
        std::fputs(line.c_str(), o.file);
        std::fputc('\n', o.file);
        // The results of fputs and fputc are not looked at: a failure there stays in the stream's
        // error flag, which ferror reads after the flush.
        if (std::fflush(o.file) != 0 || std::ferror(o.file)) {
            o.broken = true;
            if (!o.shown_path.empty())
                std::fprintf(stderr, "voltrane: the recording %s is cut short here (%s)\n",
                             text::printable(o.shown_path).c_str(), std::strerror(errno));
        }
    }
}

void recorder::on_write_failure(const std::string& path) {
    // Names the first output only, which is the constructor's `out` if one was given.
    if (!outs_.empty()) outs_.front().shown_path = path;
}

void recorder::on_change(const keys::change& c) {
    recorder& self = *recording_now;
    if (self.done_) return;
    // The query number runs on over the whole game and is made relative to the frame: with 500
    // queries before this frame, a change at query 503 is written as query 3.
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
    // The game's own exit ends the recording at once, so an exit in frame 120 writes "exit 120"
    // and no digest for that frame.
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

// After an exit this returns at once; the callbacks then stay registered until the destructor, and
// done_ makes them ignore what they are told.
void recorder::finish() {
    if (done_) return;
    done_ = true;
    // last_frame is the last whole frame: one the window closed in is not part
    // of the recording.
    if (rec_.last_frame > 0) write(end_line(rec_));
    stop_listening();
}

} // namespace replay
