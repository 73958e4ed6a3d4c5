// Pixels a later draw covers (HiddenSpans): the reference device leaves them alone on the roads a
// covered background and a turning glow are drawn on (a filtered picture in white or one colour,
// a point-sampled picture in white, over either target), and every other pixel comes out exactly
// as without them, wherever the spans cut the rows (across a span's ends, inside it, wholly over
// it) and whichever filter form runs. Roads without parts draw them all the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "device3d_canvas.hpp"
#include "platform/device3d.hpp"
#include "platform/reference3d/linear_texels_wide.hpp"

namespace {

using namespace platform;
using device3d_test::Canvas;
using device3d_test::vertex;

constexpr int kSide = 72;

// Random texels with clear and opaque runs, as a glow's gaps and a logo's letters have.
std::unique_ptr<Texture3D> random_texture(Device3D& device, int w, int h, std::mt19937& random) {
    auto texture = device.create_texture(w, h, TextureFormat::A8R8G8B8);
    const TextureLock lock = texture->lock();
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch_bytes);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t pick = random() % 4;
            const std::uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
            row[x] = alpha << 24 | (random() & 0xFFFFFFu);
        }
    }
    texture->unlock();
    return texture;
}

// A few spans on most rows, apart from each other: some reach past the target's sides.
HiddenSpans random_hidden(std::mt19937& random) {
    HiddenSpans hidden;
    hidden.top = static_cast<int>(random() % 9) - 4;
    hidden.row_starts.push_back(0);
    for (int y = hidden.top; y < kSide + 4; ++y) {
        int x = static_cast<int>(random() % 12) - 6;
        for (int n = static_cast<int>(random() % 5); n > 0 && x < kSide + 4; --n) {
            const int left = x, right = left + 1 + static_cast<int>(random() % 30);
            hidden.spans.push_back({left, right});
            x = right + 1 + static_cast<int>(random() % 20);
        }
        hidden.row_starts.push_back(static_cast<int>(hidden.spans.size()));
    }
    return hidden;
}

bool is_hidden(const HiddenSpans& hidden, int x, int y) {
    for (const HiddenSpans::Span& span : hidden.row(y))
        if (x >= span.left && x < span.right) return true;
    return false;
}

// One draw of a test: its states and its vertices.
struct Scene {
    TextureFilter filter;
    TextureAddress address;
    TargetFormat format;
    std::uint32_t diffuse;
    // A turned and scaled picture as two triangles, or the picture at its own size as a strip.
    bool turned;
    // Whether the device's road for these states leaves hidden pixels.
    bool leaves_hidden;
    const char* name;
};

constexpr Scene kScenes[] = {
    {TextureFilter::Linear, TextureAddress::Clamp, TargetFormat::X8R8G8B8, 0x90FFE0A0u, true, true,
     "filtered, one colour, turned"},
    {TextureFilter::Linear, TextureAddress::Wrap, TargetFormat::X8R8G8B8, 0xFFFFFFFFu, true, true,
     "filtered, white, turned, wrapping"},
    {TextureFilter::Linear, TextureAddress::Clamp, TargetFormat::X8R8G8B8, 0x80FFFFFFu, false, true,
     "filtered, one colour, at its own size between pixels"},
    {TextureFilter::Linear, TextureAddress::Clamp, TargetFormat::R5G6B5, 0xC0FF8040u, true, true,
     "filtered, one colour, turned, over 5-6-5"},
    {TextureFilter::Point, TextureAddress::Clamp, TargetFormat::X8R8G8B8, 0xFFFFFFFFu, false, true,
     "point, white, at its own size"},
    {TextureFilter::Point, TextureAddress::Clamp, TargetFormat::R5G6B5, 0xFFFFFFFFu, true, true,
     "point, white, turned, over 5-6-5"},
    {TextureFilter::Point, TextureAddress::Clamp, TargetFormat::X8R8G8B8, 0xA0FF0000u, true, false,
     "point, one colour, turned"},
};

std::vector<Vertex3D> vertices_of(const Scene& scene, int w, int h, std::mt19937& random) {
    if (!scene.turned) {
        // The picture at its own size, a fraction of a pixel off the grid for the filter.
        const float x = 3.5f + static_cast<float>(random() % 8) / 16.0f,
                    y = 2.5f + static_cast<float>(random() % 8) / 16.0f;
        return {vertex(x, y, scene.diffuse, 0, 0), vertex(x, y + h, scene.diffuse, 0, 1),
                vertex(x + w, y, scene.diffuse, 1, 0), vertex(x + w, y + h, scene.diffuse, 1, 1)};
    }
    const float angle = static_cast<float>(random() % 628) / 100.0f,
                scale = 1.1f + static_cast<float>(random() % 60) / 100.0f;
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    const auto at = [&](float u, float v) {
        const float dx = (u - 0.5f) * static_cast<float>(w), dy = (v - 0.5f) * static_cast<float>(h);
        return vertex(kSide / 2.0f + c * dx - s * dy, kSide / 2.0f + s * dx + c * dy, scene.diffuse, u, v);
    };
    return {at(0, 0), at(1, 0), at(0, 1), at(1, 0), at(1, 1), at(0, 1)};
}

Canvas drawn(Device3D& device, const Scene& scene, const Texture3D& texture,
             const std::vector<Vertex3D>& vertices, std::uint32_t background, const HiddenSpans* hidden) {
    Canvas canvas(kSide, kSide, background, scene.format);
    device.set_render_target(canvas.target());
    device.set_hidden(hidden);
    device.set_texture(&texture);
    device.set_filter(scene.filter);
    device.set_address(scene.address);
    device.draw(scene.turned ? PrimitiveKind::TriangleList : PrimitiveKind::TriangleStrip, vertices);
    device.set_hidden(nullptr);
    return canvas;
}

void ExpectHiddenPixelsLeftAndTheRestAsWithout() {
    std::mt19937 random(20261218);
    auto device = create_reference_device3d();
    for (const Scene& scene : kScenes) {
        for (int round = 0; round < 40; ++round) {
            const int w = 20 + static_cast<int>(random() % 40), h = 20 + static_cast<int>(random() % 40);
            const auto texture = random_texture(*device, w, h, random);
            const std::vector<Vertex3D> vertices = vertices_of(scene, w, h, random);
            const HiddenSpans hidden = random_hidden(random);
            const std::uint32_t background = 0xFF000000u | (random() & 0xFFFFFFu);
            const Canvas plain = drawn(*device, scene, *texture, vertices, background, nullptr);
            const Canvas left = drawn(*device, scene, *texture, vertices, background, &hidden);
            const Canvas untouched(kSide, kSide, background, scene.format);
            // Pixels drawn otherwise than without the spans (outside them; under them, on a road
            // that draws them all the same), and under them: reached by the draw, and changed.
            int differences = 0, reached = 0, changed_under = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const bool under = is_hidden(hidden, x, y);
                    if (!under || !scene.leaves_hidden) differences += left.at(x, y) != plain.at(x, y);
                    reached += under && plain.at(x, y) != untouched.at(x, y);
                    changed_under += under && left.at(x, y) != untouched.at(x, y);
                }
            }
            ASSERT_EQ(differences, 0) << scene.name << ", round " << round;
            ASSERT_TRUE(left.guard_is_intact()) << scene.name << ", round " << round;
            ASSERT_GT(reached, 0) << scene.name << ", round " << round;
            if (scene.leaves_hidden) {
                ASSERT_EQ(changed_under, 0) << scene.name << ", round " << round;
            }
        }
    }
}

TEST(Device3DHidden, HiddenPixelsAreLeftAndEveryOtherIsDrawnAsWithoutThemInEachFilterForm) {
    for (const bool eight_at_a_time : {true, false}) {
        SCOPED_TRACE(eight_at_a_time ? "eight at a time where the processor has AVX2" : "four at a time");
#if ZARVOK_FILTER_AVX2
        const bool former = reference3d::allow_filter_eight_at_a_time(eight_at_a_time);
#endif
        ExpectHiddenPixelsLeftAndTheRestAsWithout();
#if ZARVOK_FILTER_AVX2
        reference3d::allow_filter_eight_at_a_time(former);
#endif
    }
}

TEST(Device3DHidden, ANewRenderTargetDrawsEveryPixel) {
    std::mt19937 random(7);
    auto device = create_reference_device3d();
    const auto texture = random_texture(*device, 16, 16, random);
    HiddenSpans hidden;
    hidden.top = 0;
    for (int y = 0; y <= kSide; ++y) hidden.row_starts.push_back(y == 0 ? 0 : 1);
    hidden.spans.push_back({0, kSide});  // the first row wholly
    Canvas first(kSide, kSide), second(kSide, kSide);
    device->set_render_target(first.target());
    device->set_hidden(&hidden);
    device->set_render_target(second.target());
    device->set_texture(texture.get());
    device->draw(PrimitiveKind::TriangleStrip, device3d_test::pixel_quad(0, 0, kSide, kSide));
    // The same draw by a device never given spans.
    auto fresh = create_reference_device3d();
    Canvas expected(kSide, kSide);
    fresh->set_render_target(expected.target());
    fresh->set_texture(texture.get());
    fresh->draw(PrimitiveKind::TriangleStrip, device3d_test::pixel_quad(0, 0, kSide, kSide));
    ASSERT_NE(expected.at(0, 0), Canvas(kSide, kSide).at(0, 0)) << "the first row must show the texture";
    for (int x = 0; x < kSide; ++x) ASSERT_EQ(second.at(x, 0), expected.at(x, 0)) << x;
}

}  // namespace
