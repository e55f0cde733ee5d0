#pragma once
// Runs the real platform layer headless: SDL's dummy video and audio drivers,
// the software renderer on an off-screen 800 x 600 surface, no pacing, and a
// fixed clock for the random numbers.
#include "platform/display.h"
#include "platform/inject.h"
#include "shell/shell.h"

#include <SDL.h>
#include <cstdint>
#include <gtest/gtest.h>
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
    const std::uint32_t p = display::read_pixel(x, y);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}

// The drawing layer alone, on a cleared black screen.
class display_test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        display::options opt;
        opt.headless = true;
        opt.pacing = false;
        ASSERT_TRUE(display::open(opt, error)) << error;
    }
    void TearDown() override {
        display::close();
        SDL_Quit();
    }
};

// The whole game after start-up, on its first title frame's doorstep.
class game_test : public ::testing::Test {
  protected:
    void SetUp() override { start(); }
    void TearDown() override { shell::shutdown(); }

    void start(std::uint64_t clock = 1700000000123ULL, bool music = false) {
        shell::startup_options opt;
        opt.headless = true;
        opt.music = music;
        opt.clock = clock;
        std::string error;
        ASSERT_TRUE(shell::startup(opt, error)) << error;
    }
    void restart(std::uint64_t clock, bool music = false) {
        shell::shutdown();
        start(clock, music);
    }
};

} // namespace harness
