// links: zarvok_engine_raster zarvok_engine_graphics PkgConfig::SDL2
// The software triangle rasteriser beside SDL2's software renderer (SDL_RenderGeometry on a
// surface) on the same quads in the same run: textured and alpha-blended (a translucent texture,
// point sampling) and untextured with blended vertex colours, 16, 64 and 256 pixels a side, onto
// 8888 and 565 pictures. Both draw once before timing and their pictures are compared (max_diff,
// mean_diff). Items are pixels covered.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "compare.hpp"
#include "sdl_quads.hpp"

namespace {

using quads::kOffset;
using quads::kTargetSide;
using quads::kTextureSide;

enum Format { k8888 = 0, k565 = 1 };
// Alpha 160 to 250 at the four corners: every pixel is blended, none is opaque or skipped.
constexpr std::uint32_t kCornerColors[4] = {0xA0FF4020u, 0xC020FF40u, 0xE04020FFu, 0xFAFFFFFFu};

// Our rasteriser drawing the quad onto a target of the layout, pixels packed without padding.
class OurQuad {
public:
    OurQuad(int side, bool is565, bool textured)
        : is565_(is565), textured_(textured),
          target_(kTargetSide * kTargetSide, is565 ? (quads::kBackground565 | quads::kBackground565 << 16) : quads::kBackground8888) {
        static const bool filled = (Lyra::SoftwareInitTriangleFillers(), true);
        (void)filled;
        const std::vector<std::uint32_t> texels = quads::TranslucentTexture();
        texture_.SetBits(texels.data(), kTextureSide, kTextureSide, true);
        const float l = kOffset - 0.5f, t = kOffset - 0.5f, r = l + side, b = t + side;
        strip_[0] = {l, t, 0, 0, kCornerColors[0]};
        strip_[1] = {r, t, 1, 0, kCornerColors[1]};
        strip_[2] = {l, b, 0, 1, kCornerColors[2]};
        strip_[3] = {r, b, 1, 1, kCornerColors[3]};
    }
    void Draw() {
        const Lyra::Rect clip(0, 0, kTargetSide, kTargetSide);
        const Lyra::Color white(255, 255, 255, 255);
        Lyra::SoftwareDrawTriangles(strip_, 4, textured_ ? &texture_ : nullptr, &white, 0, &clip, target_.data(),
                                    kTargetSide * (is565_ ? 2 : 4),
                                    is565_ ? Lyra::kSoftwareFormat565 : Lyra::kSoftwareFormat8888, false, !textured_);
    }
    const void* pixels() const { return target_.data(); }
    std::vector<std::uint32_t> Picture() const {
        if (!is565_) return target_;
        const auto* values = reinterpret_cast<const std::uint16_t*>(target_.data());
        return std::vector<std::uint32_t>(values, values + kTargetSide * kTargetSide);
    }

private:
    bool is565_, textured_;
    std::vector<std::uint32_t> target_;
    Lyra::MemoryImage texture_;
    Lyra::TriVertex strip_[4];
};

void Zarvok(benchmark::State& state, bool textured) {
    const int side = static_cast<int>(state.range(0));
    const bool is565 = state.range(1) == k565;
    {
        // Both sides draw once. Our strip cuts the quad from top right to bottom left, which decides
        // how four corner colours spread, so SDL's vertex-coloured picture is cut the same way; a
        // texture spreads alike either way, so the textured one takes SDL's faster cut.
        OurQuad ours(side, is565, textured);
        ours.Draw();
        const quads::Diagonal cut =
            textured ? quads::Diagonal::kTopLeftToBottomRight : quads::Diagonal::kTopRightToBottomLeft;
        compare::Report(state, compare::Pictures(ours.Picture(),
                                                 quads::Sdl2Picture(side, is565, textured ? nullptr : kCornerColors, cut),
                                                 is565));
    }
    OurQuad quad(side, is565, textured);
    for (auto _ : state) {
        quad.Draw();
        benchmark::DoNotOptimize(quad.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void Sdl2(benchmark::State& state, bool textured) {
    quads::DrawWithSdl2(state, static_cast<int>(state.range(0)), state.range(1) == k565,
                        textured ? nullptr : kCornerColors, static_cast<quads::Diagonal>(state.range(2)));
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

// SDL's runs take both diagonals; its faster one is the peer.
void SdlSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"side", "565", "diagonal"});
    for (int format : {k8888, k565})
        for (int side : {16, 64, 256})
            for (int diagonal : {0, 1}) bench->Args({side, format, diagonal});
}

}  // namespace

BENCHMARK(ZarvokTexturedBlended)->Apply(Sizes);
BENCHMARK(Sdl2TexturedBlended)->Apply(SdlSizes);
BENCHMARK(ZarvokVertexColored)->Apply(Sizes);
BENCHMARK(Sdl2VertexColored)->Apply(SdlSizes);
