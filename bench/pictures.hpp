// The pictures the drawing benchmarks share, as straight ARGB words: a sprite (opaque middle, soft
// rim, see-through corners), a soft one whose every pixel is partial, and a keyed one of only
// see-through and opaque pixels; and the same words premultiplied, as pixman reads them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pictures {

enum Kind { kSprite = 0, kSoft = 1, kKeyed = 2 };

inline std::vector<std::uint32_t> Make(int side, Kind kind) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(side) * side);
    const double centre = (side - 1) / 2.0, radius = side * 0.48;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double distance = std::hypot(x - centre, y - centre);
            std::uint32_t alpha;
            if (kind == kSoft)
                alpha = 16 + static_cast<std::uint32_t>((x * 3 + y * 5) % 224);
            else if (kind == kKeyed)
                alpha = distance < radius ? 255 : 0;
            else
                alpha = static_cast<std::uint32_t>(std::clamp((radius - distance) * 64.0, 0.0, 255.0));
            words[static_cast<std::size_t>(y) * side + x] = alpha << 24 |
                                                            static_cast<std::uint32_t>(x & 0xFF) << 16 |
                                                            static_cast<std::uint32_t>(y & 0xFF) << 8 | 0x60;
        }
    return words;
}

// Each colour channel times alpha / 255, rounded to the nearest.
inline std::vector<std::uint32_t> Premultiplied(std::vector<std::uint32_t> words) {
    for (std::uint32_t& p : words) {
        const std::uint32_t a = p >> 24;
        auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
    }
    return words;
}

}  // namespace pictures
