// The slow, obvious answers the 3D device's randomised tests compare against: which pixel centres a
// triangle covers, by the top-left rule spelled out pixel by pixel.
#pragma once

#include <cstdint>
#include <utility>

namespace device3d_test {

struct Fixed {
    std::int64_t x, y;  // sixteenths of a pixel
};

// Twice the signed area of (a, b, p), y pointing down.
inline std::int64_t edge(Fixed a, Fixed b, Fixed p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Inside all three edges, and on an edge only when that edge is a top (level, running right) or
// left (running up) one of the positively wound triangle.
inline bool oracle_covers(Fixed a, Fixed b, Fixed c, int px, int py) {
    if (edge(a, b, c) == 0) return false;
    if (edge(a, b, c) < 0) std::swap(b, c);
    const Fixed p{px * 16, py * 16};
    const Fixed corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const Fixed from = corners[i], to = corners[(i + 1) % 3];
        const std::int64_t e = edge(from, to, p);
        const bool top_left = (to.y == from.y && to.x > from.x) || to.y < from.y;
        if (e < 0 || (e == 0 && !top_left)) return false;
    }
    return true;
}

}  // namespace device3d_test
