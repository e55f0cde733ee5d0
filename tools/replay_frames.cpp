// Plays a recording back headless and prints a fingerprint of every frame's
// picture, the digests the playback computed and the high-score table it left:
// what a build of the game for another platform must reproduce line for line.
//
//   voltrane_replay_frames RECORDING
//   voltrane_replay_frames --timings RECORDING
//
// With --timings it prints, instead of the fingerprints, how long the frames
// took on each screen: the desktop's figures beside the browser's (?bench=).
//
// The playback runs in a temporary folder of its own, so its game overs write
// their scores there and nowhere else.
#include "dev/headless.h"
#include "platform/files.h"
#include "shell/playback.h"
#include "shell/replay.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const bool timed = argc == 3 && std::string(argv[1]) == "--timings";
    if (argc != 2 && !timed) {
        std::fprintf(stderr, "usage: %s [--timings] RECORDING\n", argv[0]);
        return 2;
    }
    replay::recording r;
    std::string error;
    if (!replay::load(argv[argc - 1], r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    files::scratch_folder folder;
    if (!folder.enter("voltrane-frames-", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int status = 0;
    if (!dev::start_headless(r.seed, false, error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        status = 1;
    } else {
        const replay::report report = replay::play_back_and_report(r, timed);
        std::fputs(report.text.c_str(), stdout);
        if (report.diverged) status = 1;
    }
    return status;
}
