// The plain translucent sprite's span walks against the one-pixel steps they stand in for, onto
// 8888 (opaque, translucent and mixed destinations) and onto 565, 555 and 888 (8888 and the 16-bit
// ones in each form they may take): random spans over a texture whose alphas sit around the skip and
// opaque thresholds, with u and v stepping forwards, backwards, across rows and past the texture,
// and often one column a pixel as a 1:1 quad reads them, must leave the same pixels and nothing
// beside them.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/textured_span_wide.hpp"
#include "engine/raster/textured_step32.hpp"

namespace {

constexpr int kSide = 32;

std::vector<std::uint32_t> Texture(std::mt19937& random) {
    const std::uint32_t alphas[] = {0, 7, 8, 9, 100, 200, 239, 240, 241, 255};
    std::vector<std::uint32_t> texels(kSide * kSide);
    for (auto& t : texels) {
        const std::uint32_t a = random() % 3 == 0 ? alphas[random() % 10] : random() & 0xFF;
        t = a << 24 | (random() & 0xFFFFFF);
    }
    return texels;
}

struct Span {
    std::uint32_t u, v, du, dv;
    int count;
};

Span RandomSpan(std::mt19937& random) {
    auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    Span s{};
    s.count = static_cast<int>(between(0, 37));
    s.u = static_cast<std::uint32_t>(between(0, kSide << 16));
    s.v = static_cast<std::uint32_t>(between(0, kSide << 16));
    // Mostly the axis-aligned sprite (v still), sometimes sheared, shrunk or walking off the texture.
    s.du = static_cast<std::uint32_t>(between(-0x20000, 0x20000));
    s.dv = between(0, 2) == 0 ? static_cast<std::uint32_t>(between(-0x8000, 0x8000)) : 0u;
    // Often the 1:1 copy of an axis-aligned quad, a column a pixel, or a step just beside it, with v
    // still or creeping; the spans then read whole groups of texels side by side.
    if (between(0, 2) == 0) {
        const std::uint32_t nearOne[] = {0x10000, 0x10000, 0xFFFF, 0xFFF0, 0x10001, 0x8000};
        s.du = nearOne[between(0, 5)];
        s.dv = between(0, 3) == 0 ? static_cast<std::uint32_t>(between(-0x40, 0x40)) : 0u;
    }
    if (between(0, 9) == 0) s.u = static_cast<std::uint32_t>(between(INT32_MIN, INT32_MAX));
    return s;
}

template <class Step, class Pixel, class MakePixel>
void ExpectSpansMatchPixelSteps(const Step& step, int kU, MakePixel makePixel) {
    constexpr Pixel kGuard = static_cast<Pixel>(0x5A5A5A5Au);
    std::mt19937 random(7331);
    for (int trial = 0; trial < 20000; ++trial) {
        const Span span = RandomSpan(random);
        std::vector<Pixel> destination(static_cast<std::size_t>(span.count));
        const int kind = static_cast<int>(random() % 3);
        for (auto& p : destination) p = makePixel(random, kind);

        std::vector<Pixel> expected = destination;
        std::array<std::uint32_t, 6> c{}, dc{};
        c[static_cast<std::size_t>(kU)] = span.u, c[static_cast<std::size_t>(kU) + 1] = span.v;
        dc[static_cast<std::size_t>(kU)] = span.du, dc[static_cast<std::size_t>(kU) + 1] = span.dv;
        std::array<std::uint32_t, 6> at = c;
        for (auto& p : expected) {
            step(&p, at.data());
            for (int k = 0; k < 6; ++k) at[static_cast<std::size_t>(k)] += dc[static_cast<std::size_t>(k)];
        }
        std::vector<Pixel> actual(destination.size() + 2, kGuard);
        std::copy(destination.begin(), destination.end(), actual.begin() + 1);
        step.Span(actual.data() + 1, span.count, c.data(), dc.data());
        ASSERT_EQ(actual.front(), kGuard) << "trial " << trial;
        ASSERT_EQ(actual.back(), kGuard) << "trial " << trial;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(actual[i + 1], expected[i]) << "trial " << trial << " pixel " << i;
    }
}

// Lets the sixteen-at-a-time spans draw or holds them back, and puts the setting back.
class SixteenAtATime {
public:
    explicit SixteenAtATime(bool allowed) : former_(Lyra::raster_pixels::AllowTexturedSpansSixteenAtATime(allowed)) {}
    ~SixteenAtATime() { Lyra::raster_pixels::AllowTexturedSpansSixteenAtATime(former_); }
    SixteenAtATime(const SixteenAtATime&) = delete;
    SixteenAtATime& operator=(const SixteenAtATime&) = delete;

private:
    bool former_;
};

TEST(TexturedSpan, SpriteSpanLeavesThePixelsOfTheOnePixelStep8888) {
    for (const bool sixteen : {true, false}) {
        SCOPED_TRACE(sixteen ? "sixteen at a time where the processor has AVX-512" : "held back");
        const SixteenAtATime allowed(sixteen);
        std::mt19937 random(1);
        const std::vector<std::uint32_t> texels = Texture(random);
        using Step =
            Lyra::raster_textured32::TexturedStep<false, false, false, true, Lyra::raster_textured32::Layout::Argb8888>;
        const Step step{{texels.data(), kSide, kSide * kSide}, {255, 255, 255, 255}};
        ExpectSpansMatchPixelSteps<Step, std::uint32_t>(step, Step::kU, [](std::mt19937& r, int kind) {
            const std::uint32_t p = r();
            // Opaque, translucent, or mixed destinations.
            return kind == 0 || (kind == 2 && r() % 4 != 0) ? p | 0xFF000000u : p;
        });
    }
}

// In each form the span may take: sixteen at a time where the processor has AVX-512 (the 16-bit
// layouts), and the form every processor has; a step chooses its form when it is made.
template <class Packing>
void BlendSpans() {
    for (const bool sixteen : {true, false}) {
        SCOPED_TRACE(sixteen ? "sixteen at a time where the processor has AVX-512" : "held back");
        const SixteenAtATime allowed(sixteen);
        std::mt19937 random(2);
        const std::vector<std::uint32_t> texels = Texture(random);
        const Lyra::SoftwareTextureInfo info{texels.data(), 11, (kSide - 1) << 16, (kSide - 1) << 16,
                                             kSide,         kSide * kSide, kSide};
        const Lyra::SoftwareColor white{255, 255, 255, 255};
        using Step = Lyra::raster_pixels::TexturedStep<Packing, false, true, Lyra::raster_pixels::Factors::kNone>;
        const Step step(&info, &white);
        using Pixel = typename Step::Pixel;
        ExpectSpansMatchPixelSteps<Step, Pixel>(step, Step::kU,
                                                [](std::mt19937& r, int) { return static_cast<Pixel>(r()); });
    }
}

TEST(TexturedSpan, BlendSpanLeavesThePixelsOfTheOnePixelStep565) {
    BlendSpans<Lyra::raster_pixels::Packing565>();
}

TEST(TexturedSpan, BlendSpanLeavesThePixelsOfTheOnePixelStep555) {
    BlendSpans<Lyra::raster_pixels::Packing555>();
}

TEST(TexturedSpan, BlendSpanLeavesThePixelsOfTheOnePixelStep888) {
    BlendSpans<Lyra::raster_pixels::Packing888>();
}

}  // namespace
