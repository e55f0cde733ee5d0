/*
 * Sets SDL's driver variables before shell::startup runs, then passes it the caller's options.
 */
#include "dev/headless.h"

#include "shell/shell.h"

#include <cstdlib>

namespace dev {

bool start_headless(std::uint64_t clock, bool music, std::string& error) {
    // The final 0 keeps a value already set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    shell::startup_options opt;
    opt.headless = true;
    opt.music = music;
    opt.clock = clock;
    return shell::startup(opt, error);
}

} // namespace dev
