// The work the triangle benchmarks share with SDL2's software renderer: one quad, `side` pixels
// square, 8 pixels in from the corner of a 300 x 300 target, textured from a translucent 64 x 64
// texture (varied colour and alpha, so that blending does real work at every pixel) or coloured by
// its corners; and that quad drawn through SDL_RenderGeometry on a surface.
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

// cornerColors (ARGB, top left, top right, bottom left, bottom right) null: textured and white.
inline void DrawWithSdl2(benchmark::State& state, int side, bool is565, const std::uint32_t* cornerColors) {
    const bool textured = cornerColors == nullptr;
    const Uint32 format = is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kTargetSide, kTargetSide, is565 ? 16 : 32, format);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                        kTextureSide, kTextureSide)
                                    : nullptr;
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_FillRect(surface, nullptr, is565 ? 0x2040u : 0xFF204060u);
    const std::vector<std::uint32_t> texels = TranslucentTexture();
    SDL_UpdateTexture(texture, nullptr, texels.data(), kTextureSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const float l = kOffset, t = kOffset, r = l + side, b = t + side;
    auto color = [&](int k) {
        if (textured) return SDL_Color{255, 255, 255, 255};
        const std::uint32_t c = cornerColors[k];
        return SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
    };
    const SDL_Vertex vertices[] = {{{l, t}, color(0), {0, 0}}, {{r, t}, color(1), {1, 0}},
                                   {{l, b}, color(2), {0, 1}}, {{r, b}, color(3), {1, 1}}};
    const int indices[] = {0, 1, 2, 1, 3, 2};
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, textured ? texture : nullptr, vertices, 4, indices, 6);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace quads
