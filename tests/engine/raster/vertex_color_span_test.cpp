// The vertex-colour steps' span walks against the one-pixel steps they stand in for: random spans
// with alpha around the skip and opaque thresholds, channels stepping out of range and wrapping,
// over opaque, translucent and mixed 8888 destinations and any 565 or 555 ones, must leave the same
// pixels, and no pixel beside the span may change.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/raster/vertex_color8888.hpp"
#include "engine/raster/vertex_color16.hpp"

namespace {

using Lyra::raster_vertex_color::VertexColorStep8888;
using Lyra::raster_vertex_colour::VertexColourStep;

struct SpanCase {
    std::array<std::uint32_t, 4> start;
    std::array<std::uint32_t, 4> step;
    std::vector<std::uint32_t> destination;
};

class RandomSpans {
public:
    explicit RandomSpans(std::uint32_t seed) : random_(seed) {}

    SpanCase Next() {
        SpanCase span;
        const int count = Between(0, 41);
        // Mostly spans that stay in range, the common case the walk speeds up.
        const bool inRange = Between(0, 9) < 7;
        for (int k = 0; k < 4; ++k) {
            std::int64_t start = Between(0, 0xFFFFFF);
            if (k == 0 && Between(0, 1) == 0) start = (Between(0, 1) ? 0x80000 : 0xF00000) + Between(-40, 40);
            const int corner = Between(0, 7);
            if (corner == 0) start = 0;
            if (corner == 1) start = 0xFFFFFF;
            std::int64_t step = 0;
            switch (Between(0, 4)) {
                case 0:
                    step = 0;
                    break;
                case 1:
                    step = Between(-2, 2);
                    break;
                case 2:
                    step = Between(-0x400, 0x400);
                    break;
                case 3:
                    step = Between(-0x40000, 0x40000);
                    break;
                default:
                    step = Between(INT32_MIN, INT32_MAX);
                    break;
            }
            if (inRange && count > 1) {
                // Pull the step back until the last pixel is in range too.
                while (step != 0 && (start + step * (count - 1) < 0 || start + step * (count - 1) > 0xFFFFFF))
                    step /= 2;
            } else if (Between(0, 3) == 0) {
                start = Between(-0x30000, 0x1030000);
            }
            span.start[k] = static_cast<std::uint32_t>(start);
            span.step[k] = static_cast<std::uint32_t>(step);
        }
        const int destination = Between(0, 2);  // opaque, translucent, mixed
        for (int i = 0; i < count; ++i) {
            std::uint32_t pixel = static_cast<std::uint32_t>(Between(INT32_MIN, INT32_MAX));
            const bool opaque = destination == 0 || (destination == 2 && Between(0, 4) != 0);
            if (opaque)
                pixel |= 0xFF000000u;
            else if (Between(0, 3) == 0)
                pixel &= 0x00FFFFFFu;
            span.destination.push_back(pixel);
        }
        return span;
    }

private:
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }

    std::mt19937 random_;
};

// Runs both walks over 40000 random spans; the first pixel that differs fails with its span.
template <class Step>
void ExpectSpansMatchPixelSteps(const Step& step) {
    using Pixel = typename Step::Pixel;
    constexpr Pixel kGuard = static_cast<Pixel>(0x5A5A5A5Au);
    RandomSpans spans(20240611);
    for (int trial = 0; trial < 40000; ++trial) {
        const SpanCase span = spans.Next();
        const std::size_t count = span.destination.size();
        std::vector<Pixel> destination(count);
        for (std::size_t i = 0; i < count; ++i) destination[i] = static_cast<Pixel>(span.destination[i]);

        std::vector<Pixel> expected = destination;
        std::array<std::uint32_t, 4> c = span.start;
        for (std::size_t i = 0; i < count; ++i) {
            step(&expected[i], c.data());
            for (int k = 0; k < 4; ++k) c[k] += span.step[k];
        }

        std::vector<Pixel> actual(count + 2, kGuard);
        std::copy(destination.begin(), destination.end(), actual.begin() + 1);
        step.Span(actual.data() + 1, static_cast<std::int64_t>(count), span.start.data(), span.step.data());

        ASSERT_EQ(actual.front(), kGuard) << "trial " << trial;
        ASSERT_EQ(actual.back(), kGuard) << "trial " << trial;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(actual[i + 1], expected[i])
                << std::hex << "trial " << std::dec << trial << " pixel " << i << std::hex << " destination "
                << destination[i] << " start " << span.start[0] << " " << span.start[1] << " "
                << span.start[2] << " " << span.start[3] << " step " << span.step[0] << " " << span.step[1]
                << " " << span.step[2] << " " << span.step[3];
        }
    }
}

TEST(VertexColorSpan, LeavesThePixelsOfTheOnePixelStep8888) {
    ExpectSpansMatchPixelSteps(VertexColorStep8888{});
}

TEST(VertexColorSpan, LeavesThePixelsOfTheOnePixelStep565) {
    ExpectSpansMatchPixelSteps(VertexColourStep<Lyra::raster_pixels::Packing565>{});
}

TEST(VertexColorSpan, LeavesThePixelsOfTheOnePixelStep555) {
    ExpectSpansMatchPixelSteps(VertexColourStep<Lyra::raster_pixels::Packing555>{});
}

}  // namespace
