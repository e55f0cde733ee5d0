// Plays a recording back headless and prints a fingerprint of every frame's
// picture, the digests the playback computed and the high-score table it left:
// what a build of the game for another platform must reproduce line for line.
//
//   voltrane_replay_frames RECORDING
//
// The playback runs in a temporary folder of its own, so its game overs write
// their scores there and nowhere else.
#include "dev/headless.h"
#include "shell/digest.h"
#include "shell/replay.h"
#include "world/state.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void print_picture(std::uint32_t frame) {
    std::printf("frame %" PRIu32 " %016" PRIx64 "\n", frame, shell::picture_digest());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECORDING\n", argv[0]);
        return 2;
    }
    replay::recording r;
    std::string error;
    if (!replay::load(argv[1], r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string folder =
        (std::filesystem::temp_directory_path() / "voltrane-frames-XXXXXX").string();
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) {
        std::perror("cannot make a folder to play back in");
        return 1;
    }
    int status = 0;
    if (!dev::start_headless(r.seed, false, error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        status = 1;
    } else {
        const replay::playback p = replay::play_back(r, print_picture);
        for (const auto& d : p.digests)
            std::printf("digest %" PRIu32 " %016" PRIx64 "\n", d.frame, d.digest);
        std::printf("scores");
        for (const std::int32_t v : game::score_table)
            std::printf(" %" PRId32, v);
        std::printf("\nplayed %" PRIu32 " frames, %" PRIu32 " digests as recorded%s\n", p.frames,
                    p.digests_checked, p.diverged ? ", DIVERGED" : "");
        if (p.diverged) status = 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
