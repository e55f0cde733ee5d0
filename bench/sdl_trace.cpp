/*
 * Stands between the drawing layer and the game's frame: while recording, each primitive is drawn
 * as usual and also appended to a list, which replay() later walks through SDL's software
 * renderer. The list grows until clear() empties it, so a caller clears before recording the frame
 * it wants replayed. hand_over() does not use the list; it uploads the finished frame's pixels to
 * a streaming texture. The SDL objects are made on first use and live until release().
 */
#include "sdl_trace.h"
#include "draw/internal.h"

#include "draw/frame.h"
#include "draw/raster.h"
#include "platform/sdl_internal.h"
#include "support/sdl_replay.h"

#include <SDL.h>
#include <memory>
#include <vector>

namespace sdl_trace {
namespace {

enum class op { clear, points, geometry, copy };

struct call {
    op what = op::clear;
    raster::rgba color{};
    // Offsets rather than pointers, since the pools may move as they grow. After calls of 3 and
    // then 5 points, the second has first 3 and count 5.
    std::size_t first = 0, count = 0; // into the point or vertex pool
    std::size_t ifirst = 0, icount = 0;
    bool blend = true;
    raster::picture pic{};
    raster::rect src{};
    raster::frect dst{};
    double angle = 0;
    raster::fpoint centre{};
};

// Draws into the game's frame as usual and keeps a copy of every primitive.
class recorder final : public raster::target {
  public:
    std::vector<call> calls;
    std::vector<raster::fpoint> points_;
    std::vector<raster::vertex> vertices;
    std::vector<int> indices;

    void clear(raster::rgba c) override {
        // Recording needs a frame to exist: the pointer is fetched anew for each primitive and
        // used at once.
        frame()->clear(c);
        calls.push_back({op::clear, c});
    }
    void points(std::span<const raster::fpoint> p, raster::rgba c) override {
        frame()->points(p, c);
        call k{op::points, c};
        k.first = points_.size();
        k.count = p.size();
        points_.insert(points_.end(), p.begin(), p.end());
        calls.push_back(k);
    }
    void geometry(std::span<const raster::vertex> v, std::span<const int> idx,
                  bool blend) override {
        frame()->geometry(v, idx, blend);
        call k{op::geometry};
        k.first = vertices.size();
        k.count = v.size();
        // Both offsets are read before the pools grow. The index values stay relative to this
        // call's own first vertex, which is why replay() passes a vertex span starting there.
        k.ifirst = indices.size();
        k.icount = idx.size();
        k.blend = blend;
        vertices.insert(vertices.end(), v.begin(), v.end());
        indices.insert(indices.end(), idx.begin(), idx.end());
        calls.push_back(k);
    }
    void copy(const raster::picture& pic, const raster::rect& src, const raster::frect& dst,
              double angle, raster::fpoint centre, raster::rgba mod) override {
        frame()->copy(pic, src, dst, angle, centre, mod);
        call k{op::copy, mod};
        k.pic = pic;
        k.src = src;
        k.dst = dst;
        k.angle = angle;
        k.centre = centre;
        calls.push_back(k);
    }

  private:
    static raster::canvas* frame() { return frame::get(); }
};

recorder rec;
raster::nowhere none; // draws nothing at all
std::unique_ptr<harness::sdl_replay> sdl;
SDL_Surface* handed_surface = nullptr;
SDL_Renderer* handed_renderer = nullptr;
SDL_Texture* handed = nullptr;

} // namespace

void set_mode(mode m) {
    // The casts give the two unrelated target types a common one; null stands for pass mode.
    draw::internal::redirect(m == mode::record ? static_cast<raster::target*>(&rec)
                             : m == mode::skip ? static_cast<raster::target*>(&none)
                                               : nullptr);
}

void clear() {
    // The list and its pools are emptied together, as the calls hold offsets into them.
    rec.calls.clear();
    rec.points_.clear();
    rec.vertices.clear();
    rec.indices.clear();
}

std::size_t calls() {
    return rec.calls.size();
}

void replay() {
    if (!sdl) sdl = std::make_unique<harness::sdl_replay>();
    for (const call& k : rec.calls) {
        switch (k.what) {
        case op::clear:
            sdl->clear(k.color);
            break;
        case op::points:
            sdl->points({rec.points_.data() + k.first, k.count}, k.color);
            break;
        case op::geometry:
            sdl->geometry({rec.vertices.data() + k.first, k.count},
                          {rec.indices.data() + k.ifirst, k.icount}, k.blend);
            break;
        case op::copy:
            sdl->copy(k.pic, k.src, k.dst, k.angle, k.centre, k.color);
            break;
        }
    }
    // SDL may queue draw commands; flushing runs them before returning, so a timing around
    // replay() includes them.
    SDL_RenderFlush(sdl->renderer());
}

void hand_over() {
    const raster::canvas* f = frame::get();
    if (!f) return;
    if (!handed) {
        handed_surface = SDL_CreateRGBSurfaceWithFormat(0, raster::width, raster::height, 32,
                                                        SDL_PIXELFORMAT_RGB888);
        handed_renderer = handed_surface ? SDL_CreateSoftwareRenderer(handed_surface) : nullptr;
        handed = handed_renderer
                     ? SDL_CreateTexture(handed_renderer, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, raster::width, raster::height)
                     : nullptr;
        if (!handed) return;
    }
    // The pitch is in bytes, four a pixel: 3200 for a row of 800.
    SDL_UpdateTexture(handed, nullptr, f->pixels(), raster::width * 4);
}

void release() {
    sdl.reset();
    // Texture, renderer, surface: each goes before what it depends on. The nulls let hand_over()
    // build them afresh.
    if (handed) SDL_DestroyTexture(handed);
    if (handed_renderer) SDL_DestroyRenderer(handed_renderer);
    if (handed_surface) SDL_FreeSurface(handed_surface);
    handed = nullptr;
    handed_renderer = nullptr;
    handed_surface = nullptr;
}

} // namespace sdl_trace
