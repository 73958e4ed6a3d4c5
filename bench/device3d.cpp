// links: zarvok_platform PkgConfig::SDL2
// What a textured, alpha-blended quad (two triangles, point filter, white diffuse) costs the
// reference 3D device on an 8888 target, beside the same quads through SDL2's software renderer
// (SDL_RenderGeometry on a surface) in the same run. Items are pixels covered.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/device3d.hpp"

namespace {

constexpr int kTargetSide = 300;
constexpr int kTextureSide = 64;
constexpr int kOffset = 8;

// A texture with varied colour and alpha, so that blending does real work at every pixel.
std::vector<std::uint32_t> texture_pixels() {
    std::vector<std::uint32_t> pixels(kTextureSide * kTextureSide);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
            pixels[y * kTextureSide + x] = static_cast<std::uint32_t>(32 + (x * 3 + y) % 200) << 24 |
                                           static_cast<std::uint32_t>(x * 4) << 16 |
                                           static_cast<std::uint32_t>(y * 4) << 8 | 0x80;
    return pixels;
}

void ReferenceDevice(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> target_pixels(kTargetSide * kTargetSide, 0xFF204060);
    auto device = platform::create_reference_device3d();
    device->set_render_target({target_pixels.data(), kTargetSide * 4, kTargetSide, kTargetSide,
                               platform::TargetFormat::X8R8G8B8});
    auto texture = device->create_texture(kTextureSide, kTextureSide, platform::TextureFormat::A8R8G8B8);
    const std::vector<std::uint32_t> texels = texture_pixels();
    std::memcpy(texture->lock().bits, texels.data(), texels.size() * 4);
    texture->unlock();
    device->set_texture(texture.get());
    device->set_blend_mode(platform::BlendMode::AlphaOver);
    const float l = kOffset - 0.5f, t = kOffset - 0.5f, r = l + side, b = t + side;
    const platform::Vertex3D quad[] = {{l, t, 0, 1, 0xFFFFFFFF, 0, 0, 0}, {l, b, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                       {r, t, 0, 1, 0xFFFFFFFF, 0, 1, 0}, {r, b, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    for (auto _ : state) {
        device->draw(platform::PrimitiveKind::TriangleStrip, quad);
        benchmark::DoNotOptimize(target_pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void Sdl2SoftwareRenderer(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kTargetSide, kTargetSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                        kTextureSide, kTextureSide)
                                    : nullptr;
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_FillRect(surface, nullptr, 0xFF204060);
    const std::vector<std::uint32_t> texels = texture_pixels();
    SDL_UpdateTexture(texture, nullptr, texels.data(), kTextureSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const float l = kOffset, t = kOffset, r = l + side, b = t + side;
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex vertices[] = {{{l, t}, white, {0, 0}}, {{l, b}, white, {0, 1}}, {{r, t}, white, {1, 0}},
                                   {{r, b}, white, {1, 1}}};
    const int indices[] = {0, 1, 2, 2, 1, 3};
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace

BENCHMARK(ReferenceDevice)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(Sdl2SoftwareRenderer)->Arg(16)->Arg(64)->Arg(256);
