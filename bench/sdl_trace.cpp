#include "sdl_trace.h"

#include <SDL.h>
#include <vector>

// The real functions, which the linker's --wrap renames.
extern "C" {
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_RenderDrawPointsF(SDL_Renderer*, const SDL_FPoint*, int);
int __real_SDL_RenderDrawPointF(SDL_Renderer*, float, float);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_RenderClear(SDL_Renderer*);
}

namespace sdl_trace {
namespace {

enum class op { geometry, points, point, copy, color_mod, alpha_mod, draw_color, blend, clear };

struct call {
    op what;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    std::size_t first = 0, count = 0; // into the vertex, index or point pools
    std::size_t ifirst = 0, icount = 0;
    SDL_Rect src{};
    bool has_src = false;
    SDL_FRect dst{};
    double angle = 0;
    SDL_FPoint centre{};
    bool has_centre = false;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    int blend = 0;
    float x = 0, y = 0;
};

mode current = mode::pass;
std::vector<call> calls_;
std::vector<SDL_Vertex> vertices;
std::vector<int> indices;
std::vector<SDL_FPoint> points;

bool recording() {
    return current == mode::record;
}

} // namespace

void set_mode(mode m) {
    current = m;
}
void clear() {
    calls_.clear();
    vertices.clear();
    indices.clear();
    points.clear();
}
std::size_t calls() {
    return calls_.size();
}

void replay() {
    for (const call& c : calls_) {
        switch (c.what) {
        case op::geometry:
            __real_SDL_RenderGeometry(
                c.ren, c.tex, vertices.data() + c.first, static_cast<int>(c.count),
                c.icount ? indices.data() + c.ifirst : nullptr, static_cast<int>(c.icount));
            break;
        case op::points:
            __real_SDL_RenderDrawPointsF(c.ren, points.data() + c.first, static_cast<int>(c.count));
            break;
        case op::point:
            __real_SDL_RenderDrawPointF(c.ren, c.x, c.y);
            break;
        case op::copy:
            __real_SDL_RenderCopyExF(c.ren, c.tex, c.has_src ? &c.src : nullptr, &c.dst, c.angle,
                                     c.has_centre ? &c.centre : nullptr, SDL_FLIP_NONE);
            break;
        case op::color_mod:
            __real_SDL_SetTextureColorMod(c.tex, c.r, c.g, c.b);
            break;
        case op::alpha_mod:
            __real_SDL_SetTextureAlphaMod(c.tex, c.a);
            break;
        case op::draw_color:
            __real_SDL_SetRenderDrawColor(c.ren, c.r, c.g, c.b, c.a);
            break;
        case op::blend:
            __real_SDL_SetRenderDrawBlendMode(c.ren, static_cast<SDL_BlendMode>(c.blend));
            break;
        case op::clear:
            __real_SDL_RenderClear(c.ren);
            break;
        }
    }
}

} // namespace sdl_trace

using sdl_trace::call;
using sdl_trace::op;
using namespace sdl_trace;

extern "C" {

int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int nv,
                              const int* idx, int ni) {
    if (recording()) {
        call c{op::geometry};
        c.ren = r;
        c.tex = t;
        c.first = vertices.size();
        c.count = static_cast<std::size_t>(nv);
        vertices.insert(vertices.end(), v, v + nv);
        if (idx) {
            c.ifirst = indices.size();
            c.icount = static_cast<std::size_t>(ni);
            indices.insert(indices.end(), idx, idx + ni);
        }
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_RenderGeometry(r, t, v, nv, idx, ni);
}

int __wrap_SDL_RenderDrawPointsF(SDL_Renderer* r, const SDL_FPoint* p, int n) {
    if (recording()) {
        call c{op::points};
        c.ren = r;
        c.first = points.size();
        c.count = static_cast<std::size_t>(n);
        points.insert(points.end(), p, p + n);
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_RenderDrawPointsF(r, p, n);
}

int __wrap_SDL_RenderDrawPointF(SDL_Renderer* r, float x, float y) {
    if (recording()) {
        call c{op::point};
        c.ren = r;
        c.x = x;
        c.y = y;
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_RenderDrawPointF(r, x, y);
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src,
                             const SDL_FRect* dst, double angle, const SDL_FPoint* centre,
                             SDL_RendererFlip flip) {
    if (recording()) {
        call c{op::copy};
        c.ren = r;
        c.tex = t;
        if (src) {
            c.src = *src;
            c.has_src = true;
        }
        c.dst = *dst;
        c.angle = angle;
        if (centre) {
            c.centre = *centre;
            c.has_centre = true;
        }
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_RenderCopyExF(r, t, src, dst, angle, centre, flip);
}

int __wrap_SDL_SetTextureColorMod(SDL_Texture* t, Uint8 r, Uint8 g, Uint8 b) {
    if (recording()) {
        call c{op::color_mod};
        c.tex = t;
        c.r = r;
        c.g = g;
        c.b = b;
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_SetTextureColorMod(t, r, g, b);
}

int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 a) {
    if (recording()) {
        call c{op::alpha_mod};
        c.tex = t;
        c.a = a;
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_SetTextureAlphaMod(t, a);
}

int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* ren, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    if (recording()) {
        call c{op::draw_color};
        c.ren = ren;
        c.r = r;
        c.g = g;
        c.b = b;
        c.a = a;
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_SetRenderDrawColor(ren, r, g, b, a);
}

int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* ren, SDL_BlendMode m) {
    if (recording()) {
        call c{op::blend};
        c.ren = ren;
        c.blend = static_cast<int>(m);
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_SetRenderDrawBlendMode(ren, m);
}

int __wrap_SDL_RenderClear(SDL_Renderer* ren) {
    if (recording()) {
        call c{op::clear};
        c.ren = ren;
        calls_.push_back(c);
    }
    if (current == mode::skip) return 0;
    return __real_SDL_RenderClear(ren);
}

} // extern "C"
