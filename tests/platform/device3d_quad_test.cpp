// A quad of two triangles sharing an edge, drawn by the reference device as one polygon, against
// the same two triangles drawn one by one: for random pictures turned, scaled, sheared and placed
// anywhere (on the vertex grid and off it), the same pixels are covered, each once, and a filtered
// picture's colours stay within two levels. Quads that are not one mapping, or not convex, are
// refused and left to the triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "device3d_canvas.hpp"
#include "platform/device3d.hpp"
#include "platform/reference3d/raster.hpp"

namespace {

using namespace platform;
using namespace platform::reference3d;
using device3d_test::Canvas;
using device3d_test::vertex;

constexpr int kSize = 48;

// A picture's strip: its corners are a parallelogram given by a corner and two sides, each an
// affine image of the unit square, the texture (or colour) spread over it as a picture's is.
struct Strip {
    Vertex3D v[4];
};

// On the grid, the corner and both sides lie on the device's vertex grid, so the corners are
// drawn exactly where they lie and the picture is one mapping after snapping too; off it, the
// snapped corners bend the mapping a little, as a picture at any place does.
Strip random_picture(std::mt19937& random, std::uint32_t diffuse, bool on_grid) {
    std::uniform_real_distribution<float> place(-6.0f, kSize + 6.0f), length(on_grid ? 4.0f : 0.3f, 30.0f),
        turn(0.0f, 6.2831853f);
    std::uniform_int_distribution<int> kind(0, 3);
    const int k = kind(random);
    const float angle = k == 0 ? 0.0f : k == 1 ? 1.5707963f * static_cast<float>(kind(random)) : turn(random);
    float w = length(random), h = length(random);
    float ox = place(random), oy = place(random);
    // A picture at its own size has its edges between pixels; on the grid, half of them run
    // through pixel centres instead, where only the top and left edges own the pixels.
    if (k <= 1) {
        const float edge = on_grid && kind(random) % 2 == 0 ? 0.0f : 0.5f;
        ox = std::round(ox) - edge, oy = std::round(oy) - edge;
        if (on_grid) w = std::round(w), h = std::round(h);
    }
    const float shear = k == 3 ? length(random) / 30.0f - 0.5f : 0.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const auto grid = [&](float value) {
        return on_grid ? std::round(value * kVertexGridSteps) / kVertexGridSteps : value;
    };
    ox = grid(ox), oy = grid(oy);
    const float ax = grid(c * w), ay = grid(s * w);
    const float bx = grid(c * shear * h - s * h), by = grid(s * shear * h + c * h);
    const auto at = [&](float a, float b, float u, float v) {
        return vertex(ox + a * ax + b * bx, oy + a * ay + b * by, diffuse, u, v);
    };
    return {{at(0, 0, 0, 0), at(0, 1, 0, 1), at(1, 0, 1, 0), at(1, 1, 1, 1)}};
}

struct Drawn {
    Canvas canvas{kSize, kSize, 0xFF000000};
};

RasterState state_for(Canvas& canvas, const Texture3D* texture, TextureFilter filter, BlendMode blend) {
    RasterState state{canvas.target(), {0, 0, kSize, kSize}, texture, {}};
    select_spans(TargetFormat::X8R8G8B8, texture, filter, TextureAddress::Clamp, blend, state.spans, state.parts);
    return state;
}

// The strip's two triangles as the device draws a strip: the second with its first two vertices
// exchanged. As a quad its outline is v0, v1, v3, v2.
void draw_as_triangles(const RasterState& state, const Strip& strip) {
    draw_triangle(state, strip.v[0], strip.v[1], strip.v[2]);
    draw_triangle(state, strip.v[2], strip.v[1], strip.v[3]);
}
bool draw_as_quad(const RasterState& state, const Strip& strip) {
    return draw_quad(state, strip.v[0], strip.v[1], strip.v[3], strip.v[2]);
}

int largest_channel_difference(std::uint32_t p, std::uint32_t q) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF)));
    return largest;
}

// Adding one level per cover shows a pixel covered twice as 2 and a missed one as 0.
TEST(Device3DQuad, CoversTheTrianglesPixelsEachOnce) {
    std::mt19937 random(20261213);
    int merged = 0;
    long covered = 0;
    for (int round = 0; round < 2000; ++round) {
        const Strip strip = random_picture(random, 0xFF010101, round % 2 == 0);
        Canvas by_triangles(kSize, kSize, 0xFF000000), by_quad(kSize, kSize, 0xFF000000);
        draw_as_triangles(state_for(by_triangles, nullptr, TextureFilter::Point, BlendMode::Additive), strip);
        if (!draw_as_quad(state_for(by_quad, nullptr, TextureFilter::Point, BlendMode::Additive), strip)) continue;
        ++merged;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                ASSERT_LE(by_quad.at(x, y) & 0xFF, 1u) << "round " << round << " at " << x << ", " << y;
                ASSERT_EQ(by_quad.at(x, y), by_triangles.at(x, y)) << "round " << round << " at " << x << ", " << y;
            }
        ASSERT_TRUE(by_quad.guard_is_intact());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) covered += by_quad.at(x, y) & 0xFF;
    }
    // Off the grid, small pictures bent by snapping are left to the triangles.
    EXPECT_GT(merged, 1500);
    EXPECT_GT(covered, 100000);
}

// The quad shades from the first triangle's planes; over the second its texture coordinates lie
// within 1/1024 texel of that triangle's own (both planes are one mapping, checked at the
// corners), as they do for every picture on the vertex grid. The filter weighs in 1/256 steps, so each of the two weights moves by at most one
// step and each channel by at most one level per axis: two levels at most.
TEST(Device3DQuad, FilteredPicturesStayWithinTwoLevels) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> side(1, 40), byte(0, 255);
    int largest = 0, merged = 0;
    for (int round = 0; round < 600; ++round) {
        const int w = side(random), h = side(random);
        auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
        {
            const TextureLock lock = texture->lock();
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch_bytes);
                for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint32_t>(random());
            }
            texture->unlock();
        }
        const std::uint32_t diffuse = round % 2 == 0 ? 0xFFFFFFFF : 0x80000000u | (random() & 0xFFFFFF);
        const Strip strip = random_picture(random, diffuse, true);
        const TextureFilter filter = round % 3 == 0 ? TextureFilter::Point : TextureFilter::Linear;
        Canvas by_triangles(kSize, kSize, 0xFF204060), by_quad(kSize, kSize, 0xFF204060);
        draw_as_triangles(state_for(by_triangles, texture.get(), filter, BlendMode::AlphaOver), strip);
        if (!draw_as_quad(state_for(by_quad, texture.get(), filter, BlendMode::AlphaOver), strip)) continue;
        ++merged;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int difference = largest_channel_difference(by_quad.at(x, y), by_triangles.at(x, y));
                // Point sampling takes whole texels: a coordinate a hair across a texel's edge
                // takes its neighbour, so only the filtered pictures are held to levels.
                if (filter == TextureFilter::Linear) {
                    ASSERT_LE(difference, 2) << "round " << round << " at " << x << ", " << y;
                    largest = std::max(largest, difference);
                }
            }
    }
    EXPECT_EQ(merged, 600);
    RecordProperty("largest_difference", largest);
}

struct RefusedQuad {
    const char* what;
    Strip strip;
};

TEST(Device3DQuad, RefusesQuadsThatAreNotOneMappingOrNotConvex) {
    const RefusedQuad cases[] = {
        {"texture bent at one corner",
         {{vertex(2, 2, 0xFFFFFFFF, 0, 0), vertex(2, 20, 0xFFFFFFFF, 0, 1), vertex(20, 2, 0xFFFFFFFF, 1, 0),
           vertex(20, 20, 0xFFFFFFFF, 0.9f, 1)}}},
        {"colour bent at one corner",
         {{vertex(2, 2, 0xFF000000), vertex(2, 20, 0xFF000000), vertex(20, 2, 0xFF000000),
           vertex(20, 20, 0xFFFFFFFF)}}},
        {"a dart: one corner inside the others",
         {{vertex(2, 2), vertex(2, 20), vertex(20, 2), vertex(6, 6)}}},
        {"a bow tie: the outline crosses itself",
         {{vertex(2, 2), vertex(20, 20), vertex(20, 2), vertex(2, 20)}}},
        {"three corners on one line",
         {{vertex(2, 2), vertex(2, 20), vertex(20, 2), vertex(2, 30)}}},
    };
    auto texture = create_reference_device3d()->create_texture(8, 8, TextureFormat::A8R8G8B8);
    for (const RefusedQuad& c : cases) {
        Canvas canvas(kSize, kSize, 0xFF000000);
        EXPECT_FALSE(draw_as_quad(state_for(canvas, texture.get(), TextureFilter::Linear, BlendMode::AlphaOver), c.strip))
            << c.what;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) ASSERT_EQ(canvas.at(x, y), 0xFF000000u) << c.what << " drew";
    }
}

}  // namespace
