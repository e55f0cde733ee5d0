// Renders chosen frames of a scripted headless session to PNG files.
//
//   voltrane_snapshot OUTDIR FRAME[,FRAME...] [EVENT...]
//
// OUTDIR is made, with its parents, when it does not exist yet.
// Each EVENT is FRAME:+KEY (press before that frame) or FRAME:-KEY (release),
// KEY one of escape, space, z, left, right, up, down. Frames count from 1 over
// title and play frames alike. The random numbers use a fixed seed, so the same
// script gives the same pictures.
//
// The game-over screen stops the game inside its frame until a key is pressed.
// There, the script's next press is delivered at once, whatever frame it names
// (with any releases before it), since no frame passes before it would come;
// the frames after the wait keep their numbers. When the script has no press
// left, the tool stops there with status 1 and says why.
#include "desktop/png.h"
#include "dev/headless.h"
#include "dev/inject.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/tape.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "world/state.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool key_named(const std::string& name, key& k) {
    // The names a recording gives the keys; "other" stands for no key of the game.
    const std::optional<int> code = replay::key_code(name);
    if (!code || *code == keys::other_key) return false;
    k = static_cast<key>(*code);
    return true;
}

struct event {
    bool press;
    key k;
};

// The script, and the frame under way, for the game-over wait's hook.
std::multimap<int, event> script;
int frame_now = 0;

// Thrown out of the game-over wait when the script has no press to end it.
struct no_key_left {};

void deliver(const event& e) {
    e.press ? inject::press(e.k) : inject::release(e.k);
}

// Called by the game-over wait after its flush: hands it the script's next
// press, with the releases that come before it. Those events are taken off the
// script, so that they are not delivered again when their frame comes.
void on_wait() {
    auto it = script.upper_bound(frame_now); // this frame's own were delivered before it
    while (it != script.end()) {
        const event e = it->second;
        it = script.erase(it);
        deliver(e);
        if (e.press) return;
    }
    // Nothing will ever press a key: the wait would block for good.
    throw no_key_left{};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR FRAME[,FRAME...] [FRAME:+KEY|FRAME:-KEY ...]\n",
                     argv[0]);
        return 2;
    }
    const std::string outdir = argv[1];
    std::set<int> wanted;
    {
        std::stringstream ss(argv[2]);
        std::string item;
        while (std::getline(ss, item, ','))
            wanted.insert(std::atoi(item.c_str()));
    }
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const auto colon = a.find(':');
        key k;
        if (colon == std::string::npos || colon + 2 > a.size() ||
            (a[colon + 1] != '+' && a[colon + 1] != '-') || !key_named(a.substr(colon + 2), k)) {
            std::fprintf(stderr, "bad event '%s'\n", a.c_str());
            return 2;
        }
        script.insert({std::atoi(a.c_str()), event{a[colon + 1] == '+', k}});
    }

    {
        std::error_code made, is_dir;
        std::filesystem::create_directories(outdir, made);
        if (!std::filesystem::is_directory(outdir, is_dir)) {
            std::fprintf(stderr, "cannot make the folder %s: %s\n", outdir.c_str(),
                         made ? made.message().c_str() : "something else is in the way");
            return 1;
        }
    }

    std::string error;
    if (!dev::start_headless(20261215, false, error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return 1;
    }
    keys::set_wait_hook(&on_wait);
    const int last = wanted.empty() ? 0 : *wanted.rbegin();
    int status = 0;
    try {
        for (int frame = 1; frame <= last; ++frame) {
            frame_now = frame;
            auto [from, to] = script.equal_range(frame);
            for (auto it = from; it != to; ++it)
                deliver(it->second);
            if (shell::step() == shell::frame_result::exit) {
                std::printf("the game exited at frame %d\n", frame);
                break;
            }
            if (wanted.count(frame)) {
                char name[64];
                std::snprintf(name, sizeof name, "/frame%05d.png", frame);
                if (!png::save(outdir + name, error)) {
                    std::fprintf(stderr, "cannot write %s%s: %s\n", outdir.c_str(), name,
                                 error.c_str());
                    status = 1;
                    break;
                }
                std::printf("%s%s (mode %d)\n", outdir.c_str(), name, game::mode);
            }
        }
    } catch (const keys::window_closed&) {
    } catch (const no_key_left&) {
        // The loop runs no further than the last frame asked for, and the
        // frame of the wait is not over, so at least that frame is missing:
        // a failure, which a script that goes on to use the pictures must see
        // at once rather than as a missing file later.
        std::fprintf(stderr,
                     "voltrane_snapshot: the game waits for a key in frame %d and the script has "
                     "none left; frames from %d on were not written\n",
                     frame_now, frame_now);
        status = 1;
    }
    keys::set_wait_hook(nullptr);
    shell::shutdown();
    return status;
}
