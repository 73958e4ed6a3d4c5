// links: zarvok_engine_raster zarvok_engine_graphics PkgConfig::SDL2
// The software triangle rasteriser beside SDL2's software renderer (SDL_RenderGeometry on a
// surface) on the same quads in the same run: textured and alpha-blended (a translucent texture,
// point sampling) and untextured with blended vertex colours, 16, 64 and 256 pixels a side, onto
// 8888 and 565 pictures. Items are pixels covered.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/app/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"

namespace {

constexpr int kTargetSide = 300;
constexpr int kTextureSide = 64;
constexpr float kOffset = 8;

enum Format { k8888 = 0, k565 = 1 };
// Alpha 160 to 250 at the four corners: every pixel is blended, none is opaque or skipped.
constexpr std::uint32_t kCornerColors[4] = {0xA0FF4020u, 0xC020FF40u, 0xE04020FFu, 0xFAFFFFFFu};

std::vector<std::uint32_t> TexturePixels() {
    std::vector<std::uint32_t> pixels(kTextureSide * kTextureSide);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
            pixels[y * kTextureSide + x] = static_cast<std::uint32_t>(32 + (x * 3 + y) % 200) << 24 |
                                           static_cast<std::uint32_t>(x * 4) << 16 |
                                           static_cast<std::uint32_t>(y * 4) << 8 | 0x80;
    return pixels;
}

void Zarvok(benchmark::State& state, bool textured) {
    const int side = static_cast<int>(state.range(0));
    const bool is565 = state.range(1) == k565;
    static const bool filled = (Lyra::SoftwareInitTriangleFillers(), true);
    (void)filled;
    std::vector<std::uint32_t> target(kTargetSide * kTargetSide, is565 ? 0x20402040u : 0xFF204060u);
    const int pitch = kTargetSide * (is565 ? 2 : 4);
    Lyra::MemoryImage texture;
    const std::vector<std::uint32_t> texels = TexturePixels();
    texture.SetBits(texels.data(), kTextureSide, kTextureSide, true);
    const Lyra::Rect clip(0, 0, kTargetSide, kTargetSide);
    const Lyra::Color white(255, 255, 255, 255);
    const float l = kOffset - 0.5f, t = kOffset - 0.5f, r = l + side, b = t + side;
    const Lyra::TriVertex strip[4] = {{l, t, 0, 0, kCornerColors[0]},
                                      {r, t, 1, 0, kCornerColors[1]},
                                      {l, b, 0, 1, kCornerColors[2]},
                                      {r, b, 1, 1, kCornerColors[3]}};
    for (auto _ : state) {
        Lyra::SoftwareDrawTriangles(strip, 4, textured ? &texture : nullptr, &white, 0, &clip, target.data(), pitch,
                                    is565 ? Lyra::kSoftwareFormat565 : Lyra::kSoftwareFormat8888, false, !textured);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void Sdl2(benchmark::State& state, bool textured) {
    const int side = static_cast<int>(state.range(0));
    const bool is565 = state.range(1) == k565;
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
    const std::vector<std::uint32_t> texels = TexturePixels();
    SDL_UpdateTexture(texture, nullptr, texels.data(), kTextureSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const float l = kOffset, t = kOffset, r = l + side, b = t + side;
    auto color = [&](int k) {
        if (textured) return SDL_Color{255, 255, 255, 255};
        const std::uint32_t c = kCornerColors[k];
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

void ZarvokTexturedBlended(benchmark::State& state) { Zarvok(state, true); }
void Sdl2TexturedBlended(benchmark::State& state) { Sdl2(state, true); }
void ZarvokVertexColored(benchmark::State& state) { Zarvok(state, false); }
void Sdl2VertexColored(benchmark::State& state) { Sdl2(state, false); }

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"side", "565"});
    for (int format : {k8888, k565})
        for (int side : {16, 64, 256}) bench->Args({side, format});
}

}  // namespace

BENCHMARK(ZarvokTexturedBlended)->Apply(Sizes);
BENCHMARK(Sdl2TexturedBlended)->Apply(Sizes);
BENCHMARK(ZarvokVertexColored)->Apply(Sizes);
BENCHMARK(Sdl2VertexColored)->Apply(Sizes);
