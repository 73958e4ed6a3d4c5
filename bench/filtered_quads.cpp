// links: zarvok_platform PkgConfig::SDL2
// What the filtered (linear) pictures of the main menu and the playfield cost the reference 3D
// device over X8R8G8B8: a picture of rays turned and scaled in one translucent flat colour (the
// menu's sunburst, also cut into 5 x 5 textures as the game cuts a large picture, which makes its
// spans short), and small round sprites turned by quarters at places between pixels or at any
// angle (the balls). Each is drawn eight pixels at a time where the processor allows and four at a
// time (the road of a processor without AVX2), beside SDL2's software renderer turning and scaling
// the same picture with its linear filter (SDL_RenderCopyExF on a surface) in the same run. Both
// draw once before timing and their pictures are compared (max_diff, mean_diff: the two filters
// differ in how they weigh texels and cut edges, so the differences only show that both drew the
// same picture in the same place). Items are the pixels of the pictures' turned squares.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "compare.hpp"
#include "pictures.hpp"
#include "sdl_quads.hpp"
#include "platform/device3d.hpp"
#include "platform/reference3d/linear_texels_wide.hpp"

namespace {

constexpr int kTargetSide = 400;
constexpr std::uint32_t kBackground = 0xFF204060u;

// A disc of soft-edged rays with clear gaps between them and clear corners, as the sunburst is.
std::vector<std::uint32_t> rays(int side) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(side) * side);
    const double centre = (side - 1) / 2.0, radius = side * 0.49;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double angle = std::atan2(y - centre, x - centre), distance = std::hypot(x - centre, y - centre);
            const double ray = std::clamp(std::sin(angle * 12) * 3.0, 0.0, 1.0);
            const double rim = std::clamp(radius - distance, 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(255 * ray * rim));
            words[static_cast<std::size_t>(y) * side + x] =
                alpha << 24 | 0xF0u << 16 | static_cast<std::uint32_t>(160 + y % 64) << 8 | 0x40u;
        }
    return words;
}

// One picture drawn `count` times, each copy turned by `angle` plus `turn_step` per copy about a
// centre that moves by `move` pixels per copy, scaled by `scale`.
struct Scene {
    std::vector<std::uint32_t> texels;
    int side;
    float angle, turn_step, scale;
    float centre_x, centre_y, move;
    int count;
    std::uint32_t colour;  // the vertices' diffuse colour (white: the picture as it is)
    int pieces = 1;        // textures a side, as the game cuts a large picture into pieces

    float angle_of(int k) const { return angle + turn_step * static_cast<float>(k); }
    float x_of(int k) const { return centre_x + move * static_cast<float>(k % 8); }
    float y_of(int k) const { return centre_y + move * static_cast<float>(k / 8); }
    double pixels() const { return count * std::pow(side * scale, 2.0); }
};

enum SceneKind { kSunburst = 0, kBallsByQuarters = 1, kBallsAtAnyAngle = 2, kSunburstInPieces = 3 };

Scene scene_of(int kind) {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    switch (kind) {
    case kSunburst: return {rays(256), 256, 0.3f, 0.0f, 1.06f, 200.0f, 200.0f, 0.0f, 1, 0xB4FFFFFFu};
    case kSunburstInPieces: return {rays(320), 320, 0.3f, 0.0f, 1.06f, 200.0f, 200.0f, 0.0f, 1, 0xB4FFFFFFu, 5};
    case kBallsByQuarters:
        return {pictures::Make(32, pictures::kSprite), 32, 0.0f, kQuarter, 1.0f, 30.3125f, 30.5625f, 41.0625f, 48,
                0xFFFFFFFFu};
    default:
        return {pictures::Make(32, pictures::kSprite), 32, 0.4f, 0.37f, 1.0f, 30.3125f, 30.5625f, 41.0625f, 48,
                0xFFFFFFFFu};
    }
}

class DeviceScene {
public:
    explicit DeviceScene(const Scene& scene)
        : target_(kTargetSide * kTargetSide, kBackground), device_(platform::create_reference_device3d()) {
        device_->set_render_target({target_.data(), kTargetSide * 4, kTargetSide, kTargetSide,
                                    platform::TargetFormat::X8R8G8B8});
        const int piece = scene.side / scene.pieces;
        for (int py = 0; py < scene.pieces; ++py)
            for (int px = 0; px < scene.pieces; ++px) {
                textures_.push_back(device_->create_texture(piece, piece, platform::TextureFormat::A8R8G8B8));
                auto* bits = static_cast<std::uint32_t*>(textures_.back()->lock().bits);
                for (int y = 0; y < piece; ++y)
                    std::memcpy(bits + y * piece, scene.texels.data() + (py * piece + y) * scene.side + px * piece,
                                piece * 4);
                textures_.back()->unlock();
            }
        device_->set_blend_mode(platform::BlendMode::AlphaOver);
        device_->set_filter(platform::TextureFilter::Linear);
        device_->set_address(platform::TextureAddress::Clamp);
        const float half = scene.side * scene.scale / 2;
        for (int k = 0; k < scene.count; ++k) {
            const float c = std::cos(scene.angle_of(k)) * half, s = std::sin(scene.angle_of(k)) * half;
            const auto corner = [&](float du, float dv, float u, float v) {
                return platform::Vertex3D{scene.x_of(k) + du * c - dv * s, scene.y_of(k) + du * s + dv * c, 0, 1,
                                          scene.colour, 0, u, v};
            };
            // Piece (px, py) spans its share of the square from -1 to 1 either way.
            const auto edge = [&](int at) { return -1.0f + 2.0f * static_cast<float>(at) / static_cast<float>(scene.pieces); };
            for (int py = 0; py < scene.pieces; ++py)
                for (int px = 0; px < scene.pieces; ++px) {
                    const float l = edge(px), r = edge(px + 1), t = edge(py), b = edge(py + 1);
                    quads_.push_back({static_cast<std::size_t>(py * scene.pieces + px),
                                      {corner(l, t, 0, 0), corner(l, b, 0, 1), corner(r, t, 1, 0), corner(r, b, 1, 1)}});
                }
        }
    }
    void Draw() {
        for (const auto& [texture, quad] : quads_) {
            device_->set_texture(textures_[texture].get());
            device_->draw(platform::PrimitiveKind::TriangleStrip, quad);
        }
    }
    const void* pixels() const { return target_.data(); }
    const std::vector<std::uint32_t>& Picture() const { return target_; }

private:
    std::vector<std::uint32_t> target_;
    std::unique_ptr<platform::Device3D> device_;
    std::vector<std::unique_ptr<platform::Texture3D>> textures_;
    std::vector<std::pair<std::size_t, std::array<platform::Vertex3D, 4>>> quads_;
};

class SdlScene {
public:
    explicit SdlScene(const Scene& scene) : scene_(scene), canvas_(kTargetSide, false, scene.side, scene.side) {
        SDL_Texture* texture = canvas_.texture();
        if (texture == nullptr) return;
        SDL_FillRect(canvas_.surface(), nullptr, kBackground);
        SDL_UpdateTexture(texture, nullptr, scene.texels.data(), scene.side * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(scene.colour >> 24));
    }

    bool ok() const { return canvas_.texture() != nullptr; }
    void Draw() {
        const float size = scene_.side * scene_.scale;
        for (int k = 0; k < scene_.count; ++k) {
            const SDL_FRect to{scene_.x_of(k) - size / 2, scene_.y_of(k) - size / 2, size, size};
            SDL_RenderCopyExF(canvas_.renderer(), canvas_.texture(), nullptr, &to,
                              scene_.angle_of(k) * 180.0 / std::numbers::pi, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(canvas_.renderer());
    }
    const void* pixels() const { return canvas_.surface()->pixels; }
    std::vector<std::uint32_t> Picture() const {
        const SDL_Surface* surface = canvas_.surface();
        std::vector<std::uint32_t> out(kTargetSide * kTargetSide);
        for (int y = 0; y < kTargetSide; ++y)
            std::memcpy(out.data() + y * kTargetSide,
                        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, kTargetSide * 4);
        return out;
    }

private:
    Scene scene_;
    quads::SoftwareCanvas canvas_;
};

std::vector<std::uint32_t> sdl_picture(const Scene& scene) {
    SdlScene once(scene);
    if (!once.ok()) return {};
    once.Draw();
    return once.Picture();
}

// The device's road is held for the whole benchmark: eight at a time where the processor has AVX2
// (road 8), or four at a time (road 4).
void ReferenceDevice(benchmark::State& state) {
    const Scene scene = scene_of(static_cast<int>(state.range(0)));
    const bool eight = state.range(1) == 8;
#if ZARVOK_FILTER_AVX2
    const bool former = platform::reference3d::allow_filter_eight_at_a_time(eight);
#else
    if (eight) {
        state.SkipWithError("this build has no eight-at-a-time filter");
        return;
    }
#endif
    {
        DeviceScene once(scene);
        once.Draw();
        compare::Report(state, compare::Pictures(once.Picture(), sdl_picture(scene), false));
    }
    DeviceScene drawn(scene);
    for (auto _ : state) {
        drawn.Draw();
        benchmark::DoNotOptimize(drawn.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * scene.pixels()));
#if ZARVOK_FILTER_AVX2
    platform::reference3d::allow_filter_eight_at_a_time(former);
#endif
}

void Sdl2SoftwareRenderer(benchmark::State& state) {
    const Scene scene = scene_of(static_cast<int>(state.range(0)));
    SdlScene drawn(scene);
    if (!quads::TimeSdl2Draws(state, drawn)) return;
    state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * scene.pixels()));
}

void DeviceScenes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"scene", "road"});
    for (int kind : {kSunburst, kBallsByQuarters, kBallsAtAnyAngle, kSunburstInPieces})
        for (int road : {8, 4}) bench->Args({kind, road});
}

void SdlScenes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"scene"});
    for (int kind : {kSunburst, kBallsByQuarters, kBallsAtAnyAngle, kSunburstInPieces}) bench->Args({kind});
}

}  // namespace

BENCHMARK(ReferenceDevice)->Apply(DeviceScenes);
BENCHMARK(Sdl2SoftwareRenderer)->Apply(SdlScenes);
