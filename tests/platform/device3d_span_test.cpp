// The reference device's four-pixel span for textured pictures over X8R8G8B8 targets gives exactly
// what the general span loop gives, for random texels, targets, coordinates and span lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/device3d.hpp"
#include "platform/reference3d/pixel_kernels.hpp"

#if defined(__SSE2__)
namespace {

using namespace platform;
using namespace platform::reference3d;

template <TextureAddress Address>
void ExpectSameAsGeneralLoop(std::mt19937& random) {
    std::uniform_int_distribution<int> side(1, 40), length(0, 37), byte(0, 255);
    std::uniform_real_distribution<float> coordinate(-1.5f, 2.5f), slope(-0.2f, 0.2f);
    for (int round = 0; round < 300; ++round) {
        const int w = side(random), h = side(random);
        auto texture = create_reference_device3d()->create_texture(w, h, TextureFormat::A8R8G8B8);
        const TextureLock lock = texture->lock();
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch_bytes);
            for (int x = 0; x < w; ++x) {
                // Alpha 0 and 255 often, so that clear and opaque texels meet partial ones.
                const int pick = byte(random);
                const std::uint32_t alpha = pick < 64 ? 0 : pick < 128 ? 255 : static_cast<std::uint32_t>(byte(random));
                row[x] = alpha << 24 | static_cast<std::uint32_t>(byte(random)) << 16 |
                         static_cast<std::uint32_t>(byte(random)) << 8 | static_cast<std::uint32_t>(byte(random));
            }
        }
        texture->unlock();

        const int count = length(random), x = length(random) % 5;
        std::vector<std::uint32_t> target(static_cast<std::size_t>(x + count + 3));
        for (std::uint32_t& pixel : target) pixel = static_cast<std::uint32_t>(random());
        std::vector<std::uint32_t> expected = target;
        Attributes start, step;
        start.u = coordinate(random), start.v = coordinate(random);
        step.u = slope(random), step.v = slope(random);
        start.r = start.g = start.b = start.a = 255;

        shade_span<TargetFormat::X8R8G8B8, Sampling::Point, Address, BlendMode::AlphaOver, ColourMode::White>(
            texture.get(), reinterpret_cast<std::uint8_t*>(expected.data()), x, count, start, step);
        shade_span_point_over_white<Address>(texture.get(), reinterpret_cast<std::uint8_t*>(target.data()), x, count,
                                             start, step);
        ASSERT_EQ(target, expected) << "round " << round << ", " << w << " x " << h << ", " << count << " pixels";
    }
}

TEST(Device3DSpans, FourAtATimeOverX8R8G8B8MatchesTheGeneralLoop) {
    std::mt19937 random(20261212);
    ExpectSameAsGeneralLoop<TextureAddress::Clamp>(random);
    ExpectSameAsGeneralLoop<TextureAddress::Wrap>(random);
}

}  // namespace
#endif
