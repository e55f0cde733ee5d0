// The display in a browser: the game's own 800 x 600 frame put on the page's
// canvas, which the page scales to the window with its shape kept. Frames are
// paced by the browser's animation frames, the page's own vsync; the game's
// loop sleeps between them, so the page stays responsive.
#include "platform/display.h"

#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "platform/screenshot.h"
#include "platform/sdl_internal.h"
#include "shell/timings.h"
#include "web/music.h"
#include "web/rgba.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <memory>

namespace display {
namespace {

constexpr int width = frame::width;
constexpr int height = frame::height;

struct state {
    SDL_Window* window = nullptr; // holds the page's keyboard, focus and gamepad events
    bool video_initialised_here = false;
    bool pacing = false;
    std::vector<std::uint32_t> rgba; // the frame in the canvas's byte order
    // What the frame's blocks held when rgba was last converted from it
    // (raster::canvas::held_blocks and held_colour): a block that held the
    // same colour then and still does is the same in rgba already.
    std::array<raster::canvas::block_set, height> converted_held{};
    std::uint32_t converted_colour = 0;
    unsigned unpaced = 0; // frames since the page last had a turn
    bool unseen = false;  // frames finished and not shown (set_unseen)
    bool unshown = false; // the last frame presented is not on the canvas yet
};
state s;

// clang-format off
// The canvas's picture is a view of the game's own RGBA buffer in the
// module's memory, so each frame goes to the canvas in one copy, the
// browser's own. The view is made anew when the buffer moves or the memory
// grows (which leaves the old view empty).
EM_JS(void, page_put_frame, (const void* rgba, int w, int h), {
    var canvas = Module["canvas"];
    if (!canvas) return;
    var picture = Module.voltranePicture;
    // SDL empties the canvas when a run's window closes: the next run sets it up anew.
    if (!picture || canvas.width !== w || canvas.height !== h || Module.voltranePixels !== rgba ||
        picture.data.buffer !== HEAPU8.buffer) {
        if (canvas.width !== w) canvas.width = w;
        if (canvas.height !== h) canvas.height = h;
        Module.voltraneContext = canvas.getContext("2d", {alpha: false});
        Module.voltranePicture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
        Module.voltranePixels = rgba;
    }
    Module.voltraneContext.putImageData(Module.voltranePicture, 0, 0);
    // The first picture: the page does then what could wait for it, and the
    // benchmark notes when the browser next draws the page, with it there.
    if (!Module.voltraneShown) {
        Module.voltraneShown = true;
        requestAnimationFrame(function() { window.voltraneFirstFrame = performance.now(); });
        if (Module["onFirstFrame"]) Module["onFirstFrame"]();
    }
});

EM_ASYNC_JS(void, page_next_frame, (), {
    await new Promise(function(resume) { requestAnimationFrame(function() { resume(); }); });
});

// A turn for the page between two unpaced frames, as short as the browser
// allows: a message to itself runs as soon as the tasks already waiting have
// had theirs, where a zero timeout waits at least 4 ms once timeouts nest
// (every resumption of the game runs in the last one), the time of a dozen
// frames each time.
EM_ASYNC_JS(void, page_take_turn, (), {
    await new Promise(function(resume) {
        var turns = Module.voltraneTurns || (Module.voltraneTurns = new MessageChannel());
        turns.port1.onmessage = function() { resume(); };
        turns.port2.postMessage(0);
    });
});

EM_JS(void, page_toggle_fullscreen, (), {
    var stage = document.getElementById("stage") || Module["canvas"];
    if (document.fullscreenElement) {
        document.exitFullscreen();
    } else if (stage && stage.requestFullscreen) {
        stage.requestFullscreen().catch(function() {});
    }
});

EM_JS(int, page_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });
// clang-format on

void show_picture() {
    if (!frame::get()) return;
    const frame::covered with_cover;
    if (s.rgba.empty()) {
        s.rgba.resize(static_cast<std::size_t>(width) * height);
        s.converted_held.fill(0);
    }
    // Only read: the frame's blocks that hold the clear's colour stay known,
    // and the next clear need not write them again.
    const raster::canvas& shown = *frame::get();
    const std::uint32_t* px = shown.pixels();
    // Most of a play frame is the clear's black, as it was in the frame shown
    // before: only the other blocks are converted again.
    constexpr int block = raster::canvas::block_pixels;
    using block_set = raster::canvas::block_set;
    constexpr int blocks_in_row = (width + block - 1) / block;
    static_assert(blocks_in_row < 64);
    constexpr block_set all = (block_set{1} << blocks_in_row) - 1u;
    const bool same_colour = shown.held_colour() == s.converted_colour;
    for (int row = 0; row < height; ++row) {
        const block_set held = shown.held_blocks(row);
        block_set& was = s.converted_held[static_cast<std::size_t>(row)];
        block_set todo = all & ~(same_colour ? held & was : block_set{0});
        was = held;
        const std::size_t at = static_cast<std::size_t>(row) * width;
        while (todo) {
            const int first = std::countr_zero(todo);
            const int end = first + std::countr_one(todo >> first);
            todo &= ~((block_set{1} << end) - 1u);
            const int x0 = first * block, x1 = std::min(width, end * block);
            web_rgba::convert(px + at + x0, s.rgba.data() + at + x0,
                              static_cast<std::size_t>(x1 - x0));
        }
    }
    s.converted_colour = shown.held_colour();
    page_put_frame(s.rgba.data(), width, height);
}

} // namespace

namespace internal {
SDL_Renderer* renderer() {
    return nullptr; // the page's canvas needs none
}
std::vector<std::uint32_t> shown_frame() {
    // The canvas shows the frame pixel for pixel; the page does the scaling.
    std::vector<std::uint32_t> px = frame::read_pixels();
    for (auto& p : px)
        p &= 0xffffffu;
    return px;
}
} // namespace internal

void show_frame() {
    show_picture();
    frame::presented();
}

bool open(const options& opt, std::string& error) {
    close();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        s.video_initialised_here = true;
    }
    // The window is the canvas itself; through it SDL hears the page's keys.
    // A headless game (a recording watched for a test) takes no keys.
    if (!opt.headless) {
        s.window = SDL_CreateWindow("VOLTRANE", 0, 0, width, height, 0);
        if (!s.window) {
            error = std::string("cannot open the page's canvas: ") + SDL_GetError();
            close();
            return false;
        }
    }
    frame::make();
    s.pacing = opt.pacing && !opt.headless;
    draw::internal::apply_defaults();
    if (opt.once_shown) opt.once_shown();
    return true;
}

void close() {
    // The canvas is left with the last frame, as when every frame goes to it.
    if (s.unshown) show_picture();
    s.unshown = false;
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    frame::drop();
    if (s.video_initialised_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.video_initialised_here = false;
}

std::string describe() {
    if (!frame::get()) return "closed";
    return std::string("the page's canvas, 800x600, pacing ") + pacing_mode();
}

const char* pacing_mode() {
    return s.pacing ? "vsync" : "none";
}

void set_unseen(bool unseen) {
    s.unseen = unseen;
}

void present() {
    if (!frame::get()) return;
    if (s.unseen) {
        draw::internal::flush();
        frame::presented();
        return;
    }
    draw::internal::flush();
    // Unpaced, the page must still get a turn now and then, every 60th frame.
    // Between two turns nothing but the game runs: neither the browser's
    // drawing nor any script of the page can see the canvas, so only the
    // frame before a turn goes to it (and the last, as the display closes).
    const bool turn = !s.pacing && ++s.unpaced % 60 == 0;
    s.unshown = !s.pacing && !turn;
    // Handing the picture over and the page's turn are no part of making the
    // frame, and a desktop playing back headless has neither: the frame's
    // timings leave them out (shell::set_aside).
    using clock = std::chrono::steady_clock;
    if (!s.unshown) {
        const auto from = clock::now();
        show_picture();
        shell::set_aside(clock::now() - from);
    }
    screenshot::internal::at_present();
    frame::presented();
    web_music::each_frame();
    if (s.pacing || turn) {
        const auto from = clock::now();
        if (s.pacing)
            page_next_frame();
        else
            page_take_turn();
        shell::set_aside(clock::now() - from);
    }
}

void toggle_fullscreen() {
    page_toggle_fullscreen();
}

bool windowed() {
    return page_fullscreen() == 0;
}

} // namespace display
