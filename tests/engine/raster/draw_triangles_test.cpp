// The rasteriser's entry: strips with alternating winding, clipping to the clip rectangle (right
// and bottom exclusive) and clipped polygons drawn as fans, the option bits and records handed to
// the fillers, and the fixed-point floor. A recording filler stands in the table where the test
// looks at what reaches it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_clip.hpp"
#include "raster_test_support.hpp"

namespace Lyra {
namespace {

using raster_test::EnsureFillers;
using raster_test::Picture;

const Color kWhite(255, 255, 255, 255);

struct Call {
    int slot;
    std::array<SoftwareFixedVertex, 3> vertices;
    SoftwareTextureInfo texture;
    SoftwareColor color;
};
std::vector<Call> gCalls;

template <int kSlot>
void Record(const SoftwareFixedVertex* vertices, void*, int, const SoftwareTextureInfo* texture,
            const SoftwareColor* color) {
    gCalls.push_back({kSlot, {vertices[0], vertices[1], vertices[2]}, *texture, *color});
}

// Swaps the table for recorders for the test's life; the real fillers come back afterwards.
class RecordingTable : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureFillers();
        Install(std::make_integer_sequence<int, kSoftwareFillerCount>{});
        gCalls.clear();
    }
    void TearDown() override { SoftwareInitTriangleFillers(); }

    template <int... kSlots>
    static void Install(std::integer_sequence<int, kSlots...>) {
        ((gSoftwareTriangleFillers[kSlots] = &Record<kSlots>), ...);
    }

    std::uint32_t mPixels[4] = {};
    Rect mClip{0, 0, 100, 100};
    void Draw(const std::vector<TriVertex>& strip, MemoryImage* texture = nullptr, const Color& color = kWhite,
              int drawMode = 0, int format = kSoftwareFormat8888, bool smooth = false, bool vertexColors = false) {
        SoftwareDrawTriangles(strip.data(), static_cast<int>(strip.size()), texture, &color, drawMode, &mClip, mPixels,
                              400, format, smooth, vertexColors);
    }
};

std::pair<int, int> Whole(const SoftwareFixedVertex& vertex) { return {vertex.x >> 16, vertex.y >> 16}; }

TEST_F(RecordingTable, StripAlternatesWindingAndSkipsShortStripsAndOtherDrawModes) {
    const std::vector<TriVertex> strip = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 20}};
    Draw(strip);
    ASSERT_EQ(gCalls.size(), 3u);
    using P = std::pair<int, int>;
    const std::array<std::array<P, 3>, 3> expected = {{{P{0, 0}, P{10, 0}, P{0, 10}},
                                                       {P{10, 0}, P{10, 10}, P{0, 10}},
                                                       {P{0, 10}, P{10, 10}, P{0, 20}}}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Whole(gCalls[t].vertices[k]), expected[t][k]) << t << "," << k;

    gCalls.clear();
    Draw({{0, 0}, {10, 0}});
    Draw(strip, nullptr, kWhite, 1);
    Draw(strip, nullptr, kWhite, 2);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RecordingTable, OptionBitsAndFormatPickTheSlot) {
    const std::vector<TriVertex> one = {{0, 0}, {10, 0}, {0, 10}};
    MemoryImage opaque;
    opaque.SetBits(std::vector<std::uint32_t>(4, 0xFF102030u).data(), 2, 2, true);
    MemoryImage translucent;
    translucent.SetBits(std::vector<std::uint32_t>(4, 0x80102030u).data(), 2, 2, true);
    struct Case {
        MemoryImage* texture;
        Color color;
        int format;
        bool smooth, vertexColors;
        int slot;
    };
    const Case cases[] = {
        {nullptr, kWhite, kSoftwareFormat8888, false, false, 0},
        {nullptr, kWhite, kSoftwareFormat8888, true, true, 5},  // untextured: smooth never brings blend
        {nullptr, Color(255, 255, 255, 254), kSoftwareFormat888, false, true, 32 + 6},
        {&opaque, kWhite, kSoftwareFormat8888, false, false, 16},
        {&opaque, kWhite, kSoftwareFormat8888, true, false, 25},  // smooth implies blend
        {&translucent, kWhite, kSoftwareFormat565, false, false, 64 + 24},
        {&translucent, Color(1, 2, 3, 4), kSoftwareFormat555, true, true, 127},
        {&opaque, kWhite, 0, false, true, 20},  // an unknown format draws as 0x8888
    };
    for (const Case& c : cases) {
        gCalls.clear();
        Draw(one, c.texture, c.color, 0, c.format, c.smooth, c.vertexColors);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].slot, c.slot);
        EXPECT_EQ(gCalls[0].color.alpha, c.color.mAlpha);
        EXPECT_EQ(gCalls[0].color.blue, c.color.mBlue);
    }
}

TEST_F(RecordingTable, RecordsCarryTexelsAndVertexColours) {
    MemoryImage texture;
    texture.Create(100, 3);
    const std::vector<TriVertex> one = {{0, 0, 0.5f, 1.0f, 0x80FF4001u}, {10, 0, 0, 0, 0}, {0, 10, 0.25f, 0, 0}};
    Draw(one, &texture, kWhite, 0, kSoftwareFormat8888, false, true);
    ASSERT_EQ(gCalls.size(), 1u);
    const SoftwareTextureInfo& info = gCalls[0].texture;
    EXPECT_EQ(info.pixels, texture.GetBits());
    EXPECT_EQ(info.shift, 10);  // floor(log2(100)) = 6
    EXPECT_EQ(info.lastColumn, 99 << 16);
    EXPECT_EQ(info.lastRow, 2 << 16);
    EXPECT_EQ(info.width, 100);
    EXPECT_EQ(info.pixelCount, 300);
    EXPECT_EQ(info.height, 3);
    const SoftwareFixedVertex& v0 = gCalls[0].vertices[0];
    EXPECT_EQ(v0.u, 50 << 16);
    EXPECT_EQ(v0.v, 3 << 16);
    EXPECT_EQ(gCalls[0].vertices[2].u, 25 << 16);
    EXPECT_EQ(v0.alpha, 0x80 << 16);
    EXPECT_EQ(v0.red, 0xFF << 16);
    EXPECT_EQ(v0.green, 0x40 << 16);
    EXPECT_EQ(v0.blue, 0x01 << 16);

    gCalls.clear();
    texture.Create(256, 1);
    Draw(one, &texture);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].texture.shift, 8);
}

TEST_F(RecordingTable, TriangleOverACornerIsDrawnAsAFanAroundItsFirstVertex) {
    mClip = Rect(10, 10, 50, 50);
    // The first vertex lies beyond the top-left corner; the polygon that is left has five vertices.
    Draw({{0, 0}, {40, 12}, {12, 40}});
    ASSERT_EQ(gCalls.size(), 3u);
    for (const Call& call : gCalls) {
        EXPECT_EQ(call.vertices[0].x, gCalls[0].vertices[0].x);
        EXPECT_EQ(call.vertices[0].y, gCalls[0].vertices[0].y);
        for (const SoftwareFixedVertex& vertex : call.vertices) {
            EXPECT_GE(vertex.x, 10 << 16);
            EXPECT_GE(vertex.y, 10 << 16);
        }
    }
    // Consecutive fan triangles share an edge: (0, m, m + 1) then (0, m + 1, m + 2).
    EXPECT_EQ(gCalls[0].vertices[2].x, gCalls[1].vertices[1].x);
    EXPECT_EQ(gCalls[1].vertices[2].y, gCalls[2].vertices[1].y);

    gCalls.clear();
    Draw({{0, 0}, {9, 0}, {0, 70}});  // wholly left of the clip rectangle
    Draw({{20, 61}, {30, 61}, {25, 90}});  // wholly below it
    EXPECT_TRUE(gCalls.empty());
}

TEST(SoftwareClipPolygon, CutsFromTheOutsideVertexAndInterpolatesColourChannels) {
    const TriVertex outside{-10, 5, 0, 0, 0xFF000000u};  // opaque black
    const TriVertex inside{10, 5, 1, 0, 0x00FFFFFFu};    // transparent white
    const TriVertex third{10, 8, 1, 1, 0x00FFFFFFu};
    const TriVertex* polygon[kSoftwareClipListSize];
    ASSERT_EQ(SoftwareClipPolygon(polygon, &outside, &inside, &third, 0, 100, 0, 100), 4);
    EXPECT_EQ(polygon[4], nullptr);
    // The cut of (outside, inside) at t = 0.5: every channel 127.5, truncated.
    EXPECT_EQ(polygon[3]->x, 0.0f);
    EXPECT_EQ(polygon[3]->u, 0.5f);
    EXPECT_EQ(polygon[3]->color, 0x7F7F7F7Fu);
    // A vertex exactly on a side is inside; one only touching with a point survives as three.
    const TriVertex a{0, 0}, b{-5, 10}, c{-5, -10};
    EXPECT_EQ(SoftwareClipPolygon(polygon, &a, &b, &c, 0, 100, -50, 100), 3);
}

TEST(SoftwareClipPolygon, CutVerticesLieExactlyOnTheSide) {
    // Interpolating the cut coordinate in float can land a hair past the side, and the fillers
    // would then cover a column beyond the clip rectangle.
    std::uint32_t state = 99;
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 8; };
    const TriVertex* polygon[kSoftwareClipListSize];
    for (int round = 0; round < 2000; ++round) {
        const TriVertex inside{static_cast<float>(next() % 9000) / 97.0f, 5, 0, 0, 0};
        const TriVertex outside{100.0f + static_cast<float>(next() % 9000) / 89.0f, 5.5f, 0, 0, 0};
        const TriVertex third{inside.x, 60, 0, 0, 0};
        const int n = SoftwareClipPolygon(polygon, &inside, &outside, &third, 0, 100, 0, 100);
        ASSERT_GE(n, 3);
        for (int k = 0; k < n; ++k) ASSERT_LE(polygon[k]->x, 100.0f) << round;
    }
}

TEST(SoftwareFixedFloor, IsTheTrueFloor) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},           {65535, 0},          {65536, 65536},
                                                            {98304, 65536},  {0x14000, 0x10000},  {-0x8000, -0x10000},
                                                            {-0x10000, -0x10000}, {-0x10001, -0x20000}};
    for (const auto& [in, out] : cases) EXPECT_EQ(SoftwareFixedFloor(in), out) << in;
}

TEST(SoftwareDrawTriangles, CoversTheClipRectanglesLastColumnAndRowButNothingBeyond) {
    EnsureFillers();
    Picture picture(12, 12, 0);
    const Rect clip(1, 2, 8, 6);
    const Color color(255, 255, 255, 255);
    const TriVertex strip[4] = {{-5, -5, 0, 0, 0xFF0000FFu}, {20, -5, 0, 0, 0xFF0000FFu},
                                {-5, 20, 0, 0, 0xFF0000FFu}, {20, 20, 0, 0, 0xFF0000FFu}};
    SoftwareDrawTriangles(strip, 4, nullptr, &color, 0, &clip, picture.words.data(), picture.pitch(),
                          kSoftwareFormat8888, false, true);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x < 9 && y >= 2 && y < 8;
            EXPECT_EQ(picture.at(x, y), inside ? 0xFF0000FFu : 0u) << x << "," << y;
        }
}

TEST(SoftwareDrawTriangles, NonFinitePositionsDropTheTriangleAndHugeTextureCoordinatesAreSafe) {
    EnsureFillers();
    Picture picture(8, 8, 0x11111111u);
    const Rect clip(0, 0, 8, 8);
    MemoryImage texture;
    texture.SetBits(std::vector<std::uint32_t>(4, 0xFFFFFFFFu).data(), 2, 2, true);
    const TriVertex bad[3] = {{NAN, 0, 0, 0}, {8, 0, 0, 0}, {0, 8, 0, 0}};
    SoftwareDrawTriangles(bad, 3, &texture, &kWhite, 0, &clip, picture.words.data(), picture.pitch(),
                          kSoftwareFormat8888, false, false);
    for (std::uint32_t word : picture.words) EXPECT_EQ(word, 0x11111111u);
    // Texture coordinates far beyond the picture read as transparent black, never past the texels.
    const TriVertex far[3] = {{0, 0, 1e30f, -1e30f}, {8, 0, NAN, 5e9f}, {0, 8, -7e8f, INFINITY}};
    SoftwareDrawTriangles(far, 3, &texture, &kWhite, 0, &clip, picture.words.data(), picture.pitch(),
                          kSoftwareFormat8888, true, false);
    SoftwareDrawTriangles(far, 3, &texture, &kWhite, 0, &clip, picture.words.data(), picture.pitch(),
                          kSoftwareFormat888, false, false);
    EXPECT_EQ(picture.at(0, 0) >> 24, 0xFFu);
}

// A picture whose words cannot be had, as a surface image whose surface will not lock.
class WordlessImage : public MemoryImage {
public:
    WordlessImage() { mWidth = mHeight = 4; }
    std::uint32_t* GetBits() override { return nullptr; }
    void UpdateTransparencyFlags() override {}
};

TEST(SoftwareDrawTriangles, TextureWithoutWordsReadsAsTransparentBlack) {
    EnsureFillers();
    Picture picture(8, 8, 0x11111111u);
    const Rect clip(0, 0, 8, 8);
    WordlessImage texture;
    const TriVertex triangle[3] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}};
    SoftwareDrawTriangles(triangle, 3, &texture, &kWhite, 0, &clip, picture.words.data(), picture.pitch(),
                          kSoftwareFormat8888, false, false);
    EXPECT_EQ(picture.at(0, 0), 0xFF000000u);  // opaque texturing draws the zero texel black
    EXPECT_EQ(picture.at(7, 7), 0x11111111u);
}

}  // namespace
}  // namespace Lyra
