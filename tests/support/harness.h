#pragma once
// Runs the real platform layer headless: SDL's dummy video and audio drivers,
// the software renderer on an off-screen 800 x 600 surface, no pacing, and a
// fixed clock for the random numbers.
#include "dev/headless.h"
#include "dev/inject.h"
#include "draw/frame.h"
#include "platform/display.h"
#include "platform/files.h"
#include "shell/shell.h"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace harness {

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline rgb pixel(int x, int y) {
    const std::uint32_t p = frame::read_pixel(x, y);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}

// Starts SDL's events and opens the display off-screen, unpaced.
inline void open_headless_display() {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::string error;
    display::options opt;
    opt.headless = true;
    opt.pacing = false;
    ASSERT_TRUE(display::open(opt, error)) << error;
}

// The drawing layer alone, on a cleared black screen.
class display_test : public ::testing::Test {
  protected:
    void SetUp() override { open_headless_display(); }
    void TearDown() override {
        display::close();
        SDL_Quit();
    }
};

// A fresh empty directory, made the working directory for as long as the
// object lives and then removed with everything in it. The game reads and
// writes its score file in the working directory: a test must never touch one
// in the source or build tree, nor see one another test left behind.
class scratch_directory {
  public:
    scratch_directory() {
        std::string error;
        if (!folder_.enter("voltrane-test-", error)) throw std::runtime_error(error);
    }
    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    files::scratch_folder folder_;
};

// The whole game after start-up, on its first title frame's doorstep, in a
// scratch working directory of its own.
class game_test : public ::testing::Test {
  protected:
    void SetUp() override { start(); }
    void TearDown() override { shell::shutdown(); }

    scratch_directory scratch;

    void start(std::uint64_t clock = 1700000000123ULL, bool music = false) {
        std::string error;
        ASSERT_TRUE(dev::start_headless(clock, music, error)) << error;
    }
    void restart(std::uint64_t clock, bool music = false) {
        shell::shutdown();
        start(clock, music);
    }
};

} // namespace harness
