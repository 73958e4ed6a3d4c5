// links: zarvok_platform PkgConfig::SDL2
// What a textured, alpha-blended quad (two triangles, point filter, white diffuse) costs the
// reference 3D device on an 8888 target, beside the same quads through SDL2's software renderer
// (SDL_RenderGeometry on a surface) in the same run. Items are pixels covered.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/device3d.hpp"
#include "sdl_quads.hpp"

namespace {

using quads::kOffset;
using quads::kTargetSide;
using quads::kTextureSide;

void ReferenceDevice(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> target_pixels(kTargetSide * kTargetSide, 0xFF204060);
    auto device = platform::create_reference_device3d();
    device->set_render_target({target_pixels.data(), kTargetSide * 4, kTargetSide, kTargetSide,
                               platform::TargetFormat::X8R8G8B8});
    auto texture = device->create_texture(kTextureSide, kTextureSide, platform::TextureFormat::A8R8G8B8);
    const std::vector<std::uint32_t> texels = quads::TranslucentTexture();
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
    quads::DrawWithSdl2(state, static_cast<int>(state.range(0)), false, nullptr);
}

}  // namespace

BENCHMARK(ReferenceDevice)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(Sdl2SoftwareRenderer)->Arg(16)->Arg(64)->Arg(256);
