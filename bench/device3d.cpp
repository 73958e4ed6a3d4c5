// links: zarvok_platform PkgConfig::SDL2
// What a textured, alpha-blended quad (two triangles, point filter, white diffuse) costs the
// reference 3D device on X8R8G8B8 and 5-6-5 targets, beside the same quads through SDL2's software
// renderer (SDL_RenderGeometry on a surface, both index orders; its faster one is the peer) in the
// same run, the device's at each kernel width (last argument: 128 draws its spans four pixels at a
// time, 256 eight, where the processor has AVX2). Then the draws a menu is made of, over X8R8G8B8: pictures at their own size (every
// texel translucent, or a button: clear corners, a soft rim, an opaque face), in white or a fading
// tint, and a one-colour veil without a texture, each by the device's road of eight pixels at a
// time (road 8, where the processor has AVX2) and of four (road 4), beside SDL's. Both sides draw
// once before timing and their pictures are compared (max_diff, mean_diff). Items are pixels
// covered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "compare.hpp"
#include "platform/device3d.hpp"
#include "platform/reference3d/unfiltered_spans_wide.hpp"
#include "sdl_quads.hpp"

namespace {

using quads::kOffset;
using quads::kTargetSide;
using quads::kTextureSide;

class DeviceQuad {
public:
    // picture null: untextured, in the diffuse colour.
    DeviceQuad(int side, bool is565, const quads::Picture* picture = nullptr, std::uint32_t diffuse = 0xFFFFFFFFu)
        : is565_(is565),
          target_(kTargetSide * kTargetSide,
                  is565 ? (quads::kBackground565 | quads::kBackground565 << 16) : quads::kBackground8888),
          device_(platform::create_reference_device3d()) {
        device_->set_render_target({target_.data(), kTargetSide * (is565 ? 2 : 4), kTargetSide, kTargetSide,
                                    is565 ? platform::TargetFormat::R5G6B5 : platform::TargetFormat::X8R8G8B8});
        if (picture != nullptr) {
            texture_ = device_->create_texture(picture->side, picture->side, platform::TextureFormat::A8R8G8B8);
            std::memcpy(texture_->lock().bits, picture->texels.data(), picture->texels.size() * 4);
            texture_->unlock();
        }
        device_->set_texture(texture_.get());
        device_->set_blend_mode(platform::BlendMode::AlphaOver);
        const float l = kOffset - 0.5f, t = kOffset - 0.5f, r = l + side, b = t + side;
        quad_[0] = {l, t, 0, 1, diffuse, 0, 0, 0};
        quad_[1] = {l, b, 0, 1, diffuse, 0, 0, 1};
        quad_[2] = {r, t, 0, 1, diffuse, 0, 1, 0};
        quad_[3] = {r, b, 0, 1, diffuse, 0, 1, 1};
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

// The road the device's unfiltered spans take while one benchmark runs: eight pixels at a time
// (8) or four (4).
class Road {
public:
    Road(benchmark::State& state, int road) {
#if ZARVOK_UNFILTERED_AVX2
        former_ = platform::reference3d::allow_unfiltered_eight_at_a_time(road == 8);
        if (road == 8 && !platform::reference3d::unfiltered_eight_at_a_time())
            state.SkipWithError("this processor has no AVX2");
#else
        if (road == 8) state.SkipWithError("eight at a time is built for x86-64 alone");
#endif
    }
    ~Road() {
#if ZARVOK_UNFILTERED_AVX2
        platform::reference3d::allow_unfiltered_eight_at_a_time(former_);
#endif
    }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

private:
    [[maybe_unused]] bool former_ = true;
};

void TimeDrawing(benchmark::State& state, DeviceQuad& quad, int side) {
    for (auto _ : state) {
        quad.Draw();
        benchmark::DoNotOptimize(quad.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// Args side, format, kernel width (128: the spans four pixels at a time, 256: eight).
void ReferenceDevice(benchmark::State& state) {
    const Road road(state, state.range(2) >= 256 ? 8 : 4);
    const int side = static_cast<int>(state.range(0));
    const bool is565 = state.range(1) == 565;
    const quads::Picture picture = quads::TranslucentPicture();
    {
        DeviceQuad once(side, is565, &picture);
        once.Draw();
        compare::Report(state, compare::Pictures(once.Picture(),
                                                 quads::Sdl2Picture(side, is565, nullptr,
                                                                    quads::Diagonal::kTopLeftToBottomRight),
                                                 is565));
    }
    DeviceQuad quad(side, is565, &picture);
    TimeDrawing(state, quad, side);
}

void Sdl2SoftwareRenderer(benchmark::State& state) {
    quads::DrawWithSdl2(state, static_cast<int>(state.range(0)), state.range(1) == 565, nullptr,
                        static_cast<quads::Diagonal>(state.range(2)));
}

// A button `side` texels square: clear beyond a face with rounded corners, a rim two texels wide
// fading in, and an opaque face of varied colour, as a menu's buttons and logos are.
quads::Picture ButtonPicture(int side) {
    quads::Picture picture{std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side), side};
    const float centre = side / 2.0f, radius = side / 6.0f, reach = side / 2.0f - side / 10.0f - radius;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = std::max(std::fabs(x + 0.5f - centre) - reach, 0.0f);
            const float dy = std::max(std::fabs(y + 0.5f - centre) - reach, 0.0f);
            const float outside = std::sqrt(dx * dx + dy * dy) - radius;
            const auto alpha = static_cast<std::uint32_t>(std::clamp(-outside / 2.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
            picture.texels[static_cast<std::size_t>(y) * side + x] =
                alpha << 24 | static_cast<std::uint32_t>(x * 255 / side) << 16 |
                static_cast<std::uint32_t>(y * 255 / side) << 8 | 0x60;
        }
    }
    return picture;
}

enum PictureKind { kTranslucent = 0, kButton = 1 };
// A picture fading in: a translucent tint, so that every texel is modulated and blended.
constexpr std::uint32_t kFadingTint = 0xC0FFE0A0u;
// A dialog's veil over the screen beneath it.
constexpr std::uint32_t kVeil = 0x90102030u;

quads::Picture PictureOf(const benchmark::State& state) {
    const int side = static_cast<int>(state.range(2));
    return state.range(0) == kButton ? ButtonPicture(side) : quads::TranslucentPicture();
}

std::uint32_t TintOf(const benchmark::State& state) { return state.range(1) == 0 ? 0xFFFFFFFFu : kFadingTint; }

void ReferenceDeviceAtOwnSize(benchmark::State& state) {
    const quads::Picture picture = PictureOf(state);
    const std::uint32_t tint = TintOf(state);
    const Road road(state, static_cast<int>(state.range(3)));
    {
        DeviceQuad once(picture.side, false, &picture, tint);
        once.Draw();
        compare::Report(state, compare::Pictures(once.Picture(),
                                                 quads::Sdl2Picture(picture.side, false, nullptr,
                                                                    quads::Diagonal::kTopLeftToBottomRight, picture, tint),
                                                 false));
    }
    DeviceQuad quad(picture.side, false, &picture, tint);
    TimeDrawing(state, quad, picture.side);
}

void Sdl2AtOwnSize(benchmark::State& state) {
    const quads::Picture picture = PictureOf(state);
    quads::DrawWithSdl2(state, picture.side, false, nullptr, static_cast<quads::Diagonal>(state.range(3)), picture,
                        TintOf(state));
}

void ReferenceDeviceVeil(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::uint32_t corners[4] = {kVeil, kVeil, kVeil, kVeil};
    const Road road(state, static_cast<int>(state.range(1)));
    {
        DeviceQuad once(side, false, nullptr, kVeil);
        once.Draw();
        compare::Report(state, compare::Pictures(once.Picture(),
                                                 quads::Sdl2Picture(side, false, corners,
                                                                    quads::Diagonal::kTopLeftToBottomRight),
                                                 false));
    }
    DeviceQuad quad(side, false, nullptr, kVeil);
    TimeDrawing(state, quad, side);
}

void Sdl2Veil(benchmark::State& state) {
    const std::uint32_t corners[4] = {kVeil, kVeil, kVeil, kVeil};
    quads::DrawWithSdl2(state, static_cast<int>(state.range(0)), false, corners,
                        static_cast<quads::Diagonal>(state.range(1)));
}

// The last argument is the road (8 or 4) on our side and the diagonal (0 or 1) on SDL's.
void OwnSizeArgs(benchmark::internal::Benchmark* bench, const char* last, std::initializer_list<int> lasts) {
    bench->ArgNames({"picture", "tint", "side", last});
    for (int picture : {kTranslucent, kButton})
        for (int tint : {0, 1})
            for (int side : {64, 256}) {
                if (picture == kTranslucent && side != kTextureSide) continue;
                for (int value : lasts) bench->Args({picture, tint, side, value});
            }
}

void VeilArgs(benchmark::internal::Benchmark* bench, const char* last, std::initializer_list<int> lasts) {
    bench->ArgNames({"side", last});
    for (int side : {64, 256})
        for (int value : lasts) bench->Args({side, value});
}

void DeviceSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"side", "format", "width"});
    for (int format : {8888, 565})
        for (int side : {16, 64, 256})
            for (int width : {128, 256}) bench->Args({side, format, width});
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
BENCHMARK(ReferenceDeviceAtOwnSize)->Apply([](auto* bench) { OwnSizeArgs(bench, "road", {8, 4}); });
BENCHMARK(Sdl2AtOwnSize)->Apply([](auto* bench) { OwnSizeArgs(bench, "diagonal", {0, 1}); });
BENCHMARK(ReferenceDeviceVeil)->Apply([](auto* bench) { VeilArgs(bench, "road", {8, 4}); });
BENCHMARK(Sdl2Veil)->Apply([](auto* bench) { VeilArgs(bench, "diagonal", {0, 1}); });
