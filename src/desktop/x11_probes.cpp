#include "desktop/x11_probes.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace display {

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

} // namespace display
