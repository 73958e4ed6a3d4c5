// The keyed copy's move of one span: every length from a byte to several cache lines, starting at
// every offset in a line on either side, in each vector width, moves exactly its bytes and touches
// none around them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/keyed_span_copy.hpp"
#include "random_pictures.hpp"

namespace {

using Lyra::surface_pixels::VectorWidth;

TEST(KeyedSpanCopy, EveryLengthAtEveryOffsetMovesExactlyItsBytes) {
    // Either side of the short moves' pieces (16 and 32 bytes, one, two and three of them), around
    // the inline limit (256), the wide move's least (64 and a line more), and lines whole or not; offsets 0 .. 63 of a line for the target, and the source's own offset apart from it.
    const std::size_t lengths[] = {1,   2,   3,   4,   7,   8,   15,  16,  17,  31,   32,  33, 47,
                                   48,  49,  63,  64,  65,  128, 255, 256, 257, 320, 383, 511, 1024, 2000};
    const std::size_t sourceShifts[] = {0, 4, 13, 32};
    constexpr std::size_t kRoom = 2200, kGuard = 0xA5;
    std::vector<std::uint8_t> source(kRoom + 128);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // 64-byte aligned storage, so that an offset is an offset in a cache line.
    std::vector<std::uint64_t> store((kRoom + 192) / 8);
    auto* const lineStart = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(store.data()) + 63) & ~static_cast<std::uintptr_t>(63));
    for (const VectorWidth cap : random_pictures::kEveryWidth) {
        const random_pictures::WidthCap capped(cap);
        for (const std::size_t n : lengths)
            for (std::size_t offset = 0; offset < 64; ++offset)
                for (const std::size_t shift : sourceShifts) {
                    std::uint8_t* const room = lineStart;
                    std::memset(room, kGuard, kRoom);
                    const std::uint8_t* from = source.data() + offset + shift;
                    Lyra::CopySpanBytes(room + offset + 64, from, n);
                    std::vector<std::uint8_t> expected(kRoom, kGuard);
                    std::memcpy(expected.data() + offset + 64, from, n);
                    if (std::memcmp(room, expected.data(), kRoom) != 0) {
                        ADD_FAILURE() << random_pictures::WidthName(cap) << ": " << n
                                      << " bytes at offset " << offset << ", source " << shift << " further";
                        return;
                    }
                }
    }
}

}  // namespace
