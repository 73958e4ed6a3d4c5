// The work the triangle benchmarks share with SDL2's software renderer: one quad, `side` pixels
// square, 8 pixels in from the corner of a 300 x 300 target, textured from a translucent 64 x 64
// texture (varied colour and alpha, so that blending does real work at every pixel) or another
// square picture, in white or one tint, or coloured by its corners; and that quad drawn through
// SDL_RenderGeometry on a surface, in either of the two index orders (SDL draws a textured quad
// whose triangles share the top-left to bottom-right diagonal as a scaled copy, a much faster
// road, so the contest reports both and the faster holds).
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace quads {

constexpr int kTargetSide = 300;
constexpr int kTextureSide = 64;
constexpr int kOffset = 8;

inline std::vector<std::uint32_t> TranslucentTexture() {
    std::vector<std::uint32_t> pixels(kTextureSide * kTextureSide);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
            pixels[y * kTextureSide + x] = static_cast<std::uint32_t>(32 + (x * 3 + y) % 200) << 24 |
                                           static_cast<std::uint32_t>(x * 4) << 16 |
                                           static_cast<std::uint32_t>(y * 4) << 8 | 0x80;
    return pixels;
}

// A square picture to texture a quad with, ARGB texels row by row.
struct Picture {
    std::vector<std::uint32_t> texels;
    int side;
};

inline Picture TranslucentPicture() { return {TranslucentTexture(), kTextureSide}; }

// The two ways to cut the quad (corners: 0 top left, 1 top right, 2 bottom left, 3 bottom right).
enum class Diagonal { kTopRightToBottomLeft = 0, kTopLeftToBottomRight = 1 };

// The background both sides start from: ARGB 0xFF204060, or its 5-6-5 neighbour.
constexpr std::uint32_t kBackground8888 = 0xFF204060u;
constexpr std::uint16_t kBackground565 = 0x2208u;

// A square surface of ARGB8888 or 5-6-5 pixels, SDL's software renderer on it and one ARGB8888
// texture, made and freed together; texture() is null where any of them could not be made.
class SoftwareCanvas {
public:
    SoftwareCanvas(int side, bool is565, int texture_width, int texture_height) {
        const Uint32 format = is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888;
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, side, side, is565 ? 16 : 32, format);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 texture_width, texture_height)
                             : nullptr;
    }
    ~SoftwareCanvas() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Texture* texture() const { return texture_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

// SDL's renderer on a surface of the target's layout, with the quad's vertices and indices.
// cornerColors (ARGB, top left, top right, bottom left, bottom right) null: textured from the
// picture, in the tint (ARGB) at every corner.
class Sdl2Quad {
public:
    Sdl2Quad(int side, bool is565, const std::uint32_t* cornerColors, Diagonal diagonal,
             const Picture& picture = TranslucentPicture(), std::uint32_t tint = 0xFFFFFFFFu)
        : textured_(cornerColors == nullptr), canvas_(kTargetSide, is565, picture.side, picture.side) {
        if (canvas_.texture() == nullptr) return;
        SDL_FillRect(canvas_.surface(), nullptr, is565 ? kBackground565 : kBackground8888);
        SDL_UpdateTexture(canvas_.texture(), nullptr, picture.texels.data(), picture.side * 4);
        SDL_SetTextureBlendMode(canvas_.texture(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(canvas_.renderer(), SDL_BLENDMODE_BLEND);
        const float l = kOffset, t = kOffset, r = l + side, b = t + side;
        auto color = [&](int k) {
            const std::uint32_t c = textured_ ? tint : cornerColors[k];
            return SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
        };
        vertices_ = {SDL_Vertex{{l, t}, color(0), {0, 0}}, SDL_Vertex{{r, t}, color(1), {1, 0}},
                     SDL_Vertex{{l, b}, color(2), {0, 1}}, SDL_Vertex{{r, b}, color(3), {1, 1}}};
        indices_ = diagonal == Diagonal::kTopLeftToBottomRight ? std::vector<int>{0, 1, 3, 0, 3, 2}
                                                               : std::vector<int>{0, 1, 2, 1, 3, 2};
    }
    bool ok() const { return canvas_.texture() != nullptr; }
    void Draw() {
        SDL_RenderGeometry(canvas_.renderer(), textured_ ? canvas_.texture() : nullptr, vertices_.data(), 4,
                           indices_.data(), 6);
        SDL_RenderFlush(canvas_.renderer());
    }
    const void* pixels() const { return canvas_.surface()->pixels; }
    int pitch() const { return canvas_.surface()->pitch; }

private:
    bool textured_;
    SoftwareCanvas canvas_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// The timed loop of a drawing (Draw() into pixels()) that SDL may have failed to set up (ok()).
template <typename Drawing>
bool TimeSdl2Draws(benchmark::State& state, Drawing& drawing) {
    if (!drawing.ok()) {
        state.SkipWithError(SDL_GetError());
        return false;
    }
    for (auto _ : state) {
        drawing.Draw();
        benchmark::DoNotOptimize(drawing.pixels());
        benchmark::ClobberMemory();
    }
    return true;
}

inline void DrawWithSdl2(benchmark::State& state, int side, bool is565, const std::uint32_t* cornerColors,
                         Diagonal diagonal, const Picture& picture = TranslucentPicture(),
                         std::uint32_t tint = 0xFFFFFFFFu) {
    Sdl2Quad quad(side, is565, cornerColors, diagonal, picture, tint);
    if (!TimeSdl2Draws(state, quad)) return;
    state.SetItemsProcessed(state.iterations() * side * side);
}

// SDL's picture of one quad over the background, as 32-bit words or 16-bit 5-6-5 ones widened into
// words, row by row without padding.
inline std::vector<std::uint32_t> Sdl2Picture(int side, bool is565, const std::uint32_t* cornerColors,
                                              Diagonal diagonal, const Picture& picture = TranslucentPicture(),
                                              std::uint32_t tint = 0xFFFFFFFFu) {
    Sdl2Quad quad(side, is565, cornerColors, diagonal, picture, tint);
    std::vector<std::uint32_t> out;
    if (!quad.ok()) return out;
    quad.Draw();
    for (int y = 0; y < kTargetSide; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(quad.pixels()) + static_cast<std::ptrdiff_t>(y) * quad.pitch();
        for (int x = 0; x < kTargetSide; ++x)
            out.push_back(is565 ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                : reinterpret_cast<const std::uint32_t*>(row)[x]);
    }
    return out;
}

}  // namespace quads
