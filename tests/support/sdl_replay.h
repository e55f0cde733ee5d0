/*
 * Turns each raster::target call into SDL render calls on a surface held in memory, whose pixels
 * can be read back or replaced as a whole. All drawing goes through one renderer, so its blend
 * mode is shared state: the methods expect blending to be on when they start, and those that
 * switch it off put it back. Pictures become textures on first use and are kept until destruction.
 * Check ok() before drawing or touching the frame, since construction reports failure in no other
 * way.
 */
#pragma once
// The reference for the game's rasterizer: SDL's software renderer drawing
// into an 800 x 600 XRGB8888 surface (as the game's headless display once
// did), fed each primitive with exactly the calls the drawing layer made to
// SDL before it drew for itself.
#include "draw/raster.h"

#include <SDL.h>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace harness {

class sdl_replay final : public raster::target {
  public:
    sdl_replay() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, raster::width, raster::height, 32,
                                                  SDL_PIXELFORMAT_RGB888);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    // The order matters: destroying a renderer also frees its textures, so they must go first, and
    // the surface is what the renderer draws into, so it goes last.
    ~sdl_replay() override {
        for (auto& [key, t] : textures_)
            SDL_DestroyTexture(t);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    // A copy would hold the same SDL handles and free them a second time.
    sdl_replay(const sdl_replay&) = delete;
    sdl_replay& operator=(const sdl_replay&) = delete;

    // One check covers both handles, because the renderer is only created once the surface exists.
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() { return renderer_; }

    // The fill is opaque whatever c.a holds.
    void clear(raster::rgba c) override {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    void points(std::span<const raster::fpoint> p, raster::rgba c) override {
        pts_.clear();
        for (const raster::fpoint& q : p)
            pts_.push_back(SDL_FPoint{q.x, q.y});
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderDrawPointsF(renderer_, pts_.data(), static_cast<int>(pts_.size()));
    }
    void geometry(std::span<const raster::vertex> v, std::span<const int> indices,
                  bool blend) override {
        verts_.clear();
        for (const raster::vertex& q : v)
            verts_.push_back(
                SDL_Vertex{{q.at.x, q.at.y}, {q.color.r, q.color.g, q.color.b, q.color.a}, {0, 0}});
        // With no texture given, SDL takes the blend mode for triangles from the renderer's draw
        // state, so it is switched just for this call.
        if (!blend) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, nullptr, verts_.data(), static_cast<int>(verts_.size()),
                           indices.data(), static_cast<int>(indices.size()));
        if (!blend) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    void copy(const raster::picture& pic, const raster::rect& src, const raster::frect& dst,
              double angle, raster::fpoint centre, raster::rgba mod) override {
        SDL_Texture* t = texture(pic);
        if (!t) return;
        const SDL_Rect s{src.x, src.y, src.w, src.h};
        const SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
        const SDL_FPoint c{centre.x, centre.y};
        // The texture is shared by every copy of the same picture, so both mods are set each time;
        // otherwise the previous copy's tint would carry over.
        SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(t, mod.a);
        SDL_RenderCopyExF(renderer_, t, &s, &d, angle, &c, SDL_FLIP_NONE);
    }

    // The frame drawn so far, 0x00RRGGBB (SDL leaves its own values in the
    // top byte, which is not part of the picture).
    std::vector<std::uint32_t> frame() {
        // SDL may queue draw calls; without the flush the surface could lack the latest ones.
        SDL_RenderFlush(renderer_);
        std::vector<std::uint32_t> px(static_cast<std::size_t>(raster::width) * raster::height);
        // Copied row by row because the surface's pitch may be larger than the 800 * 4 = 3200
        // bytes of a row.
        for (int y = 0; y < raster::height; ++y)
            std::memcpy(&px[static_cast<std::size_t>(y) * raster::width],
                        static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                        4u * raster::width);
        for (auto& p : px)
            p &= 0xffffffu;
        return px;
    }
    // Sets the frame's pixels (a background to blend over).
    void set_frame(const std::uint32_t* px) {
        // Drawing still queued must land before the overwrite, or it would appear on top of the
        // new background.
        SDL_RenderFlush(renderer_);
        for (int y = 0; y < raster::height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                        px + static_cast<std::size_t>(y) * raster::width, 4u * raster::width);
    }

  private:
    // One texture per picture, made as the drawing layer made its textures.
    SDL_Texture* texture(const raster::picture& pic) {
        // The key is the pixels' address and size, not their content, so a picture's pixels must
        // stay put and unchanged while this object is in use.
        const auto key = std::make_tuple(pic.pixels, pic.w, pic.h);
        if (auto it = textures_.find(key); it != textures_.end()) return it->second;
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, pic.w, pic.h);
        // A failure is not stored, so the next copy of the picture tries again.
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, pic.pixels, pic.w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        textures_[key] = t;
        return t;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::tuple<const std::uint32_t*, int, int>, SDL_Texture*> textures_;
    std::vector<SDL_FPoint> pts_;
    std::vector<SDL_Vertex> verts_;
};

} // namespace harness
