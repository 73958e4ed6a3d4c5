// The walk the fillers share and the pixel rules around it: which pixels a triangle covers, the
// thresholds of the alpha writes, texel reads past the texture, 555's top bit, records left
// untouched, clamped vertex channels, and random triangles that must stay inside their clip
// rectangle and their texture, agree between 8888 and 565, and cover a shared edge once.
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/raster/fillers16.hpp"
#include "engine/raster/fillers888.hpp"
#include "engine/raster/software_triangles.hpp"
#include "filler_canvas.hpp"

namespace {

using filler_canvas::Canvas;
using filler_canvas::Channels;
using filler_canvas::Fields555;
using filler_canvas::Fields565;
using filler_canvas::Fixed;
using filler_canvas::Rgb;
using filler_canvas::Texture;
using filler_canvas::Vertex;
using Lyra::SoftwareColor;
using Lyra::SoftwareFixedVertex;
using Lyra::SoftwareTextureInfo;
using Triangle = std::array<SoftwareFixedVertex, 3>;

constexpr std::uint32_t kWhite = 0xffffffff;

// Draws with the plain textured 565 filler from an opaque white texture; returns the covered mask.
std::vector<bool> Coverage(const Triangle& triangle, int width, int height) {
    const std::vector<std::uint32_t> texels(1, kWhite);
    const SoftwareTextureInfo texture = Texture(texels, 1);
    Triangle flat = triangle;
    for (auto& v : flat) v.u = v.v = 0;
    Canvas<std::uint16_t> canvas(width, height, 0);
    Lyra::SoftwareFill565_T(flat.data(), canvas.Data(), canvas.pitch, &texture, nullptr);
    std::vector<bool> covered(canvas.pixels.size());
    for (std::size_t i = 0; i < covered.size(); ++i) covered[i] = canvas.pixels[i] != 0;
    return covered;
}

TEST(SoftwareFillerFrame, CoversPixelsWhoseSamplePointLiesInsideTopAndLeftIncluded) {
    const auto covered = Coverage({Vertex(0, 0), Vertex(10, 0), Vertex(0, 10)}, 12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(covered[y * 12 + x], y < 10 && x <= 9 - y) << x << "," << y;

    // Left end exactly at 3.0 draws pixel 3; right end exactly at 7.0 stops at 6; top row 5 drawn, row 8 not.
    const auto box = Coverage({Vertex(3, 5), Vertex(7, 5), Vertex(3, 8)}, 10, 10);
    EXPECT_TRUE(box[5 * 10 + 3]);
    EXPECT_TRUE(box[5 * 10 + 6]);
    EXPECT_FALSE(box[5 * 10 + 7]);
    EXPECT_FALSE(box[4 * 10 + 3]);
    EXPECT_TRUE(box[7 * 10 + 3]);
    EXPECT_FALSE(box[8 * 10 + 3]);
}

TEST(SoftwareFillerFrame, EmptyAndDegenerateTrianglesWriteNothing) {
    const Triangle cases[] = {
        {Vertex(0, 3), Vertex(9, 3), Vertex(4, 3)},           // one row height
        {Vertex(0, 10.2), Vertex(9, 10.9), Vertex(4, 10.5)},  // between two rows
        {Vertex(0, 0), Vertex(4, 4), Vertex(8, 8)},           // middle vertex on the long edge
    };
    for (const Triangle& t : cases) {
        const auto covered = Coverage(t, 12, 12);
        EXPECT_EQ(std::count(covered.begin(), covered.end(), true), 0);
    }
}

TEST(SoftwareFillerFrame, AnOddPitchLosesItsOddByte) {
    const std::vector<std::uint32_t> texels(1, kWhite);
    const SoftwareTextureInfo texture = Texture(texels, 1);
    std::vector<std::uint16_t> memory(400 * 4 + 8, 0);
    const Triangle t{Vertex(0, 0), Vertex(2, 0), Vertex(0, 2)};
    Lyra::SoftwareFill565_T(t.data(), memory.data(), 801, &texture, nullptr);
    EXPECT_EQ(memory[0], 0xffff);
    EXPECT_EQ(memory[400], 0xffff);  // row 1 starts 800 bytes on
    EXPECT_EQ(memory[401], 0);

    // 888: a pitch of 4n + 2 bytes places rows 4n bytes apart.
    std::vector<std::uint32_t> wide(16, 0);
    Lyra::SoftwareFill888_TB(t.data(), wide.data(), 18, &texture, nullptr);
    EXPECT_EQ(wide[0], 0xffffffffu);
    EXPECT_EQ(wide[4], 0xffffffffu);
    EXPECT_EQ(wide[5], 0u);
}

// One pixel at (1, 0) of a triangle over a one-texel texture, onto 565 and 555.
struct OnePixel {
    std::uint16_t d565, d555;
};
OnePixel DrawOne(Lyra::SoftwareTriangleFiller f565, Lyra::SoftwareTriangleFiller f555, std::uint32_t texel,
                 std::uint16_t start565, std::uint16_t start555, const SoftwareColor& colour,
                 std::uint32_t vertexArgb = kWhite, double u = 0.5) {
    const std::vector<std::uint32_t> texels(1, texel);
    const SoftwareTextureInfo texture = Texture(texels, 1);
    // Only pixel (1, 0) is covered; u sits at the texel's centre unless asked otherwise.
    const Triangle t{Vertex(1, 0, u, 0.5, vertexArgb), Vertex(2, 0, u, 0.5, vertexArgb),
                     Vertex(1, 1, u, 0.5, vertexArgb)};
    Canvas<std::uint16_t> a(3, 1, start565), b(3, 1, start555);
    f565(t.data(), a.Data(), a.pitch, &texture, &colour);
    f555(t.data(), b.Data(), b.pitch, &texture, &colour);
    EXPECT_EQ(a.At(0, 0), start565);
    EXPECT_EQ(a.At(2, 0), start565);
    return {a.At(1, 0), b.At(1, 0)};
}

TEST(SoftwareFillers16, BlendThresholdsOnTheTexelAlpha) {
    const SoftwareColor none{255, 255, 255, 255};
    // Alpha 8 is skipped, 9 blends with f = 30, 239 with f = 2, 240 is stored opaque.
    auto at = [&](std::uint32_t alpha) {
        return DrawOne(Lyra::SoftwareFill565_TB, Lyra::SoftwareFill555_TB, alpha << 24 | 0xffffff, 0xffff, 0xffff, none);
    };
    EXPECT_EQ(at(8).d565, 0xffff);
    EXPECT_EQ(at(8).d555, 0xffff);  // skipped pixels keep even the top bit
    EXPECT_EQ(Fields565(at(9).d565), (Rgb{30, 61, 30}));
    EXPECT_EQ(Fields555(at(9).d555), (Rgb{30, 30, 30}));
    EXPECT_EQ(at(9).d555 & 0x8000, 0);
    EXPECT_EQ(Fields565(at(239).d565), (Rgb{30, 62, 30}));
    EXPECT_EQ(at(240).d565, 0xffff);
    EXPECT_EQ(at(240).d555, 0x7fff);

    // Red of alpha 128 over pure blue: red 127 >> 3, blue 31 x 16 / 32.
    const OnePixel red = DrawOne(Lyra::SoftwareFill565_TB, Lyra::SoftwareFill555_TB, 0x80ff0000, 0x001f, 0x001f, none);
    EXPECT_EQ(Fields565(red.d565), (Rgb{15, 0, 14}));

    // Point packing truncates: (7, 3, 7) is black.
    EXPECT_EQ(DrawOne(Lyra::SoftwareFill565_T, Lyra::SoftwareFill555_T, 0xff070307, 0x1234, 0x1234, none).d565, 0);
}

TEST(SoftwareFillers16, ColourAndVertexAlphaThresholds) {
    // Colour alpha 241 writes opaque (A = 240), 240 blends (A = 239), 0 only darkens the destination.
    auto tinted = [](int alpha) {
        return DrawOne(Lyra::SoftwareFill565_TC, Lyra::SoftwareFill555_TC, kWhite, 0xffff, 0xffff,
                       SoftwareColor{alpha, 255, 255, 255});
    };
    EXPECT_EQ(Fields565(tinted(241).d565), (Rgb{31, 63, 31}));
    EXPECT_EQ(Fields565(tinted(240).d565), (Rgb{30, 62, 30}));
    EXPECT_EQ(Fields565(tinted(0).d565), (Rgb{30, 61, 30}));
    EXPECT_EQ(Fields555(tinted(0).d555), (Rgb{30, 30, 30}));

    // Texel alpha 9 under colour alpha 255: A = 8, blended (source 7, destination 30/32) rather than skipped.
    const OnePixel nine = DrawOne(Lyra::SoftwareFill565_TBC, Lyra::SoftwareFill555_TBC, 0x09ffffff, 0xffff, 0xffff,
                                  SoftwareColor{255, 255, 255, 255});
    EXPECT_EQ(Fields565(nine.d565), (Rgb{29, 60, 29}));

    // Smooth without blending but with the colour at alpha 0: still written, the destination
    // keeping 31/32 of itself.
    EXPECT_EQ(Fields565(DrawOne(Lyra::SoftwareFill565_TCS, Lyra::SoftwareFill555_TCS, kWhite, 0xffff, 0xffff,
                                SoftwareColor{0, 255, 255, 255})
                            .d565),
              (Rgb{30, 61, 30}));

    // Smooth without blending writes transparent texels as black; its blended twin leaves them.
    const SoftwareColor none{255, 255, 255, 255};
    EXPECT_EQ(DrawOne(Lyra::SoftwareFill565_TVS, Lyra::SoftwareFill555_TVS, 0, 0xffff, 0xffff, none).d565, 0);
    EXPECT_EQ(DrawOne(Lyra::SoftwareFill565_TBVS, Lyra::SoftwareFill555_TBVS, 0, 0xffff, 0xffff, none).d565, 0xffff);
}

TEST(SoftwareFillers16, TexelsPastTheTextureAreTransparentBlack) {
    const SoftwareColor none{255, 255, 255, 255};
    // u = 1.5 on a one-texel texture lies outside: the plain filler writes black, the blended one skips.
    EXPECT_EQ(DrawOne(Lyra::SoftwareFill565_T, Lyra::SoftwareFill555_T, kWhite, 0x1234, 0x1234, none, kWhite, 1.5).d565, 0);
    EXPECT_EQ(DrawOne(Lyra::SoftwareFill565_TB, Lyra::SoftwareFill555_TB, kWhite, 0x1234, 0x1234, none, kWhite, 1.5).d565,
              0x1234);
    // Vertex alpha 128 over a texel outside: black weighted into white by half.
    EXPECT_EQ(Fields565(DrawOne(Lyra::SoftwareFill565_TV, Lyra::SoftwareFill555_TV, kWhite, 0xffff, 0xffff, none,
                                0x80ffffff, 1.5)
                            .d565),
              (Rgb{15, 31, 15}));
}

TEST(SoftwareFillers16, UntexturedAlphaThresholdsCountTheFraction) {
    auto draw = [](std::int32_t alpha16) {
        Triangle t{Vertex(1, 0), Vertex(2, 0), Vertex(1, 1)};
        for (auto& v : t) v.alpha = alpha16, v.red = v.green = v.blue = 255 << 16;
        Canvas<std::uint16_t> canvas(3, 1, 0);
        Lyra::SoftwareFill565_V(t.data(), canvas.Data(), canvas.pitch, nullptr, nullptr);
        return canvas.At(1, 0);
    };
    EXPECT_EQ(draw(8 << 16), 0);                                   // 8.0 is not written
    EXPECT_EQ(Fields565(draw((8 << 16) + 0x8000)), (Rgb{0, 1, 0}));  // 8.5 blends with A = 8
    EXPECT_EQ(Fields565(draw(240 << 16)), (Rgb{29, 59, 29}));      // 240.0 blends with W = 1 over black
    EXPECT_EQ(draw((240 << 16) + 1), 0xffff);                      // above 240.0 is opaque

    // With the colour, vertex alpha 255 becomes 255 x c / 256: 241 gives 240 + 15/256, opaque;
    // 240 gives 239.0625, blended with A = 239 (white weighted to 238 over black).
    auto tinted = [](int colourAlpha) {
        Triangle t{Vertex(1, 0, 0, 0, kWhite), Vertex(2, 0, 0, 0, kWhite), Vertex(1, 1, 0, 0, kWhite)};
        const SoftwareColor colour{colourAlpha, 255, 255, 255};
        Canvas<std::uint16_t> canvas(3, 1, 0);
        Lyra::SoftwareFill565_VC(t.data(), canvas.Data(), canvas.pitch, nullptr, &colour);
        return Fields565(canvas.At(1, 0));
    };
    EXPECT_EQ(tinted(241), (Rgb{31, 63, 31}));
    EXPECT_EQ(tinted(240), (Rgb{29, 59, 29}));
}

// Stepping can carry a channel a unit below zero; read as unsigned it would become 65535 and
// turn a transparent pixel opaque. Channels are held to 0..255 instead.
TEST(SoftwareFillers16, ChannelsBelowZeroCountAsZero) {
    Triangle t{Vertex(1, 0, 0.5, 0.5), Vertex(2, 0, 0.5, 0.5), Vertex(1, 1, 0.5, 0.5)};
    for (auto& v : t) v.alpha = -1, v.red = v.green = v.blue = 255 << 16;
    const std::vector<std::uint32_t> texels(1, kWhite);
    const SoftwareTextureInfo texture = Texture(texels, 1);
    const SoftwareColor none{255, 255, 255, 255};

    Canvas<std::uint16_t> untextured(3, 1, 0x1234);
    Lyra::SoftwareFill565_V(t.data(), untextured.Data(), untextured.pitch, nullptr, nullptr);
    EXPECT_EQ(untextured.At(1, 0), 0x1234);

    Canvas<std::uint16_t> textured(3, 1, 0xffff);
    Lyra::SoftwareFill565_TBV(t.data(), textured.Data(), textured.pitch, &texture, &none);
    EXPECT_EQ(Fields565(textured.At(1, 0)), (Rgb{30, 61, 30}));  // A = 0: only the destination darkens
}

TEST(SoftwareFillers, LeaveTheVertexRecordsAsTheyWere) {
    const std::vector<std::uint32_t> texels(4, 0x80ffffff);
    const SoftwareTextureInfo texture = Texture(texels, 2);
    const SoftwareColor colour{128, 200, 100, 50};
    const Triangle original{Vertex(0, 0, 0, 0, 0xc0ff8040), Vertex(6, 1, 2, 0, 0x80ffffff), Vertex(2, 6, 0, 2, kWhite)};
    const Lyra::SoftwareTriangleFiller members[] = {Lyra::SoftwareFill565_VC, Lyra::SoftwareFill555_VC,
                                                    Lyra::SoftwareFill565_TVC, Lyra::SoftwareFill565_TBVCS,
                                                    Lyra::SoftwareFill555_TVCS, Lyra::SoftwareFill888_TVCS,
                                                    Lyra::SoftwareFill888_TBVC};
    for (auto fill : members) {
        Triangle t = original;
        Canvas<std::uint32_t> canvas(8, 8, 0);  // wide enough for either pixel size
        fill(t.data(), canvas.Data(), canvas.pitch, &texture, &colour);
        EXPECT_EQ(std::memcmp(t.data(), original.data(), sizeof t), 0);
    }
}

TEST(SoftwareFillers888, TheTopByteIsNeitherReadNorKept) {
    const std::vector<std::uint32_t> texels(1, 0x80ff8040);
    const SoftwareTextureInfo texture = Texture(texels, 1);
    const Triangle t{Vertex(1, 0, 0.5, 0.5), Vertex(2, 0, 0.5, 0.5), Vertex(1, 1, 0.5, 0.5)};
    Canvas<std::uint32_t> a(3, 1, 0x00345678), b(3, 1, 0xff345678);
    Lyra::SoftwareFill888_TB(t.data(), a.Data(), a.pitch, &texture, nullptr);
    Lyra::SoftwareFill888_TB(t.data(), b.Data(), b.pitch, &texture, nullptr);
    EXPECT_EQ(a.At(1, 0), 0xff986a5bu);
    EXPECT_EQ(a.At(1, 0), b.At(1, 0));
    EXPECT_EQ(a.At(0, 0), 0x00345678u);
}

// Random triangles, many near-flat or needle-thin, with random texel positions far outside the
// texture: nothing is written outside the clip rectangle, and texels are read only inside the
// texture (the texels sit between guard texels of pure green, which no texel has, and ASan
// watches the exact-size allocation).
struct Random {
    std::mt19937 engine{20261212};
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    std::uint32_t Bits() { return engine(); }
};

Triangle RandomTriangle(Random& random, double left, double top, double right, double bottom) {
    Triangle t;
    const int shape = static_cast<int>(random.Bits() % 4);
    // Flat and needle shapes straddle a pixel boundary by a few 65536ths, so their edges are far
    // steeper than a 16.16 gradient can hold.
    const double row = std::floor(random.Real(top + 1, bottom));
    const double column = std::floor(random.Real(left + 1, right));
    for (int i = 0; i < 3; ++i) {
        // A third of the vertices sit on the clip rectangle's sides.
        const std::uint32_t side = random.Bits() % 6;
        double x = side == 0 ? left : side == 1 ? right : random.Real(left, right);
        double y = side == 2 ? top : side == 3 ? bottom : random.Real(top, bottom);
        const double nudge = (static_cast<int>(random.Bits() % 13) - 6) / 65536.0;
        if (shape == 1) y = row + nudge;
        if (shape == 2) x = column + nudge;
        y = std::clamp(y, top, bottom);
        x = std::clamp(x, left, right);
        t[i] = Vertex(x, y, random.Real(-40, 40), random.Real(-40, 40), (random.Bits() & 0xffff00ff) | 0x80000000);
        if (shape == 3) t[i].alpha = static_cast<std::int32_t>(random.Bits() % 0x1200000) - 0x100000;
    }
    return t;
}

TEST(SoftwareFillers, RandomTrianglesStayInsideTheClipRectangleAndTheTexture) {
    Lyra::SoftwareInitTriangleFillers();
    constexpr int kGuard = 64;
    constexpr std::uint32_t kGuardTexel = 0xff00ff00;
    std::vector<std::uint32_t> memory(kGuard + 8 * 6 + kGuard, kGuardTexel);
    for (int i = 0; i < 48; ++i) memory[kGuard + i] = 0x01000000u * static_cast<std::uint32_t>(i * 5 + 10) | (i % 3 != 0 ? 0xff00ffu : 0u);
    SoftwareTextureInfo texture = Texture(std::vector<std::uint32_t>(48), 8);
    texture.pixels = memory.data() + kGuard;

    const double left = 5, top = 4, right = 37, bottom = 29;  // the clip rectangle, right and bottom exclusive
    Random random;
    for (int round = 0; round < 200; ++round) {
        const Triangle t = RandomTriangle(random, left, top, right, bottom);
        const SoftwareColor colour{static_cast<int>(random.Bits() % 256), 255, 0, static_cast<int>(random.Bits() % 256)};
        for (int slot = 55; slot < Lyra::kSoftwareFillerCount; ++slot) {
            const bool wide = slot < 64;
            Canvas<std::uint32_t> canvas32(44, 34, 0x00000000);
            Canvas<std::uint16_t> canvas16(44, 34, 0x0000);
            if (wide) {
                Lyra::gSoftwareTriangleFillers[slot](t.data(), canvas32.Data(), canvas32.pitch, &texture, &colour);
            } else {
                Lyra::gSoftwareTriangleFillers[slot](t.data(), canvas16.Data(), canvas16.pitch, &texture, &colour);
            }
            for (int y = 0; y < 34; ++y) {
                for (int x = 0; x < 44; ++x) {
                    const bool inside = x >= left && x < right && y >= top && y < bottom;
                    const std::uint32_t p = wide ? canvas32.At(x, y) : canvas16.At(x, y);
                    if (!inside) {
                        ASSERT_EQ(p, 0u) << "slot " << slot << " round " << round << " at " << x << "," << y;
                    }
                    // Green is found only in the guard texels.
                    const std::uint32_t green = wide ? 0xff00 : slot < 96 ? 0x7e0 : 0x3e0;
                    ASSERT_EQ(p & green, 0u) << "slot " << slot << " round " << round << " read a guard texel";
                }
            }
        }
    }
}

// Slivers a few 65536ths high across a row boundary: their edges are steeper than a 16.16 step
// holds. The row they straddle must show exactly the pixels between the edges' true crossings,
// each crossing floored to a unit as the walk places it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t EdgeX(const SoftwareFixedVertex& a, const SoftwareFixedVertex& b, std::int64_t y) {
    return a.x + FloorDiv(std::int64_t{b.x - a.x} * (y - a.y), std::int64_t{b.y} - a.y);
}
std::int64_t Ceil16(std::int64_t v) { return (v + 0xffff) & ~std::int64_t{0xffff}; }

TEST(SoftwareFillerFrame, SliversAcrossARowCoverExactlyTheirPixels) {
    Random random;
    int drawn = 0;
    for (int round = 0; round < 300; ++round) {
        std::array<double, 3> xs{random.Real(1, 9), random.Real(11, 19), random.Real(21, 29)};
        std::shuffle(xs.begin(), xs.end(), random.engine);
        Triangle t;
        for (int i = 0; i < 3; ++i) {
            t[i] = Vertex(xs[i], 0);
            t[i].y = (5 << 16) + static_cast<std::int32_t>(random.Bits() % 13) - 6;
        }
        std::array<SoftwareFixedVertex, 3> s = t;
        std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        std::vector<bool> expected(32 * 8, false);
        const std::int64_t y = 5 << 16;
        if (s[0].y <= y && y < s[2].y) {
            const std::int64_t cross = std::int64_t{s[1].x - s[0].x} * (s[2].y - s[0].y) -
                                       std::int64_t{s[2].x - s[0].x} * (s[1].y - s[0].y);
            const std::int64_t longX = EdgeX(s[0], s[2], y);
            const std::int64_t shortX = y < s[1].y ? EdgeX(s[0], s[1], y) : EdgeX(s[1], s[2], y);
            const std::int64_t start = Ceil16(cross > 0 ? longX : shortX);
            const std::int64_t end = Ceil16(cross > 0 ? shortX : longX);
            for (std::int64_t c = start >> 16; c < end >> 16; ++c) expected[5 * 32 + c] = true, ++drawn;
        }
        EXPECT_EQ(Coverage(t, 32, 8), expected) << "round " << round;
    }
    EXPECT_GT(drawn, 1000);  // the slivers do reach pixels
}

TEST(SoftwareFillers, SharedEdgesAreCoveredOnce) {
    Random random;
    for (int round = 0; round < 300; ++round) {
        const Triangle a = RandomTriangle(random, 20, 20, 40, 40);
        // The second triangle shares a's first two vertices, its third on the other side of that edge.
        const double ax = a[0].x / 65536.0, ay = a[0].y / 65536.0, bx = a[1].x / 65536.0, by = a[1].y / 65536.0;
        const double cx = a[2].x / 65536.0, cy = a[2].y / 65536.0;
        const double mx = (ax + bx) / 2, my = (ay + by) / 2;
        const double ox = 2 * mx - cx, oy = 2 * my - cy;
        const Triangle b{a[1], a[0], Vertex(ox, oy)};
        const auto first = Coverage(a, 64, 64);
        const auto second = Coverage(b, 64, 64);
        for (std::size_t i = 0; i < first.size(); ++i) ASSERT_FALSE(first[i] && second[i]) << "round " << round << " pixel " << i;
    }
}

// The same textured draw onto 8888 (opaque destination) and 565, for every option set the entry
// produces: each 565 field, widened to 8 bits, lies within the three truncations a 16-bit blend
// makes (the source packed, the destination part cut to its field, and the destination weighed in
// 32nds, which drops up to 8/256): 24 for red and blue, 16 for green. Seen at most: 21 and 13.
TEST(SoftwareFillers, EightEightEightEightAndFiveSixFiveAgreeWithinQuantisation) {
    Lyra::SoftwareInitTriangleFillers();
    Random random;
    std::vector<std::uint32_t> texels(64);
    for (auto& t : texels) t = random.Bits();
    const SoftwareTextureInfo texture = Texture(texels, 8);
    constexpr int kOptionSets[] = {24, 25, 26, 27, 28, 29, 30, 31, 16, 18, 20, 22};
    for (int round = 0; round < 60; ++round) {
        Triangle t = RandomTriangle(random, 0, 0, 24, 24);
        for (auto& v : t) v.u = Fixed(random.Real(0, 8)), v.v = Fixed(random.Real(0, 8));
        const std::uint32_t background = random.Bits() & 0xffffff;
        const int bg = ((background >> 19) & 0x1f) << 11 | ((background >> 10) & 0x3f) << 5 | ((background >> 3) & 0x1f);
        const std::uint32_t background8888 = 0xff000000u | ((bg >> 11) << 19) | (((bg >> 5) & 0x3f) << 10) | ((bg & 0x1f) << 3);
        const SoftwareColor colour{static_cast<int>(random.Bits() % 256), static_cast<int>(random.Bits() % 256),
                                   static_cast<int>(random.Bits() % 256), static_cast<int>(random.Bits() % 256)};
        for (int options : kOptionSets) {
            Canvas<std::uint32_t> wide(24, 24, background8888);
            Canvas<std::uint16_t> narrow(24, 24, static_cast<std::uint16_t>(bg));
            Lyra::gSoftwareTriangleFillers[options](t.data(), wide.Data(), wide.pitch, &texture, &colour);
            Lyra::gSoftwareTriangleFillers[64 + options](t.data(), narrow.Data(), narrow.pitch, &texture, &colour);
            for (int i = 0; i < 24 * 24; ++i) {
                const Rgb w = Channels(wide.pixels[i]);
                const Rgb n = Fields565(narrow.pixels[i]);
                const int dr = std::abs(w.r - (n.r << 3)), dg = std::abs(w.g - (n.g << 2)), db = std::abs(w.b - (n.b << 3));
                ASSERT_LE(dr, 24) << "options " << options << " round " << round;
                ASSERT_LE(db, 24) << "options " << options << " round " << round;
                ASSERT_LE(dg, 16) << "options " << options << " round " << round;
            }
        }
    }
}

}  // namespace
