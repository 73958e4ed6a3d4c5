// The reference device's vector spans for textured pictures (four pixels at a time over X8R8G8B8,
// in white or one flat colour, eight at a time for a picture's rows at its own size where the
// processor has AVX2; eight over 5-6-5) and for one colour without a texture give exactly what the
// general span loop gives, in each form, for random texels, targets,
// coordinates and span lengths, level spans (which read one texel row straight) among them, some
// of those reading one texel a pixel as a 1:1 quad does. The linear span the device draws with,
// which reads texels straight where its samples fall on texel corners, weighs four at a time
// where its weights stay the same along the span and four at a time with each pixel's own weights
// elsewhere (either eight at a time where the processor has AVX2), gives what the filter gives.
// Texel rows wholly clear or opaque exercise the groups the vector loops take short.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/device3d.hpp"
#include "platform/reference3d/linear_spans.hpp"

namespace {

using namespace platform;

// Random texels whose rows are wholly clear, wholly opaque, or a mix in which alpha 0 and 255 are
// common, so that groups of clear and of opaque texels, which the vector loops take short, meet
// partial ones and each other.
void fill_texels(Texture3D& texture, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    const TextureLock lock = texture.lock();
    for (int y = 0; y < texture.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch_bytes);
        const int kind = byte(random) % 3;
        for (int x = 0; x < texture.width(); ++x) {
            const int pick = byte(random);
            const std::uint32_t alpha = kind == 0 || pick < 64   ? 0
                                        : kind == 1 || pick < 128 ? 255
                                                                  : static_cast<std::uint32_t>(byte(random));
            row[x] = alpha << 24 | static_cast<std::uint32_t>(byte(random)) << 16 |
                     static_cast<std::uint32_t>(byte(random)) << 8 | static_cast<std::uint32_t>(byte(random));
        }
    }
    texture.unlock();
}

// A wholly clear rectangle of random place and size over the texels, as the clear corners and gaps
// of a glow are, so that groups of samples fall in, out of and across it.
void clear_patch(Texture3D& texture, std::mt19937& random) {
    const int w = texture.width(), h = texture.height();
    const int x0 = static_cast<int>(random() % static_cast<unsigned>(w)), y0 = static_cast<int>(random() % static_cast<unsigned>(h));
    const int x1 = x0 + static_cast<int>(random() % static_cast<unsigned>(w - x0 + 1));
    const int y1 = y0 + static_cast<int>(random() % static_cast<unsigned>(h - y0 + 1));
    const TextureLock lock = texture.lock();
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch_bytes);
        for (int x = x0; x < x1; ++x) row[x] &= 0x00FFFFFFu;
    }
    texture.unlock();
}

}  // namespace

#if defined(__SSE2__)
namespace {

using namespace platform;
using namespace platform::reference3d;

// Runs `check` with the point-sampled and untextured spans eight pixels at a time (where the
// processor has AVX2) and again held to four at a time, the switch put back after each.
template <typename Check>
void InEachUnfilteredForm(const Check& check) {
    for (const bool eight_at_a_time : {true, false}) {
        SCOPED_TRACE(eight_at_a_time ? "eight at a time where the processor has AVX2" : "four at a time");
#if ZARVOK_UNFILTERED_AVX2
        const bool former = allow_unfiltered_eight_at_a_time(eight_at_a_time);
#endif
        check();
#if ZARVOK_UNFILTERED_AVX2
        allow_unfiltered_eight_at_a_time(former);
#endif
    }
}

template <TargetFormat Format, TextureAddress Address>
void ExpectSameAsGeneralLoop(std::mt19937& random) {
    using Pixel = std::conditional_t<Format == TargetFormat::R5G6B5, std::uint16_t, std::uint32_t>;
    std::uniform_int_distribution<int> side(1, 40), length(0, 37);
    std::uniform_real_distribution<float> coordinate(-1.5f, 2.5f), slope(-0.2f, 0.2f);
    for (int round = 0; round < 300; ++round) {
        // Every fourth texture a power of two wide, so that one texel a pixel is an exact step.
        const int w = round % 4 == 0 ? 8 << (round / 4 % 3) : side(random), h = side(random);
        auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
        fill_texels(*texture, random);

        int count = length(random);
        const int x = length(random) % 5;
        // Every eighth span a whole row of the picture at its own size (a backdrop's, where the
        // texture's row may be wholly opaque and go over as it stands).
        if (round % 8 == 4) count = w;
        std::vector<Pixel> target(static_cast<std::size_t>(x + count + 3));
        for (Pixel& pixel : target) pixel = static_cast<Pixel>(random());
        std::vector<Pixel> expected = target;
        Attributes start, step;
        start.u = coordinate(random), start.v = coordinate(random);
        step.u = slope(random), step.v = slope(random);
        // Half the spans level, the sprite's usual case, some of them wholly inside the texture.
        if (round % 2 == 0) step.v = 0, start.u = std::abs(start.u) * 0.3f, step.u = std::abs(step.u) * 0.02f;
        // Some of those one texel a pixel, the 1:1 copy of an axis-aligned quad, or a hair beside it.
        if (round % 4 == 0) {
            const float beside[] = {0.0f, 0.0f, -1e-4f, 1e-4f};
            step.u = (1.0f + beside[length(random) % 4]) / static_cast<float>(w);
            start.u = (static_cast<float>(length(random) % w) + 0.5f) / static_cast<float>(w);
        }
        if (round % 8 == 4) {
            step.u = 1.0f / static_cast<float>(w), start.u = 0.5f / static_cast<float>(w);
            start.v = (static_cast<float>(length(random) % h) + 0.5f) / static_cast<float>(h);
        }
        start.r = start.g = start.b = start.a = 255;

        auto* expected_row = reinterpret_cast<std::uint8_t*>(expected.data());
        auto* target_row = reinterpret_cast<std::uint8_t*>(target.data());
        // Over X8R8G8B8 every other span in one flat colour (text in its colour, a picture fading),
        // its alpha clear, opaque or between.
        if (Format == TargetFormat::X8R8G8B8 && round % 2 == 1) {
            const float alphas[] = {0.0f, 255.0f, 96.0f, static_cast<float>(random() % 256)};
            start.r = static_cast<float>(random() % 256), start.g = static_cast<float>(random() % 256);
            start.b = static_cast<float>(random() % 256), start.a = alphas[round / 2 % 4];
            shade_span<Format, Sampling::Point, Address, BlendMode::AlphaOver, ColourMode::Flat>(
                texture.get(), expected_row, x, count, start, step);
            shade_span_point_over_flat<Address>(texture.get(), target_row, x, count, start, step);
        } else {
            shade_span<Format, Sampling::Point, Address, BlendMode::AlphaOver, ColourMode::White>(
                texture.get(), expected_row, x, count, start, step);
            shade_span_point_over_white<Format, Address>(texture.get(), target_row, x, count, start, step);
        }
        ASSERT_EQ(target, expected) << "round " << round << ", " << w << " x " << h << ", " << count << " pixels";
    }
}

TEST(Device3DSpans, PointOverX8R8G8B8InEachFormMatchesTheGeneralLoop) {
    InEachUnfilteredForm([] {
        std::mt19937 random(20261212);
        ExpectSameAsGeneralLoop<TargetFormat::X8R8G8B8, TextureAddress::Clamp>(random);
        ExpectSameAsGeneralLoop<TargetFormat::X8R8G8B8, TextureAddress::Wrap>(random);
    });
}

// One span drawn over `target` by the general loop and by the point-over road in each unfiltered
// form: the two must agree, in white and in flat colours.
void expect_the_point_over_road_matches_the_general_loop(auto* texture, const std::vector<std::uint32_t>& target, int x,
                                                         int count, FixedRamp u, FixedRamp v, std::uint32_t colour,
                                                         const std::function<std::string()>& describe) {
    const Colour flat = unpack(colour);
    Attributes start, none;
    start.r = static_cast<float>(flat.r), start.g = static_cast<float>(flat.g);
    start.b = static_cast<float>(flat.b), start.a = static_cast<float>(flat.a);
    const bool white = colour == 0xFFFFFFFFu;
    std::vector<std::uint32_t> expected = target;
    auto* expected_row = reinterpret_cast<std::uint8_t*>(expected.data());
    if (white) {
        shade_texels<TargetFormat::X8R8G8B8, Sampling::Point, TextureAddress::Clamp, BlendMode::AlphaOver,
                     ColourMode::White>(texture, expected_row, x, count, start, none, u, v);
    } else {
        shade_texels<TargetFormat::X8R8G8B8, Sampling::Point, TextureAddress::Clamp, BlendMode::AlphaOver,
                     ColourMode::Flat>(texture, expected_row, x, count, start, none, u, v);
    }
    InEachUnfilteredForm([&] {
        std::vector<std::uint32_t> drawn = target;
        auto* drawn_row = reinterpret_cast<std::uint8_t*>(drawn.data());
        if (white) {
            point_over_texels<TextureAddress::Clamp, ColourMode::White>(texture, drawn_row, x, count, u, v, flat);
        } else {
            point_over_texels<TextureAddress::Clamp, ColourMode::Flat>(texture, drawn_row, x, count, u, v, flat);
        }
        ASSERT_EQ(drawn, expected) << describe();
    });
}

// A picture's rows at its own size (texels side by side, one a pixel) in white and in flat
// colours, against the general loop in each form: runs shorter than a group, one group and longer
// ones with every remainder, some starting inside the texel row and all ending at the target's
// edge, over rows wholly clear, opaque or translucent, in stretches of each (a button: clear, a
// soft rim, an opaque face) and speckled.
TEST(Device3DSpans, PictureRowsAtTheirOwnSizeInEachFormMatchTheGeneralLoop) {
    struct Run {
        int width, first, count, x;
    };
    const Run runs[] = {{1, 0, 1, 0},   {7, 0, 7, 2},    {8, 0, 8, 0},    {9, 0, 9, 1},    {16, 0, 16, 4},
                        {64, 3, 61, 5}, {67, 0, 67, 0},  {67, 5, 45, 3},  {200, 0, 200, 7}, {203, 9, 190, 6}};
    enum class Row { Clear, Opaque, Translucent, Stretches, Speckled };
    const Row rows[] = {Row::Clear, Row::Opaque, Row::Translucent, Row::Stretches, Row::Speckled};
    const std::uint32_t colours[] = {0xFFFFFFFFu, 0xFF80C040u, 0x60C08040u, 0x00FFFFFFu, 0xFE102030u};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255), partial(1, 254);
    const auto alpha_at = [&](Row row, int x, int width) -> std::uint32_t {
        const int clear_end = width * 2 / 9, opaque_end = width - clear_end - 3;
        switch (row) {
        case Row::Clear: return 0;
        case Row::Opaque: return 255;
        case Row::Translucent: return static_cast<std::uint32_t>(partial(random));
        case Row::Stretches:
            if (x < clear_end || x >= opaque_end + 3) return 0;
            if (x < clear_end + 3) return static_cast<std::uint32_t>(64 * (x - clear_end + 1));
            if (x >= opaque_end) return static_cast<std::uint32_t>(64 * (opaque_end + 3 - x));
            return 255;
        case Row::Speckled: break;
        }
        const int pick = byte(random) % 3;
        return pick == 0 ? 0 : pick == 1 ? 255 : static_cast<std::uint32_t>(partial(random));
    };
    for (const Run& run : runs) {
        for (const Row row : rows) {
            auto texture = create_reference_device3d()->create_texture(run.width, 1, TextureFormat::A8R8G8B8);
            auto* texels = static_cast<std::uint32_t*>(texture->lock().bits);
            for (int x = 0; x < run.width; ++x)
                texels[x] = alpha_at(row, x, run.width) << 24 | (static_cast<std::uint32_t>(random()) & 0xFFFFFFu);
            texture->unlock();
            for (const std::uint32_t colour : colours) {
                std::vector<std::uint32_t> target(static_cast<std::size_t>(run.x + run.count));
                for (std::uint32_t& pixel : target) pixel = static_cast<std::uint32_t>(random());
                const FixedRamp u{(std::int64_t{run.first} << 32) + (std::int64_t{1} << 31), std::int64_t{1} << 32};
                const FixedRamp v{std::int64_t{1} << 31, 0};
                expect_the_point_over_road_matches_the_general_loop(texture.get(), target, run.x, run.count, u, v, colour, [&] {
                    std::ostringstream said;
                    said << run.count << " texels from " << run.first << " of " << run.width << ", row kind "
                         << static_cast<int>(row) << ", colour " << std::hex << colour;
                    return said.str();
                });
            }
        }
    }
}

// Level spans of a picture scaled on the screen, shrunk (several texels a pixel, as a picture drawn
// small is), grown, mirrored or at its own size, each reading one texel row from its first pixel to
// its last, in white and in flat colours, against the general loop in each form: lengths shorter
// than a group up to past the stretches the texels are picked in, over rows wholly clear, opaque
// or mixed, the target's edge at the span's end.
TEST(Device3DSpans, LevelSpansAtAnyScaleInEachFormMatchTheGeneralLoop) {
    // Texels a pixel, in 32.32 fixed point.
    const double scales[] = {4.0, 3.0, 2.5, 1.0 + 1.0 / 3.0, 1.0, 0.75, 1.0 / 3.0, -1.0, -2.0, -4.0};
    const int counts[] = {1, 3, 4, 7, 8, 9, 16, 31, 63, 64, 65, 100, 128, 129, 150};
    const std::uint32_t colours[] = {0xFFFFFFFFu, 0xFF80C040u, 0x60C08040u, 0x00FFFFFFu};
    std::mt19937 random(20261215);
    for (const double scale : scales) {
        for (const int count : counts) {
            const auto step = static_cast<std::int64_t>(scale * 4294967296.0);
            // Wide enough for the whole span and a little to either side of it.
            const int reach = static_cast<int>(std::ceil(std::abs(scale) * count)) + 1;
            const int w = reach + static_cast<int>(random() % 7), h = 3;
            auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
            fill_texels(*texture, random);
            for (int row = 0; row < h; ++row) {
                const int spare = w - reach;
                const std::int64_t first = step > 0 ? static_cast<std::int64_t>(random() % static_cast<unsigned>(spare + 1))
                                                    : w - 1 - static_cast<std::int64_t>(random() % static_cast<unsigned>(spare + 1));
                const FixedRamp u{(first << 32) + static_cast<std::int64_t>(random() % (1u << 31)), step};
                const FixedRamp v{(std::int64_t{row} << 32) + (std::int64_t{1} << 31), 0};
                ASSERT_EQ(steady_texel_row(*texture, u, v, count), texture->expanded_row(row)) << scale << " x " << count;
                const std::uint32_t colour = colours[random() % 4];
                const int x = static_cast<int>(random() % 5);
                std::vector<std::uint32_t> target(static_cast<std::size_t>(x + count));
                for (std::uint32_t& pixel : target) pixel = static_cast<std::uint32_t>(random());
                expect_the_point_over_road_matches_the_general_loop(texture.get(), target, x, count, u, v, colour, [&] {
                    std::ostringstream said;
                    said << scale << " texels a pixel, " << count << " pixels on row " << row << " of " << w
                         << ", colour " << std::hex << colour;
                    return said.str();
                });
            }
        }
    }
}

TEST(Device3DSpans, EightAtATimeOver565MatchesTheGeneralLoop) {
    std::mt19937 random(20261213);
    ExpectSameAsGeneralLoop<TargetFormat::R5G6B5, TextureAddress::Clamp>(random);
    ExpectSameAsGeneralLoop<TargetFormat::R5G6B5, TextureAddress::Wrap>(random);
}

// One colour over X8R8G8B8 without a texture (a dialog's veil, a filled box), in each form,
// against the general loop: any colour, clear and opaque among them, any start and length.
TEST(Device3DSpans, OneColourOverX8R8G8B8InEachFormMatchesTheGeneralLoop) {
    InEachUnfilteredForm([] {
        std::mt19937 random(20261215);
        std::uniform_int_distribution<int> byte(0, 255), length(0, 37);
        const float alphas[] = {0.0f, 255.0f, 127.5f, -1.0f};
        for (int round = 0; round < 400; ++round) {
            const int count = length(random), x = length(random) % 5;
            std::vector<std::uint32_t> target(static_cast<std::size_t>(x + count + 3));
            for (std::uint32_t& pixel : target) pixel = static_cast<std::uint32_t>(random());
            std::vector<std::uint32_t> expected = target;
            Attributes start, step;
            start.r = static_cast<float>(byte(random)), start.g = static_cast<float>(byte(random));
            start.b = static_cast<float>(byte(random));
            const float alpha = alphas[round % 4];
            start.a = alpha >= 0 ? alpha : static_cast<float>(byte(random));
            auto* expected_row = reinterpret_cast<std::uint8_t*>(expected.data());
            auto* target_row = reinterpret_cast<std::uint8_t*>(target.data());
            if (round % 8 == 7) {
                shade_span<TargetFormat::X8R8G8B8, Sampling::None, TextureAddress::Clamp, BlendMode::AlphaOver,
                           ColourMode::White>(nullptr, expected_row, x, count, start, step);
                shade_span_flat_over<ColourMode::White>(nullptr, target_row, x, count, start, step);
            } else {
                shade_span<TargetFormat::X8R8G8B8, Sampling::None, TextureAddress::Clamp, BlendMode::AlphaOver,
                           ColourMode::Flat>(nullptr, expected_row, x, count, start, step);
                shade_span_flat_over<ColourMode::Flat>(nullptr, target_row, x, count, start, step);
            }
            ASSERT_EQ(target, expected) << "round " << round << ", " << count << " pixels from " << x;
        }
    });
}

// The filter over white or one flat colour at any slope (pictures turned, scaled, between pixels,
// fading), four pixels at a time with each pixel's own weights, against the filter's own loop:
// spans inside the texture, where texels are read without addressing, and spans running out of
// it, where the addressing takes over.
template <TextureAddress Address, ColourMode Colours>
void ExpectFilteredAtAnySlope(std::mt19937& random) {
    std::uniform_int_distribution<int> side(1, 40), length(0, 37);
    std::uniform_real_distribution<float> inner(0.1f, 0.9f), outer(-1.5f, 2.5f), slope(-0.15f, 0.15f);
    for (int round = 0; round < 400; ++round) {
        const int w = side(random), h = side(random);
        auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
        fill_texels(*texture, random);
        if (round % 3 != 0) clear_patch(*texture, random);

        const int count = round % 4 == 1 ? w + length(random) % 2 : length(random), x = length(random) % 5;
        std::vector<std::uint32_t> target(static_cast<std::size_t>(x + count + 3));
        for (std::uint32_t& pixel : target) pixel = static_cast<std::uint32_t>(random());
        std::vector<std::uint32_t> expected = target;
        Attributes start, step;
        const bool stays_inside = round % 2 == 0;
        start.u = stays_inside ? inner(random) : outer(random), start.v = stays_inside ? inner(random) : outer(random);
        step.u = slope(random) / static_cast<float>(stays_inside ? std::max(count, 1) : 4);
        step.v = slope(random) / static_cast<float>(stays_inside ? std::max(count, 1) : 4);
        // Every fourth span a row of a picture drawn between pixels: one texel a pixel across the
        // whole texture, the filter reaching half a texel past either edge.
        if (round % 4 == 1) {
            start.u = inner(random) / static_cast<float>(w), step.u = 1.0f / static_cast<float>(w);
            start.v = (static_cast<float>(round % h) + inner(random)) / static_cast<float>(h), step.v = 0;
        }
        start.r = start.g = start.b = start.a = 255;
        if (Colours == ColourMode::Flat) {
            const float alphas[] = {0.0f, 255.0f, 140.0f, static_cast<float>(random() % 256)};
            start.r = static_cast<float>(random() % 256), start.g = static_cast<float>(random() % 256);
            start.b = static_cast<float>(random() % 256), start.a = alphas[round % 4];
        }

        auto* expected_row = reinterpret_cast<std::uint8_t*>(expected.data());
        auto* target_row = reinterpret_cast<std::uint8_t*>(target.data());
        shade_span<TargetFormat::X8R8G8B8, Sampling::Linear, Address, BlendMode::AlphaOver, Colours>(
            texture.get(), expected_row, x, count, start, step);
        shade_span_linear<TargetFormat::X8R8G8B8, Address, BlendMode::AlphaOver, Colours>(
            texture.get(), target_row, x, count, start, step);
        ASSERT_EQ(target, expected) << "round " << round << ", " << w << " x " << h << ", " << count << " pixels";
    }
}

// The same spans in each form the filter draws with: eight pixels at a time where the processor
// has AVX2 (the spans inside the texture), and four at a time, held to it for the whole run.
template <ColourMode Colours>
void ExpectFilteredAtAnySlopeInEachForm(std::uint32_t seed) {
    for (const bool eight_at_a_time : {true, false}) {
#if ZARVOK_FILTER_AVX2
        const bool former = allow_filter_eight_at_a_time(eight_at_a_time);
#endif
        SCOPED_TRACE(eight_at_a_time ? "eight at a time where the processor has AVX2" : "four at a time");
        std::mt19937 random(seed);
        ExpectFilteredAtAnySlope<TextureAddress::Clamp, Colours>(random);
        ExpectFilteredAtAnySlope<TextureAddress::Wrap, Colours>(random);
#if ZARVOK_FILTER_AVX2
        allow_filter_eight_at_a_time(former);
#endif
    }
}

TEST(Device3DSpans, FilterOverWhiteAtAnySlopeMatchesTheFiltersOwnLoop) {
    ExpectFilteredAtAnySlopeInEachForm<ColourMode::White>(20261214);
}

TEST(Device3DSpans, FilterInOneColourAtAnySlopeMatchesTheFiltersOwnLoop) {
    ExpectFilteredAtAnySlopeInEachForm<ColourMode::Flat>(20261216);
}

// Spans along which the filter weighs every pixel's four texels alike: a picture drawn between
// pixels at its own size, level, mirrored, turned by quarters or scaled by whole texels (the balls
// of the playfield are such pictures). Each case moves whole texels a pixel along u and v.
struct SteadyCase {
    const char* kind;
    int texels_u, texels_v;
};

constexpr SteadyCase kSteadyCases[] = {
    {"level", 1, 0},         {"mirrored", -1, 0},       {"turned a quarter", 0, 1},
    {"turned back a quarter", 0, -1}, {"two texels a pixel", 2, 0}, {"aslant", 1, -1},
    {"standing still", 0, 0},
};

// The first sample's texel along one axis, for a span of `count` samples moving `texels` a sample
// over a texture `size` texels long: in most rounds where every sample's four texels lie within
// the texture's border (reaching half a texel past its edge), now and then anywhere near it.
int first_texel(std::mt19937& random, int texels, int count, int size, bool anywhere) {
    const int reach = std::abs(texels) * std::max(count - 1, 0);
    const int lowest = texels < 0 ? reach - 1 : -1, highest = texels < 0 ? size - 1 : size - 1 - reach;
    if (anywhere || highest < lowest) return static_cast<int>(random() % static_cast<unsigned>(size + 4)) - 2;
    return lowest + static_cast<int>(random() % static_cast<unsigned>(highest - lowest + 1));
}

template <TextureAddress Address, ColourMode Colours>
void ExpectSteadyFilterAsTheFiltersOwnLoop(const SteadyCase& steady, std::mt19937& random) {
    std::uniform_int_distribution<int> length(0, 37), extra(1, 9), sixteenth(1, 15);
    for (int round = 0; round < 120; ++round) {
        const int count = length(random), x = length(random) % 5;
        // Every other texture a power of two on a side, where a whole texel a pixel is an exact
        // step; the rest any size the span fits in.
        const auto side = [&](int texels) {
            const int fits = std::abs(texels) * count + extra(random);
            return round % 2 == 0 ? static_cast<int>(std::bit_ceil(static_cast<unsigned>(fits))) : fits;
        };
        const int w = side(steady.texels_u), h = side(steady.texels_v);
        auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
        fill_texels(*texture, random);
        if (round % 3 != 0) clear_patch(*texture, random);

        // Between texels by whole sixteenths (as vertices on the device's grid land), or anywhere.
        const auto between = [&] {
            return round % 4 == 3 ? std::uniform_real_distribution<float>(0.01f, 0.99f)(random)
                                  : static_cast<float>(sixteenth(random)) / 16.0f;
        };
        const bool anywhere = round % 10 == 9;
        Attributes start, step;
        start.u = (static_cast<float>(first_texel(random, steady.texels_u, count, w, anywhere)) + 0.5f + between()) /
                  static_cast<float>(w);
        start.v = (static_cast<float>(first_texel(random, steady.texels_v, count, h, anywhere)) + 0.5f + between()) /
                  static_cast<float>(h);
        step.u = static_cast<float>(steady.texels_u) / static_cast<float>(w);
        step.v = static_cast<float>(steady.texels_v) / static_cast<float>(h);
        start.r = start.g = start.b = start.a = 255;
        if (Colours == ColourMode::Flat) {
            const float alphas[] = {0.0f, 255.0f, 140.0f, static_cast<float>(random() % 256)};
            start.r = static_cast<float>(random() % 256), start.g = static_cast<float>(random() % 256);
            start.b = static_cast<float>(random() % 256), start.a = alphas[round % 4];
        }

        // Every other span ends at the end of the target's row.
        std::vector<std::uint32_t> target(static_cast<std::size_t>(x + count + (round % 2 == 0 ? 0 : 3)));
        for (std::uint32_t& pixel : target) pixel = static_cast<std::uint32_t>(random());
        std::vector<std::uint32_t> expected = target;
        shade_span<TargetFormat::X8R8G8B8, Sampling::Linear, Address, BlendMode::AlphaOver, Colours>(
            texture.get(), reinterpret_cast<std::uint8_t*>(expected.data()), x, count, start, step);
        shade_span_linear<TargetFormat::X8R8G8B8, Address, BlendMode::AlphaOver, Colours>(
            texture.get(), reinterpret_cast<std::uint8_t*>(target.data()), x, count, start, step);
        ASSERT_EQ(target, expected) << steady.kind << ", round " << round << ", " << w << " x " << h << ", "
                                    << count << " pixels";
    }
}

TEST(Device3DSpans, SteadyFilterMatchesTheFiltersOwnLoopInEachForm) {
    for (const bool eight_at_a_time : {true, false}) {
#if ZARVOK_FILTER_AVX2
        const bool former = allow_filter_eight_at_a_time(eight_at_a_time);
#endif
        SCOPED_TRACE(eight_at_a_time ? "eight at a time where the processor has AVX2" : "four at a time");
        std::mt19937 random(20261217);
        for (const SteadyCase& steady : kSteadyCases) {
            ExpectSteadyFilterAsTheFiltersOwnLoop<TextureAddress::Clamp, ColourMode::White>(steady, random);
            ExpectSteadyFilterAsTheFiltersOwnLoop<TextureAddress::Clamp, ColourMode::Flat>(steady, random);
            ExpectSteadyFilterAsTheFiltersOwnLoop<TextureAddress::Wrap, ColourMode::White>(steady, random);
        }
#if ZARVOK_FILTER_AVX2
        allow_filter_eight_at_a_time(former);
#endif
    }
}

}  // namespace
#endif

namespace {

using namespace platform;
using namespace platform::reference3d;

// The filter's own loop beside the device's linear span for one set of states.
struct LinearSpans {
    const char* states;
    TargetFormat format;
    SpanFunction filtered, drawn;
};

template <TargetFormat F, TextureAddress A, BlendMode B, ColourMode C>
LinearSpans linear_spans(const char* states) {
    return {states, F, &shade_span<F, Sampling::Linear, A, B, C>, &shade_span_linear<F, A, B, C>};
}

TEST(Device3DSpans, LinearSpansGiveTheFilteredColoursWhereSamplesAreTexels) {
    const LinearSpans table[] = {
        linear_spans<TargetFormat::X8R8G8B8, TextureAddress::Clamp, BlendMode::AlphaOver, ColourMode::White>("8888 clamp over white"),
        linear_spans<TargetFormat::X8R8G8B8, TextureAddress::Wrap, BlendMode::AlphaOver, ColourMode::White>("8888 wrap over white"),
        linear_spans<TargetFormat::X8R8G8B8, TextureAddress::Clamp, BlendMode::AlphaOver, ColourMode::Flat>("8888 clamp over flat"),
        linear_spans<TargetFormat::X8R8G8B8, TextureAddress::Wrap, BlendMode::AlphaOver, ColourMode::Flat>("8888 wrap over flat"),
        linear_spans<TargetFormat::X8R8G8B8, TextureAddress::Wrap, BlendMode::Additive, ColourMode::Varying>("8888 wrap additive varying"),
        linear_spans<TargetFormat::X8R8G8B8, TextureAddress::Clamp, BlendMode::Multiply, ColourMode::White>("8888 clamp multiply white"),
        linear_spans<TargetFormat::R5G6B5, TextureAddress::Clamp, BlendMode::AlphaOver, ColourMode::White>("565 clamp over white"),
        linear_spans<TargetFormat::R5G6B5, TextureAddress::Wrap, BlendMode::Additive, ColourMode::Flat>("565 wrap additive flat"),
    };
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> side(1, 40), length(0, 37), byte(0, 255), texel_steps(-2, 2);
    for (const LinearSpans& spans : table) {
        const int bytes_per_pixel = spans.format == TargetFormat::R5G6B5 ? 2 : 4;
        for (int round = 0; round < 400; ++round) {
            // Half the textures a power of two wide and high, where a texel's centre is an exact
            // coordinate; the rest any size.
            const bool exact = round % 2 == 0;
            const int w = exact ? 1 << (round / 2 % 6) : side(random), h = exact ? 1 << (round / 4 % 6) : side(random);
            auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
            fill_texels(*texture, random);

            // Samples on texels: a texel's centre first (some outside the texture, where the
            // addressing takes over), then whole texels a pixel along u and v (mirrored, turned
            // a quarter, level). Every fourth span starts between texels, so that the filter
            // weighs the same all along it, and every fourth also steps a hair beside whole texels.
            Attributes start, step;
            start.u = (static_cast<float>(length(random) - 8) + 0.5f) / static_cast<float>(w);
            start.v = (static_cast<float>(length(random) - 8) + 0.5f) / static_cast<float>(h);
            step.u = static_cast<float>(texel_steps(random)) / static_cast<float>(w);
            step.v = static_cast<float>(texel_steps(random)) / static_cast<float>(h);
            if (round % 4 == 2) start.u += 0.3f / static_cast<float>(w), start.v += 0.7f / static_cast<float>(h);
            // A hair too small to change a weight along the span, as cutting a picture into pieces
            // leaves, or one that does.
            const float hair = round % 8 == 3 ? 1e-6f : 0.01f;
            if (round % 4 == 3) start.u += 0.3f / static_cast<float>(w), step.v += hair / static_cast<float>(h);
            if (round % 8 == 7) step.u += hair / static_cast<float>(w);
            start.r = static_cast<float>(byte(random)), start.g = static_cast<float>(byte(random));
            start.b = static_cast<float>(byte(random)), start.a = static_cast<float>(byte(random));
            step.r = -1.5f, step.g = 2.0f, step.b = 0.5f, step.a = -3.0f;

            const int count = length(random), x = length(random) % 5;
            std::vector<std::uint8_t> target(static_cast<std::size_t>((x + count + 3) * bytes_per_pixel));
            for (std::uint8_t& b : target) b = static_cast<std::uint8_t>(byte(random));
            std::vector<std::uint8_t> expected = target;
            spans.filtered(texture.get(), expected.data(), x, count, start, step);
            spans.drawn(texture.get(), target.data(), x, count, start, step);
            ASSERT_EQ(target, expected) << spans.states << ", round " << round << ", " << w << " x " << h << ", "
                                        << count << " pixels";
        }
    }
}

}  // namespace
