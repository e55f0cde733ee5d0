#include "platform/display.h"

#include "desktop/pacer.h"
#include "desktop/png.h"
#include "desktop/x11_probes.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "platform/assets.h"
#include "platform/screenshot.h"
#include "platform/sdl_internal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace display {
namespace {

constexpr int width = frame::width;
constexpr int height = frame::height;

// The kinds of full-screen: a borderless window over the whole screen of a
// bare X server, a true 800 x 600 mode, and the desktop's own mode.
enum class full_kind { cover, exclusive, desktop };

struct state {
    // The game draws its frame itself (draw/frame.h). Where the machine draws
    // its windows in software and the window is 800 x 600, the frame is the
    // window's own surface: drawn straight into it and presented as it is,
    // with no copy. Otherwise a window shows the frame, kept in memory of its
    // own, through one streaming texture on whatever renderer the machine has,
    // scaled with its shape kept. Off-screen there is the frame alone.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* shown = nullptr; // the frame on its way to the screen
    // The window's surface while the frame is drawn into it (no renderer then).
    SDL_Surface* surface = nullptr;
    // The software path: the window's surface is the frame whenever the
    // window is 800 x 600 and the surface's pixels are the frame's own kind.
    bool surface_allowed = false;
    bool video_initialised_here = false;
    bool pacing = false;
    bool vsync = false;
    std::optional<pacing::frame_timer> timer; // pacing without vsync
    pacing::ns last_present = 0;              // pacing with vsync
    const char* forced_renderer = nullptr;
    const char* screen = "";
    // Full-screen or window, and the full-screen to go back to from a window
    // (none yet for a game started in a window).
    bool windowed = false;
    std::optional<full_kind> full;
    bool bare_x = false; // an X server without a window manager
    // Where the window was, and its size, when it last went full-screen.
    SDL_Rect window_rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    bool watching = false; // window events watched (see show_kept)
    bool unseen = false;   // frames finished and not shown (set_unseen)
    // Opening's work left until the first picture is on the screen, done as
    // the next one is shown (finish_opening).
    bool opening_left = false;
    bool shown_once = false;
    void (*once_shown)() = nullptr;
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
    const png::rgba_picture pic = png::decode_rgba(asset_store::open("incbin::window_icon.png"));
    if (pic.pixels.empty()) return;
    std::vector<unsigned char> rgba = pic.pixels;
    const int pitch = pic.width * 4;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), pic.width, pic.height, 32,
                                                           pitch, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon); // SDL keeps a copy
    SDL_FreeSurface(icon);
}

// No window manager on this X display, and a screen whose size is known: the
// place for a cover.
bool bare_x_server(SDL_Window* window) {
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds{};
    return index >= 0 && !window_manager_running(window) &&
           SDL_GetDisplayBounds(index, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
}

// Makes the window full-screen of the kind given, or of the desktop kind where
// the screen has no true 800 x 600 mode at 60 Hz. Says which in s.screen.
void enter_fullscreen(full_kind kind) {
    const int index = SDL_GetWindowDisplayIndex(s.window);
    if (kind == full_kind::cover) {
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(index, &bounds);
        SDL_SetWindowBordered(s.window, SDL_FALSE);
        // Each of these waits on the X server several times over, even for a
        // window already where it is asked to be (an 800 x 600 screen).
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        if (w != bounds.w || h != bounds.h) SDL_SetWindowSize(s.window, bounds.w, bounds.h);
        SDL_GetWindowPosition(s.window, &x, &y);
        if (x != bounds.x || y != bounds.y) SDL_SetWindowPosition(s.window, bounds.x, bounds.y);
        s.screen = bounds.w == width && bounds.h == height
                       ? "800x600 screen covered by a borderless window"
                       : "screen covered by a borderless window, scaled";
        s.full = full_kind::cover;
        return;
    }
    bool exclusive = false;
    if (kind == full_kind::exclusive) {
        SDL_DisplayMode want{SDL_PIXELFORMAT_RGB888, width, height, 60, nullptr};
        SDL_DisplayMode got{};
        if (index >= 0 && SDL_GetClosestDisplayMode(index, &want, &got) && got.w == width &&
            got.h == height && got.refresh_rate == 60 &&
            SDL_SetWindowDisplayMode(s.window, &got) == 0)
            exclusive = SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    // The desktop kind never touches the monitor's mode (nor, on a desktop of
    // several monitors, their arrangement): the window covers the monitor it
    // is on.
    if (!exclusive) SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.screen = exclusive ? "800x600 full-screen mode" : "desktop full-screen, letterboxed";
    s.full = exclusive ? full_kind::exclusive : full_kind::desktop;
}

// A bare X server gives the keyboard to the window under the pointer; a
// window that need not be under it takes the keyboard itself. With a window
// manager, the manager decides.
void take_keyboard() {
    if (s.bare_x) SDL_SetWindowInputFocus(s.window);
}

// Back to the window as it was left (800 x 600 in the middle of the screen
// for a game started full-screen), one the player may resize.
void leave_fullscreen() {
    if (s.full == full_kind::cover) {
        SDL_SetWindowBordered(s.window, SDL_TRUE);
        SDL_SetWindowPosition(s.window, s.window_rect.x, s.window_rect.y);
    } else {
        // SDL puts the window back where it was; a window manager places it
        // by its frame, which SDL knows better than the game.
        SDL_SetWindowFullscreen(s.window, 0);
    }
    SDL_SetWindowSize(s.window, s.window_rect.w, s.window_rect.h);
    s.screen = "a window";
}

// A window surface that can be the frame: 800 x 600, 0x00RRGGBB row by row,
// rows packed, no locking.
bool fits(const SDL_Surface* sf) {
    return sf && sf->w == width && sf->h == height && sf->format &&
           sf->format->format == SDL_PIXELFORMAT_RGB888 && sf->pitch == width * 4 &&
           !SDL_MUSTLOCK(sf) && sf->pixels;
}

// The window's surface, when it can be the frame; null otherwise, and then
// this display shows the frame through the texture for good.
SDL_Surface* usable_surface() {
    SDL_Surface* sf = SDL_GetWindowSurface(s.window);
    if (fits(sf)) return sf;
    s.surface_allowed = false;
    return nullptr;
}

// The window's surface is about to go (a new size makes SDL make another at
// its next request): the frame, the picture so far included, moves back into
// memory of its own. Drawing not yet done goes there too.
void leave_surface() {
    if (!s.surface) return;
    if (raster::canvas* c = frame::get()) c->draw_into(nullptr);
    s.surface = nullptr;
}

void drop_renderer() {
    if (s.shown) SDL_DestroyTexture(s.shown);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    s.shown = nullptr;
    s.renderer = nullptr;
}

bool make_renderer(std::string& error);

// The frame goes where the window shows it as it is now: straight into the
// window's surface on the software path at 800 x 600; through the texture,
// scaled, at any other size or on a renderer of the GPU. Called before each
// picture is shown: a window that changed size changes the path.
bool choose_path(std::string& error) {
    if (!s.window || !frame::get()) return true;
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    if (s.surface_allowed && w == width && h == height) {
        if (s.surface) return true;
        // The software renderer draws into the same surface; it goes first.
        drop_renderer();
        if (SDL_Surface* sf = usable_surface()) {
            frame::get()->draw_into(static_cast<std::uint32_t*>(sf->pixels));
            s.surface = sf;
            return true;
        }
    }
    leave_surface();
    if (s.renderer) return true;
    return make_renderer(error);
}

bool choose_path() {
    std::string error;
    return choose_path(error);
}

// Puts the frame as it is on the renderer's output: copied into the texture
// and scaled into the output, black bars where the shapes differ. At the
// game's own size every pixel is shown as it is.
bool compose_picture() {
    if (!s.renderer || !s.shown || !frame::get()) return false;
    {
        const frame::covered with_cover;
        SDL_UpdateTexture(s.shown, nullptr, frame::get()->pixels(), width * 4);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    SDL_SetTextureScaleMode(s.shown,
                            w == width && h == height ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.shown, nullptr, nullptr);
    return true;
}

void show_picture() {
    choose_path();
    if (s.surface) {
        // The frame is what the window shows: the cover goes on it for as long
        // as it takes to hand it over, and comes off again.
        const frame::covered with_cover;
        frame::get()->settle(); // SDL reads the surface's memory itself
        SDL_UpdateWindowSurface(s.window);
    } else if (compose_picture())
        SDL_RenderPresent(s.renderer);
}

// Shows the picture presented last again, scaled to the window as it is now,
// when no frame is being drawn: the frame in memory still holds it. A window
// that was covered (a notification, a dialog, another window dragged across)
// or changed size would otherwise stay blank in places while the game waits
// for a key (game over) and draws nothing. A frame being drawn is left alone:
// it is shown whole when it is presented.
void show_kept() {
    if (!frame::under_way()) show_picture();
}

// The window settles at its new size some time after a switch (a window
// manager answers when it will), or is uncovered: the picture is shown again
// each time, while the game is not drawing one of its own.
int SDLCALL watch_window(void*, SDL_Event* ev) {
    if (ev->type != SDL_WINDOWEVENT || !s.window ||
        ev->window.windowID != SDL_GetWindowID(s.window))
        return 0;
    // A new size has SDL drop the window's surface at its next request: the
    // frame leaves it now, in the middle of a frame too, and finds its place
    // again when it is next shown.
    if (ev->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
        ev->window.event == SDL_WINDOWEVENT_RESIZED)
        leave_surface();
    if (ev->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
        ev->window.event == SDL_WINDOWEVENT_EXPOSED)
        show_kept();
    return 0;
}

// A renderer for the window and the texture the frame goes through: the one
// asked for by name, or one of the GPU with vsync, or SDL's software renderer.
bool make_renderer(std::string& error) {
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
    if (!s.renderer && !s.surface_allowed && !software_opengl_only(s.window))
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
    s.shown = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!s.shown) return fail(error, std::string("cannot open a display: ") + SDL_GetError());
    SDL_SetTextureBlendMode(s.shown, SDL_BLENDMODE_NONE);
    return true;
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

    // Resizable from the start, full-screen or not: making it resizable only on
    // leaving full-screen has SDL move the window to where it last knew it, the
    // corner of the screen, and a window manager slow to restore the window
    // obeys that move after its own.
    s.window =
        SDL_CreateWindow("VOLTRANE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!s.window) return fail(error, std::string("cannot open a display: ") + SDL_GetError());
    set_window_icon(s.window);

    s.bare_x = bare_x_server(s.window);
    if (s.bare_x) {
        // A bare X server (a kiosk, a cabinet, Xvfb): full-screen is a state only a
        // window manager grants, so asking SDL for it would leave an 800 x 600
        // window in the middle of a larger screen while SDL, believing itself
        // full-screen, renders the whole screen's size into it. A borderless
        // window over the whole screen is full-screen here, whichever kind was
        // asked for; the picture is scaled to it, letterboxed where the shape
        // differs. The pointer, hidden and always over the window, keeps the
        // keyboard with it.
        if (!s.windowed) enter_fullscreen(full_kind::cover);
    } else if (!s.windowed) {
        enter_fullscreen(s.full == full_kind::desktop ? full_kind::desktop : full_kind::exclusive);
    }
    if (s.windowed) s.screen = "a window";
    SDL_ShowWindow(s.window);

    // Without a GPU (or asked for by name, "surface"), the window's own
    // surface can be the frame: SDL then asks the X server to show it as it
    // is, with no renderer and no texture in between. SDL is told not to put
    // that surface on a texture of its own.
    const bool surface_asked = s.forced_renderer && std::string(s.forced_renderer) == "surface";
    if (surface_asked) s.forced_renderer = nullptr;
    s.surface_allowed = surface_asked || (!s.forced_renderer && software_opengl_only(s.window));
    if (s.surface_allowed) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The path is chosen as the frame is made (display::open): the window's
    // surface, or a renderer made now.
    if (!s.surface_allowed && !make_renderer(error)) return false;
    if (s.windowed) take_keyboard();
    SDL_AddEventWatch(watch_window, nullptr);
    s.watching = true;
    return true;
}

// What opening leaves until the first picture is on the screen (done as the
// second is presented, in the time it waits for its turn anyway), none of it
// part of the picture: the pointer hidden and put in the middle of a
// full-screen window (some milliseconds of round trips to the X server), and
// the caller's own. SDL hides the pointer over its own window only: over the
// game, not over the rest of a desktop. A window leaves the pointer where the
// player has it.
void finish_opening() {
    if (!s.opening_left || !s.shown_once) return;
    s.opening_left = false;
    if (s.window) {
        SDL_ShowCursor(SDL_DISABLE);
        if (!s.windowed) SDL_WarpMouseInWindow(s.window, width / 2, height / 2);
    }
    if (s.once_shown) s.once_shown();
}

} // namespace

namespace internal {
SDL_Renderer* renderer() {
    return s.renderer;
}
SDL_Window* window() {
    return s.window;
}
std::vector<std::uint32_t> shown_frame() {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    draw::internal::flush();
    if (s.surface) {
        // What the X server shows: the surface put on the screen as it is.
        // Elsewhere (SDL's dummy driver), the surface as SDL is given it.
        frame::get()->settle();
        SDL_UpdateWindowSurface(s.window);
        px = window_picture(s.window);
        if (px.empty()) {
            const auto* p = static_cast<const std::uint32_t*>(s.surface->pixels);
            px.assign(p, p + static_cast<std::size_t>(width) * height);
            for (auto& v : px)
                v &= 0xffffffu;
        }
        return px;
    }
    choose_path();
    if (!compose_picture() || SDL_GetRendererOutputSize(s.renderer, &w, &h) != 0 || w <= 0 ||
        h <= 0)
        return px;
    px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_RenderSetLogicalSize(s.renderer, 0, 0);
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), w * 4) != 0)
        px.clear();
    SDL_RenderSetLogicalSize(s.renderer, width, height);
    for (auto& p : px)
        p &= 0xffffffu;
    return px;
}
} // namespace internal

void show_frame() {
    finish_opening();
    show_picture();
    s.shown_once = true;
    frame::presented();
}

bool open(const options& opt, std::string& error) {
    close();
    if (opt.headless) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                return fail(error, std::string("cannot start SDL video: ") + SDL_GetError());
            s.video_initialised_here = true;
        }
    } else {
        s.windowed = opt.screen == screen_mode::window;
        if (opt.screen == screen_mode::desktop) s.full = full_kind::desktop;
        s.forced_renderer = opt.renderer.empty() ? nullptr : opt.renderer.c_str();
        const bool opened = open_window(error);
        s.forced_renderer = nullptr;
        if (!opened) return false;
    }
    // On the software path the frame is made in the window's surface at once.
    SDL_Surface* sf = nullptr;
    if (s.window && s.surface_allowed) {
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        if (w == width && h == height) sf = usable_surface();
    }
    frame::make(sf ? static_cast<std::uint32_t*>(sf->pixels) : nullptr);
    s.surface = sf;
    if (!choose_path(error)) return false;
    s.pacing = opt.pacing && !opt.headless;
    s.vsync = false;
    SDL_RendererInfo info{};
    if (s.renderer) SDL_GetRendererInfo(s.renderer, &info);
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
    if (s.renderer) {
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
    }
    draw::internal::apply_defaults();
    s.once_shown = opt.once_shown;
    s.opening_left = true;
    s.shown_once = opt.headless; // no picture to wait for
    finish_opening();
    return true;
}

void close() {
    if (s.watching) SDL_DelEventWatch(watch_window, nullptr);
    s.watching = false;
    // The frame first: it may be the window's surface.
    frame::drop();
    s.surface = nullptr;
    s.surface_allowed = false;
    drop_renderer();
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    if (s.video_initialised_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.video_initialised_here = false;
    s.windowed = false;
    s.full.reset();
    s.bare_x = false;
    s.window_rect = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    s.opening_left = false;
    s.shown_once = false;
    s.once_shown = nullptr;
}

std::string describe() {
    if (!frame::get()) return "closed";
    if (s.surface)
        return std::string("window surface, drawn straight into, ") + s.screen +
               ", output 800x600, pacing " + pacing_mode();
    if (!s.renderer) return "drawn in memory, off-screen 800x600";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    std::string d = std::string(info.name ? info.name : "?") + " renderer, ";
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
    // Sleeps to absolute deadlines on the monotonic clock, never spinning: a
    // wake-up a little late does not move the next deadline.
    draw::internal::flush();
    screenshot::internal::at_present();
    finish_opening();
    if (s.pacing && !s.vsync) pacing::sleep_until(s.timer->due(pacing::now()));
    show_picture();
    s.shown_once = true;
    frame::presented();
    if (s.pacing && s.vsync) {
        // A minimised or covered window may stop waiting for the vertical blank;
        // the game must not run fast then. At a true 60 Hz this never sleeps.
        pacing::sleep_until(pacing::vsync_hold(s.last_present, pacing::now()));
        s.last_present = pacing::now();
    }
}

void toggle_fullscreen() {
    if (!s.window) return;
    int w = 0, h = 0;
    if (s.windowed) {
        SDL_GetWindowPosition(s.window, &s.window_rect.x, &s.window_rect.y);
        SDL_GetWindowSize(s.window, &s.window_rect.w, &s.window_rect.h);
        // Started in a window: the full-screen the game would have started in.
        enter_fullscreen(s.bare_x ? full_kind::cover : s.full.value_or(full_kind::exclusive));
        s.windowed = false;
        SDL_Rect bounds{};
        if (s.full == full_kind::exclusive) {
            w = width;
            h = height;
        } else if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(s.window), &bounds) == 0) {
            w = bounds.w;
            h = bounds.h;
        }
    } else {
        leave_fullscreen();
        s.windowed = true;
        w = s.window_rect.w;
        h = s.window_rect.h;
    }
    take_keyboard();
    // The new size arrives when the X server or the window manager has made
    // it; waiting for it here, a short while at most, has the frame under way
    // drawn whole at the new size rather than half at each.
    const Uint64 until = SDL_GetTicks64() + 250;
    for (;;) {
        SDL_PumpEvents();
        int cw = 0, ch = 0;
        SDL_GetWindowSize(s.window, &cw, &ch);
        if ((cw == w && ch == h) || SDL_GetTicks64() >= until) break;
        SDL_Delay(2);
    }
    // No repaint of its own here: whatever a switch changes on the screen
    // arrives as an event the window watch repaints on. A new size comes as
    // a size change (SDL's dummy driver sends one even for a switch to
    // full-screen at the window's own size), and anything the X server loses
    // of the window comes as an expose (a bare server sends two when the
    // window loses its border at the screen's own size). The one switch that
    // brings no event at all, on a bare X server with the window already
    // over the whole screen, changes nothing there either: the picture shown
    // stays as it was.
}

bool windowed() {
    return s.window && s.windowed;
}

} // namespace display
