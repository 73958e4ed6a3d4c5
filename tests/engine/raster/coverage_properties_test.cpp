// Coverage over many random triangles (fixed seed), through the entry with its clipping and the
// real 32-bit fillers: triangles sharing an edge cover each pixel of their union exactly once,
// nothing lands outside the clip rectangle, coverage matches an exact point-in-triangle oracle
// away from the edges, and a mirrored triangle covers the mirrored pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "raster_test_support.hpp"

namespace Lyra {
namespace {

using raster_test::EnsureFillers;
using raster_test::Picture;

constexpr int kSize = 40;
const Color kWhite(255, 255, 255, 255);

// A vertex colour of alpha 100 over transparent pixels leaves alpha 99 once and 160 twice, so
// the alpha byte counts how often a pixel was drawn.
constexpr std::uint32_t kCountingColor = 0x64000000u;
int TimesDrawn(std::uint32_t word) {
    switch (word >> 24) {
        case 0: return 0;
        case 99: return 1;
        case 160: return 2;
        default: return 3;
    }
}

struct Random {
    std::uint32_t state;
    float Coordinate(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct P {
    double x, y;
};

double SegmentDistance(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Inside(P p, const TriVertex* t) {
    auto side = [&](const TriVertex& a, const TriVertex& b) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    const double s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

// Sample points this close to an edge or a clip side may go either way at 16.16 precision.
bool NearAnEdge(P p, const TriVertex* t, const Rect& clip) {
    constexpr double kMargin = 0.01;
    for (int k = 0; k < 3; ++k) {
        const TriVertex& a = t[k];
        const TriVertex& b = t[(k + 1) % 3];
        if (SegmentDistance(p, {a.x, a.y}, {b.x, b.y}) < kMargin) return true;
    }
    return std::abs(p.x - clip.mX) < kMargin || std::abs(p.y - clip.mY) < kMargin ||
           std::abs(p.x - (clip.mX + clip.mWidth)) < kMargin || std::abs(p.y - (clip.mY + clip.mHeight)) < kMargin;
}

// Edges nearly level yet many pixels long are beyond what 16.16 slopes express.
bool HasUnrepresentableEdge(const TriVertex* t) {
    for (int k = 0; k < 3; ++k) {
        const TriVertex& a = t[k];
        const TriVertex& b = t[(k + 1) % 3];
        if (std::abs(b.y - a.y) < 0.002f && std::abs(b.x - a.x) > 0.5f) return true;
    }
    return false;
}

void DrawCounting(Picture& picture, const TriVertex* strip, int count, const Rect& clip) {
    SoftwareDrawTriangles(strip, count, nullptr, &kWhite, 0, &clip, picture.words.data(), picture.pitch(),
                          kSoftwareFormat8888, false, true);
}

TEST(SoftwareTriangleCoverage, SharedEdgesCoverEachPixelOnceAndNothingLeavesTheClip) {
    EnsureFillers();
    Random random{12345};
    const Rect clip(3, 2, 33, 31);
    int checkedPixels = 0;
    for (int round = 0; round < 800; ++round) {
        TriVertex strip[4];
        for (TriVertex& vertex : strip) {
            vertex = {random.Coordinate(-6, kSize + 6), random.Coordinate(-6, kSize + 6), 0, 0, kCountingColor};
        }
        // Only when the outer corners lie on opposite sides of the shared edge do the two
        // triangles meet along it instead of overlapping.
        const auto side = [&](const TriVertex& p) {
            return (strip[2].x - strip[1].x) * (p.y - strip[1].y) - (strip[2].y - strip[1].y) * (p.x - strip[1].x);
        };
        if (side(strip[0]) * side(strip[3]) >= 0) continue;
        const TriVertex first[3] = {strip[0], strip[1], strip[2]};
        const TriVertex second[3] = {strip[1], strip[3], strip[2]};
        Picture a(kSize, kSize, 0), b(kSize, kSize, 0), both(kSize, kSize, 0);
        DrawCounting(a, first, 3, clip);
        DrawCounting(b, second, 3, clip);
        DrawCounting(both, strip, 4, clip);
        const bool exact = !HasUnrepresentableEdge(first) && !HasUnrepresentableEdge(second);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int inA = TimesDrawn(a.at(x, y)), inB = TimesDrawn(b.at(x, y));
                ASSERT_EQ(TimesDrawn(both.at(x, y)), inA + inB) << "round " << round << " at " << x << "," << y;
                ASSERT_LE(inA + inB, 1) << "round " << round << " at " << x << "," << y;
                const bool inClip = x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY &&
                                    y < clip.mY + clip.mHeight;
                if (!inClip) {
                    ASSERT_EQ(inA + inB, 0) << "outside the clip, round " << round << " at " << x << "," << y;
                    continue;
                }
                const P p{double(x), double(y)};
                if (!exact || NearAnEdge(p, first, clip) || NearAnEdge(p, second, clip)) continue;
                ++checkedPixels;
                ASSERT_EQ(inA, Inside(p, first) ? 1 : 0) << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(inB, Inside(p, second) ? 1 : 0) << "round " << round << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(checkedPixels, 100000);
}

TEST(SoftwareTriangleCoverage, MirroredTriangleCoversMirroredPixels) {
    EnsureFillers();
    Random random{777};
    const Rect clip(0, 0, kSize, kSize);
    int coveredPixels = 0;
    for (int round = 0; round < 400; ++round) {
        TriVertex triangle[3], mirrored[3];
        for (int k = 0; k < 3; ++k) {
            triangle[k] = {random.Coordinate(1, kSize - 1), random.Coordinate(1, kSize - 1), 0, 0, kCountingColor};
            mirrored[k] = triangle[k];
            mirrored[k].x = static_cast<float>(kSize) - triangle[k].x;
        }
        if (HasUnrepresentableEdge(triangle)) continue;
        Picture picture(kSize, kSize, 0), mirror(kSize, kSize, 0);
        DrawCounting(picture, triangle, 3, clip);
        DrawCounting(mirror, mirrored, 3, clip);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 1; x < kSize; ++x) {
                if (NearAnEdge({double(x), double(y)}, triangle, clip)) continue;
                const int here = TimesDrawn(picture.at(x, y));
                coveredPixels += here;
                ASSERT_EQ(here, TimesDrawn(mirror.at(kSize - x, y))) << "round " << round << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(coveredPixels, 20000);
}

}  // namespace
}  // namespace Lyra
