// links: zarvok_engine_raster zarvok_engine_graphics PkgConfig::SDL2
// The software triangle rasteriser beside SDL2's software renderer (SDL_RenderGeometry on a
// surface) on the same quads in the same run: textured and alpha-blended (a translucent texture,
// point sampling) and untextured with blended vertex colours, 16, 64 and 256 pixels a side, onto
// 8888 and 565 pictures. Items are pixels covered.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "sdl_quads.hpp"

namespace {

using quads::kOffset;
using quads::kTargetSide;
using quads::kTextureSide;

enum Format { k8888 = 0, k565 = 1 };
// Alpha 160 to 250 at the four corners: every pixel is blended, none is opaque or skipped.
constexpr std::uint32_t kCornerColors[4] = {0xA0FF4020u, 0xC020FF40u, 0xE04020FFu, 0xFAFFFFFFu};

void Zarvok(benchmark::State& state, bool textured) {
    const int side = static_cast<int>(state.range(0));
    const bool is565 = state.range(1) == k565;
    static const bool filled = (Lyra::SoftwareInitTriangleFillers(), true);
    (void)filled;
    std::vector<std::uint32_t> target(kTargetSide * kTargetSide, is565 ? 0x20402040u : 0xFF204060u);
    const int pitch = kTargetSide * (is565 ? 2 : 4);
    Lyra::MemoryImage texture;
    const std::vector<std::uint32_t> texels = quads::TranslucentTexture();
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
    quads::DrawWithSdl2(state, static_cast<int>(state.range(0)), state.range(1) == k565,
                        textured ? nullptr : kCornerColors);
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
