// links: zarvok_platform PkgConfig::SDL2
// What a textured, alpha-blended quad (two triangles, point filter, white diffuse) costs the
// reference 3D device on X8R8G8B8 and 5-6-5 targets, beside the same quads through SDL2's software
// renderer (SDL_RenderGeometry on a surface, both index orders; its faster one is the peer) in the
// same run. Both draw once before timing and their pictures are compared (max_diff, mean_diff).
// Items are pixels covered.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "compare.hpp"
#include "platform/device3d.hpp"
#include "sdl_quads.hpp"

namespace {

using quads::kOffset;
using quads::kTargetSide;
using quads::kTextureSide;

class DeviceQuad {
public:
    DeviceQuad(int side, bool is565)
        : is565_(is565),
          target_(kTargetSide * kTargetSide,
                  is565 ? (quads::kBackground565 | quads::kBackground565 << 16) : quads::kBackground8888),
          device_(platform::create_reference_device3d()) {
        device_->set_render_target({target_.data(), kTargetSide * (is565 ? 2 : 4), kTargetSide, kTargetSide,
                                    is565 ? platform::TargetFormat::R5G6B5 : platform::TargetFormat::X8R8G8B8});
        texture_ = device_->create_texture(kTextureSide, kTextureSide, platform::TextureFormat::A8R8G8B8);
        const std::vector<std::uint32_t> texels = quads::TranslucentTexture();
        std::memcpy(texture_->lock().bits, texels.data(), texels.size() * 4);
        texture_->unlock();
        device_->set_texture(texture_.get());
        device_->set_blend_mode(platform::BlendMode::AlphaOver);
        const float l = kOffset - 0.5f, t = kOffset - 0.5f, r = l + side, b = t + side;
        quad_[0] = {l, t, 0, 1, 0xFFFFFFFF, 0, 0, 0};
        quad_[1] = {l, b, 0, 1, 0xFFFFFFFF, 0, 0, 1};
        quad_[2] = {r, t, 0, 1, 0xFFFFFFFF, 0, 1, 0};
        quad_[3] = {r, b, 0, 1, 0xFFFFFFFF, 0, 1, 1};
    }
    void Draw() { device_->draw(platform::PrimitiveKind::TriangleStrip, quad_); }
    const void* pixels() const { return target_.data(); }
    std::vector<std::uint32_t> Picture() const {
        if (!is565_) {
            // The device writes 0xFF into the unused top byte; SDL's ARGB surface keeps alpha 255 too.
            return target_;
        }
        const auto* values = reinterpret_cast<const std::uint16_t*>(target_.data());
        return std::vector<std::uint32_t>(values, values + kTargetSide * kTargetSide);
    }

private:
    bool is565_;
    std::vector<std::uint32_t> target_;
    std::unique_ptr<platform::Device3D> device_;
    std::unique_ptr<platform::Texture3D> texture_;
    platform::Vertex3D quad_[4];
};

void ReferenceDevice(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bool is565 = state.range(1) == 565;
    {
        DeviceQuad once(side, is565);
        once.Draw();
        compare::Report(state, compare::Pictures(once.Picture(),
                                                 quads::Sdl2Picture(side, is565, nullptr,
                                                                    quads::Diagonal::kTopLeftToBottomRight),
                                                 is565));
    }
    DeviceQuad quad(side, is565);
    for (auto _ : state) {
        quad.Draw();
        benchmark::DoNotOptimize(quad.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void Sdl2SoftwareRenderer(benchmark::State& state) {
    quads::DrawWithSdl2(state, static_cast<int>(state.range(0)), state.range(1) == 565, nullptr,
                        static_cast<quads::Diagonal>(state.range(2)));
}

void DeviceSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"side", "format"});
    for (int format : {8888, 565})
        for (int side : {16, 64, 256}) bench->Args({side, format});
}

void SdlSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"side", "format", "diagonal"});
    for (int format : {8888, 565})
        for (int side : {16, 64, 256})
            for (int diagonal : {0, 1}) bench->Args({side, format, diagonal});
}

}  // namespace

BENCHMARK(ReferenceDevice)->Apply(DeviceSizes);
BENCHMARK(Sdl2SoftwareRenderer)->Apply(SdlSizes);
