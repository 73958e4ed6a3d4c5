#include "platform/reference3d/texel_prefetch.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform::reference3d {

namespace {

std::atomic<bool> gAllowed{true};

// Beyond this many texels (512 KB, about what a core's own caches hold) the part would push out
// what the frame drew just before.
constexpr double kMostTexelsAsked = 128.0 * 1024.0;

// The texel under texture coordinate `at` on a side of `size` texels, kept within a texel of the
// bordered copy's range whatever `at` is.
int texel_at(float at, int size) {
    const double texel = static_cast<double>(at) * size;
    if (!(texel > -1.0)) return -1;
    if (!(texel < size)) return size;
    return static_cast<int>(std::floor(texel));
}

}  // namespace

bool texel_prefetch() { return gAllowed.load(std::memory_order_relaxed); }

bool allow_texel_prefetch(bool allowed) { return gAllowed.exchange(allowed, std::memory_order_relaxed); }

std::optional<TexelBox> texels_reached(int width, int height, std::span<const Vertex3D> vertices) {
    if (vertices.empty()) return std::nullopt;
    TexelBox box{-1, -1, width, height};
    // A coordinate that is not a number orders with nothing: the whole texture is reached.
    const bool numbers = std::none_of(vertices.begin(), vertices.end(),
                                      [](const Vertex3D& v) { return std::isnan(v.u) || std::isnan(v.v); });
    if (numbers) {
        const auto [low_u, high_u] = std::minmax_element(
            vertices.begin(), vertices.end(), [](const Vertex3D& a, const Vertex3D& b) { return a.u < b.u; });
        const auto [low_v, high_v] = std::minmax_element(
            vertices.begin(), vertices.end(), [](const Vertex3D& a, const Vertex3D& b) { return a.v < b.v; });
        // A sample weighs the texel it lies in and the next, and lies up to half a texel before it.
        box = {std::max(texel_at(low_u->u, width) - 1, -1), std::max(texel_at(low_v->v, height) - 1, -1),
               std::min(texel_at(high_u->u, width) + 1, width), std::min(texel_at(high_v->v, height) + 1, height)};
    }
    if (static_cast<double>(box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) > kMostTexelsAsked) return std::nullopt;
    return box;
}

void prefetch_texels(const Texture3D& texture, std::span<const Vertex3D> vertices) {
    if (const auto box = texels_reached(texture.width(), texture.height(), vertices))
        texture.prefetch_between(box->x0, box->y0, box->x1, box->y1);
}

}  // namespace platform::reference3d
