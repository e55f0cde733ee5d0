#include "desktop/x11_probes.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>

namespace display {

// True when this display can only give OpenGL in software: an X server without
// DRI (Xvfb, a remote display) has no direct rendering. Its "accelerated"
// renderer would then cost far more, to start and per frame, than SDL's own
// software renderer, which only has to copy 2D pixels. Known from one round
// trip to the X server (the list of its extensions), without loading any
// OpenGL driver.
bool software_opengl_only(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    int count = 0;
    char** names = XListExtensions(wm.info.x11.display, &count);
    bool direct = false;
    for (int i = 0; i < count && !direct; ++i)
        for (const char* gl : {"DRI3", "DRI2", "NV-GLX"})
            direct = direct || std::strcmp(names[i], gl) == 0;
    if (names) XFreeExtensionList(names);
    return !direct;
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

std::vector<std::uint32_t> window_picture(SDL_Window* window) {
    std::vector<std::uint32_t> px;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return px;
    Display* x = wm.info.x11.display;
    XSync(x, False);
    XWindowAttributes at{};
    if (!XGetWindowAttributes(x, wm.info.x11.window, &at) || at.width <= 0 || at.height <= 0)
        return px;
    XImage* img = XGetImage(x, wm.info.x11.window, 0, 0, static_cast<unsigned>(at.width),
                            static_cast<unsigned>(at.height), AllPlanes, ZPixmap);
    if (!img) return px;
    // Each channel scaled to 8 bits from wherever the visual keeps it.
    auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
        if (mask == 0) return 0;
        int shift = 0;
        while (!(mask & 1ul)) {
            mask >>= 1;
            pixel >>= 1;
            ++shift;
        }
        const unsigned long v = pixel & mask;
        return static_cast<std::uint32_t>(mask == 255 ? v : v * 255 / mask);
    };
    px.reserve(static_cast<std::size_t>(at.width) * static_cast<std::size_t>(at.height));
    for (int row = 0; row < at.height; ++row)
        for (int col = 0; col < at.width; ++col) {
            const unsigned long p = XGetPixel(img, col, row);
            px.push_back(channel(p, img->red_mask) << 16 | channel(p, img->green_mask) << 8 |
                         channel(p, img->blue_mask));
        }
    XDestroyImage(img);
    return px;
}

bool paint_window(SDL_Window* window, std::uint32_t rgb) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    Display* x = wm.info.x11.display;
    XWindowAttributes at{};
    if (!XGetWindowAttributes(x, wm.info.x11.window, &at)) return false;
    const GC gc = XCreateGC(x, wm.info.x11.window, 0, nullptr);
    XSetForeground(x, gc, rgb); // a 24-bit TrueColor visual, as the tests' Xvfb has
    XFillRectangle(x, wm.info.x11.window, gc, 0, 0, static_cast<unsigned>(at.width),
                   static_cast<unsigned>(at.height));
    XFreeGC(x, gc);
    XSync(x, False);
    return true;
}

} // namespace display
