#pragma once
// The display: the full-screen 800 x 600 window, its renderer and frame pacing.
#include <cstdint>
#include <string>
#include <vector>

namespace display {

constexpr int width = 800;
constexpr int height = 600;

struct options {
    // Draw into an 800 x 600 software surface instead of a window (tests, tools).
    bool headless = false;
    // Pace presents to 60 frames per second (never in headless runs).
    bool pacing = true;
    // One of SDL's renderers by name ("opengl", "software") instead of the one
    // that suits the display best; opening fails when that one cannot be had.
    // Only for a window (the drawing tests run on each renderer in turn).
    std::string renderer;
};

// Opens the display and resets the drawing state. On failure `error` says why
// and nothing is left open.
bool open(const options& opt, std::string& error);
void close();
bool is_open();

// Shows the finished frame and waits for the next frame's turn.
void present();

// The renderer, mode and pacing in use, in a few words (benchmark, diagnostics).
std::string describe();

// How presents are paced, for diagnostics: "vsync", "timer" or "none".
const char* pacing_mode();

// The pixels last drawn (before or after present), 0xRRGGBB per pixel, row by row.
std::vector<std::uint32_t> read_pixels();
std::uint32_t read_pixel(int x, int y);

// Writes the current picture to a PNG file.
bool save_png(const std::string& path, std::string& error);

} // namespace display
