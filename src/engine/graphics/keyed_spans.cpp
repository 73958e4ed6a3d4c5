/*
 * Finds a picture's opaque spans by handing FindWhere an alpha test.
 */
#include "engine/graphics/keyed_spans.hpp"

namespace Lyra {

KeyedSpans KeyedSpans::Find(const std::uint32_t* words, int width, int height) {
    // Empty() then holds, and RowBegin must not be called.
    if (words == nullptr) return {};
    return FindWhere(width, height, [words](std::size_t i) { return (words[i] >> 24) == 255; });
}

}  // namespace Lyra
