// Tests run headless, with SDL's dummy video and audio drivers, however they
// are started: ctest's per-test environment carries only one variable through
// test discovery, and a plain run of the test binary carries none. A runner
// that chose otherwise (the OpenGL drawing tests choose X11) keeps its choice.
#include <cstdlib>

namespace {
const bool headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace
