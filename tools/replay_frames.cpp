// Plays a recording back headless and prints a fingerprint of every frame's
// picture, the digests the playback computed and the high-score table it left:
// what a build of the game for another platform must reproduce line for line.
//
//   voltrane_replay_frames RECORDING
//   voltrane_replay_frames --timings RECORDING
//
//   voltrane_replay_frames --picture PNG...
//
// With --picture it prints the fingerprint of each picture file (a
// screenshot, say) in the same words as a frame's, "picture DIGEST PATH", so
// that a picture can be found among a playback's frames.
//
// With --timings it prints, instead of the fingerprints, how long the frames
// took on each screen: the desktop's figures beside the browser's (?bench=).
//
// The playback runs in a temporary folder of its own, so its game overs write
// their scores there and nowhere else.
#include "desktop/png.h"
#include "dev/headless.h"
#include "draw/frame.h"
#include "platform/files.h"
#include "shell/digest.h"
#include "shell/playback.h"
#include "shell/replay.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int print_pictures(int count, char** paths) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        std::ifstream in(paths[i], std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
        const png::rgba_picture pic = png::decode_rgba(bytes);
        if (pic.width != frame::width || pic.height != frame::height) {
            std::fprintf(stderr, "%s: no PNG picture of 800 x 600\n", paths[i]);
            status = 1;
            continue;
        }
        std::vector<std::uint32_t> px(pic.pixels.size() / 4);
        for (std::size_t p = 0; p < px.size(); ++p)
            px[p] = static_cast<std::uint32_t>(pic.pixels[4 * p]) << 16 |
                    static_cast<std::uint32_t>(pic.pixels[4 * p + 1]) << 8 | pic.pixels[4 * p + 2];
        std::printf("picture %016" PRIx64 " %s\n", shell::picture_digest(px), paths[i]);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--picture") return print_pictures(argc - 2, argv + 2);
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
