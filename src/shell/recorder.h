#pragma once
// The recorder: writes down the game being played, in the format of shell/replay.h.
#include "platform/keys.h"
#include "platform/tape.h"
#include "shell/replay.h"
#include "shell/shell.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace replay {

// Records the game that shell::startup has just started with the clock value
// `seed`, from its first frame. Each line goes to `out` (when given) the moment
// it is known, so a crash loses nothing the game had seen.
class recorder {
  public:
    explicit recorder(std::uint64_t seed, std::FILE* out = nullptr);
    ~recorder();
    recorder(const recorder&) = delete;
    recorder& operator=(const recorder&) = delete;

    // Around each shell::step().
    void begin_frame();
    void end_frame(shell::frame_result result);
    // Ends the recording after the last whole frame (unless the game exited).
    void finish();

    const recording& result() const { return rec_; }

    // A line that cannot be written ends the writing. From this call on, that
    // is said once on stderr, naming `path`; otherwise it shows only in the
    // stream's error flag.
    void on_write_failure(const std::string& path);

    // Writes every line into `out` too, from the head on, a line that cannot
    // be written there said once on stderr, naming `path`. Before the first
    // frame.
    void also_write(std::FILE* out, const std::string& path);

  private:
    static void on_change(const keys::change& c);
    static void on_table(const std::array<std::int32_t, 21>& found);
    void stop_listening();
    void write(const std::string& line);

    struct output {
        std::FILE* file;
        bool broken = false;    // a line could not be written; none is written now
        std::string shown_path; // said on stderr when a line cannot be written
    };

    recording rec_;
    std::vector<output> outs_;
    std::uint32_t frame_ = 0;       // the frame under way, or the last one
    std::uint64_t frame_start_ = 0; // key queries made before it
    bool done_ = false;
};

} // namespace replay
