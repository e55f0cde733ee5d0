#include "platform/display.h"

#include "platform/assets.h"
#include "platform/pacer.h"
#include "platform/sdl_internal.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <png.h>

namespace display {
namespace {

struct state {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // headless target
    bool video_initialised_here = false;
    bool pacing = false;
    bool vsync = false;
    std::optional<pacing::frame_timer> timer; // pacing without vsync
    pacing::ns last_present = 0;              // pacing with vsync
    const char* forced_renderer = nullptr;
    const char* screen = "";
    unsigned generation = 0;
};
state s;

bool fail(std::string& error, const std::string& why) {
    error = why;
    close();
    return false;
}

// Times presents with vsync on, for up to a second: three in a row of 16 +/- 1
// ms mean a 60 Hz display, which then paces the game by itself. Anything else
// (no vsync, 120 Hz, 144 Hz, a compositor that ignores the request) is paced
// by the timer instead. Uneven presents at first (a window still settling) do
// not end the measurement.
bool measure_60hz() {
    pacing::refresh_probe probe(pacing::now());
    pacing::ns last = 0;
    for (;;) {
        SDL_RenderClear(s.renderer);
        SDL_RenderPresent(s.renderer);
        const pacing::ns now = pacing::now();
        switch (probe.presented(now)) {
        case pacing::refresh_probe::verdict::sixty_hz:
            return true;
        case pacing::refresh_probe::verdict::other:
            return false;
        case pacing::refresh_probe::verdict::undecided:
            break;
        }
        // A present that did not wait for anything would otherwise have this
        // loop spin for the whole second; a short nap still lets a display
        // that does wait show its own rhythm in the next presents.
        if (last != 0 && now - last < pacing::refresh_probe::no_wait)
            pacing::sleep_until(now + 2'000'000);
        last = now;
    }
}

// True when this display can only give OpenGL in software: an X server without
// DRI (Xvfb, a remote display) has no direct rendering. Its "accelerated"
// renderer would then cost far more, to start and per frame, than SDL's own
// software renderer, which only has to copy 2D pixels. Known from one query,
// without loading any OpenGL driver.
bool software_opengl_only(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    int op = 0, ev = 0, err = 0;
    Display* x = wm.info.x11.display;
    return !XQueryExtension(x, "DRI3", &op, &ev, &err) &&
           !XQueryExtension(x, "DRI2", &op, &ev, &err) &&
           !XQueryExtension(x, "NV-GLX", &op, &ev, &err);
}

// Whether a window manager runs on this X display (one that follows the desktop
// conventions announces itself on the root window). Other displays are assumed
// to have one.
bool window_manager_running(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
    Display* x = wm.info.x11.display;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int r = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                     &format, &count, &after, &data);
    const bool running = r == Success && data && count == 1;
    if (data) XFree(data);
    return running;
}

// The name desktops know the game by: its desktop entry is <app id>.desktop
// with StartupWMClass=<app id>, and docks and task switchers match a running
// window to that entry by its X11 WM_CLASS (Wayland: its app id). SDL reads
// the name when its video starts, from its hint or, in older versions, from
// the environment; a name the player set in the environment is kept.
constexpr const char* app_id = "io.github.voltrane.Voltrane";

void name_window_class() {
    for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
        setenv(variable, app_id, 0);
        SDL_SetHint(variable, std::getenv(variable));
    }
}

// The game's icon on its window (title bars, task switchers, docks that do
// not look the desktop entry up), from the picture embedded in the game.
void set_window_icon(SDL_Window* window) {
    const auto bytes = asset_store::open("incbin::window_icon.png");
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
        return;
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(img));
    const int pitch = static_cast<int>(PNG_IMAGE_ROW_STRIDE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), pitch, nullptr)) {
        png_image_free(&img);
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), static_cast<int>(img.width),
                                                           static_cast<int>(img.height), 32, pitch,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon); // SDL keeps a copy
    SDL_FreeSurface(icon);
}

bool open_window(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Without a Wayland session, probing for one only makes libwayland print
    // its own complaints; X11 and the console are the places left to look.
    if ((!asked || !*asked) && (!wayland || !*wayland))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    name_window_class();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            const char* x11 = std::getenv("DISPLAY");
            if ((!x11 || !*x11) && (!wayland || !*wayland))
                return fail(error, "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY "
                                   "is set");
            if (!asked || !*asked)
                return fail(error,
                            std::string("cannot open a display: no display answers at ") +
                                (wayland && *wayland ? "WAYLAND_DISPLAY=" + std::string(wayland)
                                                     : "DISPLAY=" + std::string(x11)) +
                                " (" + SDL_GetError() + ")");
            return fail(error, std::string("cannot open a display: ") + SDL_GetError());
        }
        s.video_initialised_here = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    // Without a display SDL quietly picks an invisible driver; a game nobody can
    // see is worse than a clear message, unless someone asked for it on purpose.
    if ((!asked || !*asked) && (name == "offscreen" || name == "dummy"))
        return fail(error, "cannot open a display: no X11 or Wayland display found (is DISPLAY "
                           "or WAYLAND_DISPLAY set?)");

    s.window = SDL_CreateWindow("VOLTRANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window) return fail(error, std::string("cannot open a display: ") + SDL_GetError());
    set_window_icon(s.window);

    const int index = SDL_GetWindowDisplayIndex(s.window);
    SDL_Rect bounds{};
    if (index >= 0 && !window_manager_running(s.window) &&
        SDL_GetDisplayBounds(index, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        // A bare X server (a kiosk, a cabinet, Xvfb): full-screen is a state only a
        // window manager grants, so asking SDL for it would leave an 800 x 600
        // window in the middle of a larger screen while SDL, believing itself
        // full-screen, renders the whole screen's size into it. A borderless
        // window over the whole screen is full-screen here; the picture is
        // scaled to it, letterboxed where the shape differs. The pointer, hidden
        // and always over the window, keeps the keyboard with it.
        SDL_SetWindowBordered(s.window, SDL_FALSE);
        SDL_SetWindowSize(s.window, bounds.w, bounds.h);
        SDL_SetWindowPosition(s.window, bounds.x, bounds.y);
        s.screen = bounds.w == width && bounds.h == height
                       ? "800x600 screen covered by a borderless window"
                       : "screen covered by a borderless window, scaled";
    } else {
        // A true 800 x 600 mode at 60 Hz where the screen has one; otherwise the
        // desktop's own mode with the picture scaled up and letterboxed.
        SDL_DisplayMode want{SDL_PIXELFORMAT_RGB888, width, height, 60, nullptr};
        SDL_DisplayMode got{};
        bool exclusive = false;
        if (index >= 0 && SDL_GetClosestDisplayMode(index, &want, &got) && got.w == width &&
            got.h == height && got.refresh_rate == 60 &&
            SDL_SetWindowDisplayMode(s.window, &got) == 0)
            exclusive = SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN) == 0;
        if (!exclusive) SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        s.screen = exclusive ? "800x600 full-screen mode" : "desktop full-screen, letterboxed";
    }
    SDL_ShowWindow(s.window);

    if (s.forced_renderer) {
        // Asked for by name (the drawing tests check each renderer): that one or none.
        for (int i = 0; i < SDL_GetNumRenderDrivers() && !s.renderer; ++i) {
            SDL_RendererInfo info{};
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name &&
                std::string(info.name) == s.forced_renderer)
                s.renderer = SDL_CreateRenderer(s.window, i, 0);
        }
        if (!s.renderer)
            return fail(error, std::string("cannot open the ") + s.forced_renderer +
                                   " renderer: " + SDL_GetError());
    }
    if (!s.renderer && !software_opengl_only(s.window))
        s.renderer =
            SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s.renderer) {
        // The software renderer is several times faster on X11 when SDL does not
        // try to push its frames through an accelerated path.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!s.renderer) return fail(error, std::string("cannot open a display: ") + SDL_GetError());
    SDL_RenderSetLogicalSize(s.renderer, width, height);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WarpMouseInWindow(s.window, width / 2, height / 2);
    return true;
}

} // namespace

namespace internal {
SDL_Renderer* renderer() {
    return s.renderer;
}
unsigned generation() {
    return s.generation;
}
} // namespace internal

bool open(const options& opt, std::string& error) {
    close();
    if (opt.headless) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                return fail(error, std::string("cannot start SDL video: ") + SDL_GetError());
            s.video_initialised_here = true;
        }
        s.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!s.surface) return fail(error, SDL_GetError());
        s.renderer = SDL_CreateSoftwareRenderer(s.surface);
        if (!s.renderer) return fail(error, SDL_GetError());
    } else {
        s.forced_renderer = opt.renderer.empty() ? nullptr : opt.renderer.c_str();
        const bool opened = open_window(error);
        s.forced_renderer = nullptr;
        if (!opened) return false;
    }
    ++s.generation;
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);

    s.pacing = opt.pacing && !opt.headless;
    s.vsync = false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    // Only a renderer that asked for vsync can have it; the others go straight to the
    // timer. SDL's software renderer reports vsync for a window too, but it copies
    // its frames to the window without waiting for anything, and measuring it would
    // only cost a second of start-up.
    if (s.pacing && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
        !(info.flags & SDL_RENDERER_SOFTWARE)) {
        s.vsync = measure_60hz();
        if (!s.vsync) SDL_RenderSetVSync(s.renderer, 0);
    }
    s.timer.emplace(pacing::now()); // the first frame is due at once
    s.last_present = pacing::now();
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    draw::internal::apply_defaults();
    return true;
}

void close() {
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.surface) SDL_FreeSurface(s.surface);
    if (s.window) SDL_DestroyWindow(s.window);
    s.renderer = nullptr;
    s.surface = nullptr;
    s.window = nullptr;
    if (s.video_initialised_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.video_initialised_here = false;
}

bool is_open() {
    return s.renderer != nullptr;
}

std::string describe() {
    if (!s.renderer) return "closed";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    std::string d = std::string(info.name ? info.name : "?") + " renderer, ";
    if (!s.window) return d + "off-screen 800x600";
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    d += s.screen;
    return d + ", output " + std::to_string(w) + "x" + std::to_string(h) + ", pacing " +
           pacing_mode();
}

const char* pacing_mode() {
    if (!s.pacing) return "none";
    return s.vsync ? "vsync" : "timer";
}

void present() {
    if (!s.renderer) return;
    // Sleeps to absolute deadlines on the monotonic clock, never spinning: a
    // wake-up a little late does not move the next deadline.
    draw::internal::flush();
    if (s.pacing && !s.vsync) pacing::sleep_until(s.timer->due(pacing::now()));
    SDL_RenderPresent(s.renderer);
    if (s.pacing && s.vsync) {
        // A minimised or covered window may stop waiting for the vertical blank;
        // the game must not run fast then. At a true 60 Hz this never sleeps.
        pacing::sleep_until(pacing::vsync_hold(s.last_present, pacing::now()));
        s.last_present = pacing::now();
    }
}

std::vector<std::uint32_t> read_pixels() {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    if (!s.renderer) return px;
    draw::internal::flush();
    SDL_RenderFlush(s.renderer);
    SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), width * 4);
    for (auto& p : px)
        p &= 0xffffffu;
    return px;
}

std::uint32_t read_pixel(int x, int y) {
    if (!s.renderer || x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::uint32_t p = 0;
    SDL_Rect r{x, y, 1, 1};
    draw::internal::flush();
    SDL_RenderFlush(s.renderer);
    SDL_RenderReadPixels(s.renderer, &r, SDL_PIXELFORMAT_RGB888, &p, 4);
    return p & 0xffffffu;
}

bool save_png(const std::string& path, std::string& error) {
    const auto px = read_pixels();
    std::vector<unsigned char> rgb(px.size() * 3);
    for (std::size_t i = 0; i < px.size(); ++i) {
        rgb[i * 3 + 0] = static_cast<unsigned char>(px[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(px[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(px[i]);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = width;
    img.height = height;
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        error = img.message;
        return false;
    }
    return true;
}

} // namespace display
