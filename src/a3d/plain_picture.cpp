// Recognising the mesh pieces that are plain pictures.
#include "a3d/plain_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolva::lyra::a3d {
namespace {

// Texture coordinates come through the material's texture matrix in float: a texel edge may land
// a rounding error off its whole number. Farther off, the triangles would sample other texels.
constexpr double kTexelTolerance = 1.0 / 4096.0;

bool whole(float value) {
    return std::isfinite(value) && std::floor(value) == value;
}

// The whole number a texel coordinate stands for, when it is one.
std::optional<int> whole_texel(double value) {
    const double nearest = std::round(value);
    if (!(std::fabs(value - nearest) <= kTexelTolerance)) return std::nullopt;
    if (nearest < -1e9 || nearest > 1e9) return std::nullopt;
    return static_cast<int>(nearest);
}

}  // namespace

std::optional<PlainPicturePlace> plain_picture_place(const Lyra::TriVertex* vertices, std::size_t count,
                                                     int texture_width, int texture_height, float translate_x,
                                                     float translate_y, std::uint32_t draw_color) {
    if (vertices == nullptr || count != 6 || texture_width <= 0 || texture_height <= 0) return std::nullopt;
    if (!whole(translate_x) || !whole(translate_y)) return std::nullopt;
    // A vertex colour other than white tints the picture; none at all (0) leaves it as it is.
    const std::uint32_t color = vertices[0].color;
    if (color != 0 && color != 0xFFFFFFFFu) return std::nullopt;
    if (color != 0 && draw_color != 0xFFFFFFFFu) return std::nullopt;

    float left = vertices[0].x, right = vertices[0].x, top = vertices[0].y, bottom = vertices[0].y;
    for (std::size_t i = 0; i < count; ++i) {
        const Lyra::TriVertex& v = vertices[i];
        if (v.color != color || !whole(v.x) || !whole(v.y)) return std::nullopt;
        left = std::min(left, v.x), right = std::max(right, v.x);
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    if (std::fabs(left) > 1e8f || std::fabs(top) > 1e8f || right - left > 1e8f || bottom - top > 1e8f) {
        return std::nullopt;
    }

    // Each vertex a corner (bit 0: right, bit 1: bottom), its texel the same corner of the source.
    std::optional<int> source_x, source_y;
    int corners[6] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const Lyra::TriVertex& v = vertices[i];
        if ((v.x != left && v.x != right) || (v.y != top && v.y != bottom)) return std::nullopt;
        corners[i] = (v.x == right ? 1 : 0) | (v.y == bottom ? 2 : 0);
        const std::optional<int> x = whole_texel(static_cast<double>(v.u) * texture_width - (v.x - left));
        const std::optional<int> y = whole_texel(static_cast<double>(v.v) * texture_height - (v.y - top));
        if (!x || !y || (source_x && *x != *source_x) || (source_y && *y != *source_y)) return std::nullopt;
        source_x = x, source_y = y;
    }
    // Two triangles of three different corners each cover the rectangle once only when the corners
    // they leave out lie opposite each other: then they meet along a diagonal.
    int missing[2] = {};
    for (int t = 0; t < 2; ++t) {
        const int* c = &corners[t * 3];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return std::nullopt;
        missing[t] = 6 - c[0] - c[1] - c[2];
    }
    if ((missing[0] ^ missing[1]) != 3) return std::nullopt;

    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    if (*source_x < 0 || *source_y < 0 || *source_x > texture_width - width ||
        *source_y > texture_height - height) {
        return std::nullopt;
    }
    return PlainPicturePlace{static_cast<int>(left), static_cast<int>(top),
                             Lyra::Rect(*source_x, *source_y, width, height)};
}

}  // namespace tolva::lyra::a3d
