// The convex outline of a texture's shown texels, and a triangle's changed pixels through it: the
// outline clipped by the triangle in texture space, then carried onto the screen by the triangle's
// own mapping from texture to screen.
#include "a3d/shown_outline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/memory_image.hpp"

namespace tolva::lyra::a3d {

namespace {

struct Corner {
    double x, y;
};

double cross(const Corner& o, const Corner& a, const Corner& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points (the monotone chain), corners in order around it.
std::vector<Corner> convex_hull(std::vector<Corner> points) {
    std::sort(points.begin(), points.end(),
              [](const Corner& a, const Corner& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    std::vector<Corner> hull(2 * points.size());
    std::size_t k = 0;
    for (const Corner& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

Bounds vertex_bounds(const Lyra::TriVertex (&t)[3]) {
    Bounds b{t[0].x, t[0].y, t[0].x, t[0].y};
    for (const Lyra::TriVertex& v : t) {
        b.left = std::min(b.left, v.x), b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x), b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}

bool inside_texture(const Lyra::TriVertex& v) {
    constexpr float kSlack = 1e-4f;
    return v.u >= -kSlack && v.u <= 1.0f + kSlack && v.v >= -kSlack && v.v <= 1.0f + kSlack;
}

// The polygon's part on the inner side of the line from a to b (`sign` says which side is inner).
std::vector<Corner> clip_by_edge(const std::vector<Corner>& polygon, const Corner& a, const Corner& b,
                                 double sign) {
    std::vector<Corner> kept;
    const auto side = [&](const Corner& p) { return sign * cross(a, b, p); };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Corner& p = polygon[i];
        const Corner& q = polygon[(i + 1) % polygon.size()];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) kept.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            kept.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    return kept;
}

}  // namespace

ShownOutline shown_outline(Lyra::MemoryImage& texture) {
    const int width = texture.GetWidth(), height = texture.GetHeight();
    const std::uint32_t* bits = width > 0 && height > 0 ? texture.GetBits() : nullptr;
    if (bits == nullptr) return {};
    std::vector<Corner> points;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * width;
        const auto shows = [](std::uint32_t pixel) { return (pixel >> 24) != 0; };
        const std::uint32_t* first = std::find_if(row, row + width, shows);
        if (first == row + width) continue;
        const int left = static_cast<int>(first - row);
        const int right = static_cast<int>(std::find_if(std::make_reverse_iterator(row + width),
                                                        std::make_reverse_iterator(row), shows)
                                               .base() -
                                           row) -
                          1;
        // Past the edge a sample takes texels from the other side or from the edge itself.
        if (y == 0 || y == height - 1 || left == 0 || right == width - 1) return {};
        // The row's shown texels, each one texel larger all round: a filtered sample reaches the
        // texels beside its own.
        for (const double x : {left - 1.0, right + 2.0}) {
            points.push_back({x, y - 1.0});
            points.push_back({x, y + 2.0});
        }
    }
    ShownOutline outline{false, {}};
    for (const Corner& c : convex_hull(std::move(points))) {
        outline.corners.push_back({static_cast<float>(c.x / width), static_cast<float>(c.y / height)});
    }
    return outline;
}

std::optional<Bounds> shown_bounds(const Lyra::TriVertex (&t)[3], const ShownOutline& outline) {
    if (outline.whole || !std::all_of(std::begin(t), std::end(t), inside_texture)) return vertex_bounds(t);
    if (outline.corners.empty()) return std::nullopt;
    const Corner uv[3] = {{t[0].u, t[0].v}, {t[1].u, t[1].v}, {t[2].u, t[2].v}};
    const double det = cross(uv[0], uv[1], uv[2]);
    // A triangle that shows a line or a point of the texture stretches it; its own box is the bound.
    if (std::abs(det) < 1e-12) return vertex_bounds(t);
    std::vector<Corner> part;
    for (const TexturePoint& c : outline.corners) part.push_back({c.u, c.v});
    const double sign = det > 0 ? 1.0 : -1.0;
    for (int e = 0; e < 3 && !part.empty(); ++e) part = clip_by_edge(part, uv[e], uv[(e + 1) % 3], sign);
    if (part.empty()) return std::nullopt;
    std::optional<Bounds> bounds;
    for (const Corner& p : part) {
        // p as uv0 + a (uv1 - uv0) + b (uv2 - uv0), and the same weights of the screen corners.
        const double a = cross(uv[0], p, uv[2]) / det;
        const double b = cross(uv[0], uv[1], p) / det;
        const float x = static_cast<float>(t[0].x + a * (t[1].x - t[0].x) + b * (t[2].x - t[0].x));
        const float y = static_cast<float>(t[0].y + a * (t[1].y - t[0].y) + b * (t[2].y - t[0].y));
        if (!bounds) bounds = Bounds{x, y, x, y};
        bounds->left = std::min(bounds->left, x), bounds->top = std::min(bounds->top, y);
        bounds->right = std::max(bounds->right, x), bounds->bottom = std::max(bounds->bottom, y);
    }
    return bounds;
}

}  // namespace tolva::lyra::a3d
