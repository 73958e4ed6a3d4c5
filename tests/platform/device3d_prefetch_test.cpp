// Reading a filtered draw's texels ahead: the part read, and that it changes no pixel, with it and
// without it the device drawing the same pixels whatever the texture coordinates (far outside the
// texture, not numbers at all) and the texture's size (one texel, or more than is read); the
// sanitizers of the Debug build see that every read lies in the texture's copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "device3d_canvas.hpp"
#include "platform/device3d.hpp"
#include "platform/reference3d/texel_prefetch.hpp"

namespace {

using namespace platform;
using device3d_test::Canvas;
using device3d_test::vertex;

constexpr int kSize = 40;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct PrefetchCase {
    const char* what;
    int texture_side;
    PrimitiveKind kind;
    std::vector<Vertex3D> vertices;
};

// A picture turned by about a third of a quarter, as the main menu's glow is drawn.
std::vector<Vertex3D> turned(float u0, float v0, float u1, float v1) {
    return {vertex(12, -4, 0xB4FFFFFF, u0, v0), vertex(-4, 20, 0xB4FFFFFF, u0, v1), vertex(36, 12, 0xB4FFFFFF, u1, v0),
            vertex(20, 38, 0xB4FFFFFF, u1, v1)};
}

std::vector<std::uint32_t> drawn(const PrefetchCase& c, TextureAddress address, bool ahead) {
    const bool former = reference3d::allow_texel_prefetch(ahead);
    Canvas canvas(kSize, kSize, 0xFF204060);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    auto texture = device->create_texture(c.texture_side, c.texture_side, TextureFormat::A8R8G8B8);
    {
        std::mt19937 random(static_cast<std::uint32_t>(c.texture_side));
        const TextureLock lock = texture->lock();
        for (int y = 0; y < c.texture_side; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch_bytes);
            for (int x = 0; x < c.texture_side; ++x) row[x] = static_cast<std::uint32_t>(random());
        }
    }
    texture->unlock();
    device->set_texture(texture.get());
    device->set_filter(TextureFilter::Linear);
    device->set_address(address);
    device->draw(c.kind, c.vertices);
    reference3d::allow_texel_prefetch(former);
    EXPECT_TRUE(canvas.guard_is_intact()) << c.what;
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) pixels.push_back(canvas.at(x, y));
    return pixels;
}

TEST(Device3DPrefetch, AskingForTexelsAheadChangesNoPixelWhateverTheCoordinates) {
    const PrefetchCase cases[] = {
        {"a turned picture", 64, PrimitiveKind::TriangleStrip, turned(0, 0, 1, 1)},
        {"a part of a picture, mirrored", 64, PrimitiveKind::TriangleStrip, turned(0.8f, 0.7f, 0.2f, 0.1f)},
        {"one texel", 1, PrimitiveKind::TriangleStrip, turned(0, 0, 1, 1)},
        {"a texture larger than is asked for", 1100, PrimitiveKind::TriangleStrip, turned(0, 0, 1, 1)},
        {"coordinates far outside", 16, PrimitiveKind::TriangleStrip, turned(-1e30f, -3.5f, 1e30f, 7.25f)},
        {"coordinates of a repeated picture", 16, PrimitiveKind::TriangleList,
         {vertex(0, 0, 0xFFFFFFFF, -2, -2), vertex(39, 0, 0xFFFFFFFF, 3, -2), vertex(0, 39, 0xFFFFFFFF, -2, 3)}},
        {"endless coordinates", 16, PrimitiveKind::TriangleFan,
         {vertex(0, 0, 0xFFFFFFFF, -kInf, 0), vertex(39, 0, 0xFFFFFFFF, kInf, 0), vertex(20, 39, 0xFFFFFFFF, 0, kInf)}},
        {"coordinates that are not numbers", 16, PrimitiveKind::TriangleList,
         {vertex(0, 0, 0xFFFFFFFF, kNaN, kNaN), vertex(39, 0, 0xFFFFFFFF, 1, 0), vertex(0, 39, 0xFFFFFFFF, 0, 1)}},
    };
    for (const PrefetchCase& c : cases) {
        for (const TextureAddress address : {TextureAddress::Clamp, TextureAddress::Wrap}) {
            EXPECT_EQ(drawn(c, address, true), drawn(c, address, false))
                << c.what << (address == TextureAddress::Clamp ? ", clamped" : ", repeated");
        }
    }
}

struct ReachCase {
    const char* what;
    int width, height;
    std::vector<Vertex3D> vertices;
    std::optional<reference3d::TexelBox> reached;
};

// The part asked for lies inside the bordered copy, whatever the coordinates, and holds every
// texel the filter weighs: one before and one after the texels under the outermost coordinates.
TEST(Device3DPrefetch, ThePartAskedForHoldsWhatTheSamplesReachAndNoMore) {
    const ReachCase cases[] = {
        {"a whole picture", 64, 64, turned(0, 0, 1, 1), reference3d::TexelBox{-1, -1, 64, 64}},
        {"a part, mirrored", 64, 64, turned(0.8f, 0.7f, 0.2f, 0.1f), reference3d::TexelBox{11, 5, 52, 45}},
        {"one point", 8, 16, {vertex(0, 0, 0xFFFFFFFF, 0.5f, 0.25f)}, reference3d::TexelBox{3, 3, 5, 5}},
        {"far outside", 16, 16, turned(-1e30f, -3.5f, 1e30f, 7.25f), reference3d::TexelBox{-1, -1, 16, 16}},
        {"endless", 16, 8, {vertex(0, 0, 0xFFFFFFFF, -kInf, kInf), vertex(1, 0, 0xFFFFFFFF, kInf, -kInf)},
         reference3d::TexelBox{-1, -1, 16, 8}},
        {"not numbers", 16, 16, {vertex(0, 0, 0xFFFFFFFF, 0.5f, kNaN), vertex(1, 0, 0xFFFFFFFF, 0.5f, 0.5f)},
         reference3d::TexelBox{-1, -1, 16, 16}},
        {"no vertices", 16, 16, {}, std::nullopt},
        {"more than the caches keep", 1100, 1100, turned(0, 0, 1, 1), std::nullopt},
        {"a small part of a large picture", 1100, 1100, turned(0.5f, 0.5f, 0.55f, 0.55f),
         reference3d::TexelBox{549, 549, 606, 606}},
    };
    for (const ReachCase& c : cases) {
        EXPECT_EQ(reference3d::texels_reached(c.width, c.height, c.vertices), c.reached) << c.what;
    }
}

}  // namespace
