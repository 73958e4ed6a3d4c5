#include "engine/graphics/keyed_spans.hpp"

#include <cstddef>

namespace Lyra {

KeyedSpans KeyedSpans::Find(const std::uint32_t* words, int width, int height) {
    KeyedSpans out;
    if (words == nullptr || width <= 0 || height <= 0) return out;
    out.width = width;
    out.rowFirst.reserve(static_cast<std::size_t>(height) + 1);
    const auto shows = [](std::uint32_t p) { return (p >> 24) == 255; };
    for (int y = 0; y < height; ++y) {
        out.rowFirst.push_back(static_cast<std::uint32_t>(out.spans.size()));
        const std::uint32_t* row = words + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width;) {
            if (!shows(row[x])) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < width && shows(row[x])) ++x;
            out.spans.push_back({begin, x});
        }
    }
    out.rowFirst.push_back(static_cast<std::uint32_t>(out.spans.size()));
    return out;
}

}  // namespace Lyra
