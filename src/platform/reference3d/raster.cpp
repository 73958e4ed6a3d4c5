// Edge functions on vertices snapped to 1/16 pixel, evaluated exactly in 64-bit integers: each row's
// covered span is solved from the three edges, then shaded in one call. Attributes are planes over
// the triangle in floating point.
#include "platform/reference3d/raster.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

namespace platform::reference3d {
namespace {

constexpr std::int64_t kSubpixels = kVertexGridSteps;
// Beyond this a vertex is refused rather than clipped: products of snapped coordinates stay far
// inside 64 bits, and nothing the engine draws lies so far off screen.
constexpr float kFarthestCoordinate = 1.0e6f;
// Texture coordinates repeat long before this; the bound keeps texel positions within fixed point.
constexpr float kLargestTexCoord = 16384.0f;

bool is_usable(const Vertex3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v) &&
           std::fabs(v.x) <= kFarthestCoordinate && std::fabs(v.y) <= kFarthestCoordinate;
}

Attributes attributes_of(const Vertex3D& v) {
    const Colour c = unpack(v.diffuse);
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a),
            std::clamp(v.u, -kLargestTexCoord, kLargestTexCoord), std::clamp(v.v, -kLargestTexCoord, kLargestTexCoord)};
}

std::int64_t floor_div(std::int64_t n, std::int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return -floor_div(-n, d); }

struct Point {
    std::int64_t x, y;
};

Point snap(const Vertex3D& v) {
    return {static_cast<std::int64_t>(std::nearbyint(v.x * kSubpixels)),
            static_cast<std::int64_t>(std::nearbyint(v.y * kSubpixels))};
}

struct Edge {
    std::int64_t dx, dy, ax, ay;
    std::int64_t bias;  // 0 where the edge owns the pixels exactly on it, 1 where it does not
};

// With the triangle ordered so that its area is positive (y pointing down), a top edge runs
// rightwards level and a left edge runs upwards.
Edge make_edge(Point a, Point b) {
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool is_top_left = (dy == 0 && dx > 0) || dy < 0;
    return {dx, dy, a.x, a.y, is_top_left ? 0 : 1};
}

// Where a sloped edge bounds the rows of a polygon. Along row py, E(px) = c + step px must reach
// the edge's bias: a rising step bounds the span on the left at ceil((bias - c) / step), a falling
// one on the right at floor((c - bias) / -step). The numerator moves by the same amount every row,
// so its quotient and remainder are carried from row to row: the same bounds as dividing afresh.
// A left bound keeps the ceiling's quotient, a right bound the floor's.
class EdgeBound {
public:
    EdgeBound() = default;
    // `step` is not 0; a rising edge gives a left bound.
    EdgeBound(const Edge& e, std::int64_t first_row) {
        const std::int64_t c = e.dx * (first_row * kSubpixels - e.ay) + e.dy * e.ax;
        const std::int64_t step = -e.dy * kSubpixels;
        const std::int64_t row_step = e.dx * kSubpixels;  // how much c moves from one row to the next
        if (step > 0) {
            divisor_ = step;
            start(e.bias - c, -row_step);
            // ceil(n / d) = floor((n + d - 1) / d): the same carried sum, started d - 1 higher.
            remainder_ += divisor_ - 1;
            if (remainder_ >= divisor_) remainder_ -= divisor_, ++quotient_;
        } else {
            divisor_ = -step;
            start(c - e.bias, row_step);
        }
    }
    std::int64_t bound() const { return quotient_; }
    void next_row() {
        quotient_ += quotient_step_, remainder_ += remainder_step_;
        if (remainder_ >= divisor_) remainder_ -= divisor_, ++quotient_;
    }

private:
    void start(std::int64_t numerator, std::int64_t per_row) {
        quotient_ = floor_div(numerator, divisor_);
        remainder_ = numerator - quotient_ * divisor_;
        quotient_step_ = floor_div(per_row, divisor_);
        remainder_step_ = per_row - quotient_step_ * divisor_;
    }
    std::int64_t divisor_ = 1, quotient_ = 0, remainder_ = 0, quotient_step_ = 0, remainder_step_ = 0;
};

// A level edge admits whole rows: those where E = dx (py - ay) reaches its bias (y in subpixels),
// a run of rows above or below it, so it narrows the rows drawn rather than every row's span.
void limit_rows(const Edge& e, std::int64_t& first_row, std::int64_t& last_row) {
    const std::int64_t offset = e.bias + e.dx * e.ay;  // dx py kSubpixels >= offset
    if (e.dx > 0) first_row = std::max(first_row, ceil_div(offset, e.dx * kSubpixels));
    else last_row = std::min(last_row, floor_div(-offset, -e.dx * kSubpixels));
}

template <TargetFormat F, Sampling S, TextureAddress A, BlendMode B>
void fill_colour_modes(SpanFunction (&spans)[3], SpanPartFunction (&parts)[3]) {
    if constexpr (S == Sampling::Linear) {
        spans[static_cast<int>(ColourMode::Varying)] = &shade_span_linear<F, A, B, ColourMode::Varying>;
        spans[static_cast<int>(ColourMode::Flat)] = &shade_span_linear<F, A, B, ColourMode::Flat>;
        spans[static_cast<int>(ColourMode::White)] = &shade_span_linear<F, A, B, ColourMode::White>;
        parts[static_cast<int>(ColourMode::Flat)] = &shade_span_linear_part<F, A, B, ColourMode::Flat>;
        parts[static_cast<int>(ColourMode::White)] = &shade_span_linear_part<F, A, B, ColourMode::White>;
        return;
    }
    spans[static_cast<int>(ColourMode::Varying)] = &shade_span<F, S, A, B, ColourMode::Varying>;
    spans[static_cast<int>(ColourMode::Flat)] = &shade_span<F, S, A, B, ColourMode::Flat>;
    spans[static_cast<int>(ColourMode::White)] = &shade_span<F, S, A, B, ColourMode::White>;
#if defined(__SSE2__)
    if constexpr (S == Sampling::Point && B == BlendMode::AlphaOver) {
        spans[static_cast<int>(ColourMode::White)] = &shade_span_point_over_white<F, A>;
        parts[static_cast<int>(ColourMode::White)] = &shade_part_point_over_white<F, A>;
    }
    if constexpr (S == Sampling::Point && B == BlendMode::AlphaOver && F == TargetFormat::X8R8G8B8)
        spans[static_cast<int>(ColourMode::Flat)] = &shade_span_point_over_flat<A>;
    if constexpr (S == Sampling::None && B == BlendMode::AlphaOver && F == TargetFormat::X8R8G8B8) {
        spans[static_cast<int>(ColourMode::Flat)] = &shade_span_flat_over<ColourMode::Flat>;
        spans[static_cast<int>(ColourMode::White)] = &shade_span_flat_over<ColourMode::White>;
    }
#endif
}

template <TargetFormat F, Sampling S, TextureAddress A>
void select_blend(BlendMode blend, SpanFunction (&spans)[3], SpanPartFunction (&parts)[3]) {
    switch (blend) {
    case BlendMode::Additive: return fill_colour_modes<F, S, A, BlendMode::Additive>(spans, parts);
    case BlendMode::Multiply: return fill_colour_modes<F, S, A, BlendMode::Multiply>(spans, parts);
    case BlendMode::AlphaOver: break;
    }
    fill_colour_modes<F, S, A, BlendMode::AlphaOver>(spans, parts);
}

template <TargetFormat F>
void select_for_target(const Texture3D* texture, TextureFilter filter, TextureAddress address, BlendMode blend,
                       SpanFunction (&spans)[3], SpanPartFunction (&parts)[3]) {
    if (texture == nullptr) return select_blend<F, Sampling::None, TextureAddress::Clamp>(blend, spans, parts);
    const bool wrap = address == TextureAddress::Wrap;
    if (filter == TextureFilter::Linear) {
        return wrap ? select_blend<F, Sampling::Linear, TextureAddress::Wrap>(blend, spans, parts)
                    : select_blend<F, Sampling::Linear, TextureAddress::Clamp>(blend, spans, parts);
    }
    return wrap ? select_blend<F, Sampling::Point, TextureAddress::Wrap>(blend, spans, parts)
                : select_blend<F, Sampling::Point, TextureAddress::Clamp>(blend, spans, parts);
}

ColourMode colour_mode_of(const Vertex3D& a, const Vertex3D& b, const Vertex3D& c) {
    if (a.diffuse != b.diffuse || a.diffuse != c.diffuse) return ColourMode::Varying;
    return a.diffuse == 0xFFFFFFFF ? ColourMode::White : ColourMode::Flat;
}

std::uint8_t* row_of(const RenderTarget& target, int y) {
    return static_cast<std::uint8_t*>(target.bits) + static_cast<std::ptrdiff_t>(y) * target.pitch_bytes;
}

}  // namespace

void select_spans(TargetFormat format, const Texture3D* texture, TextureFilter filter, TextureAddress address,
                  BlendMode blend, SpanFunction (&spans)[3], SpanPartFunction (&parts)[3]) {
    std::fill(std::begin(parts), std::end(parts), nullptr);
    if (format == TargetFormat::R5G6B5) {
        select_for_target<TargetFormat::R5G6B5>(texture, filter, address, blend, spans, parts);
    } else {
        select_for_target<TargetFormat::X8R8G8B8>(texture, filter, address, blend, spans, parts);
    }
}

namespace {

// Attribute planes a(x, y) = a0 + ddx (x - x0) + ddy (y - y0), in pixels, through three vertices
// and taken from the first. Exchanging the second and third gives bit for bit the same planes.
struct Planes {
    double x0 = 0, y0 = 0;
    Attributes a0, ddx, ddy;
};

Planes planes_of(const Point (&p)[3], const Vertex3D* const (&v)[3]) {
    Planes planes;
    planes.x0 = static_cast<double>(p[0].x) / kSubpixels, planes.y0 = static_cast<double>(p[0].y) / kSubpixels;
    const double e1x = static_cast<double>(p[1].x - p[0].x) / kSubpixels;
    const double e1y = static_cast<double>(p[1].y - p[0].y) / kSubpixels;
    const double e2x = static_cast<double>(p[2].x - p[0].x) / kSubpixels;
    const double e2y = static_cast<double>(p[2].y - p[0].y) / kSubpixels;
    const double inverse_area = 1.0 / (e1x * e2y - e2x * e1y);
    const Attributes a0 = attributes_of(*v[0]), a1 = attributes_of(*v[1]), a2 = attributes_of(*v[2]);
    planes.a0 = a0;
    for (float Attributes::*field : {&Attributes::r, &Attributes::g, &Attributes::b, &Attributes::a, &Attributes::u,
                                     &Attributes::v}) {
        const double d1 = a1.*field - a0.*field, d2 = a2.*field - a0.*field;
        planes.ddx.*field = static_cast<float>((d1 * e2y - d2 * e1y) * inverse_area);
        planes.ddy.*field = static_cast<float>((d2 * e1x - d1 * e2x) * inverse_area);
    }
    return planes;
}

// Shades the pixels left .. right of a row but those of the hidden spans, each as the whole span
// would shade it.
void shade_around(SpanPartFunction part, const Texture3D* texture, std::uint8_t* row, int left, int right,
                  const Attributes& start, const Attributes& step, std::span<const HiddenSpans::Span> hidden) {
    const int count = right - left + 1;
    int from = left;  // the first pixel not yet shaded or passed over
    for (const HiddenSpans::Span& gap : hidden) {
        if (gap.right <= from) continue;
        if (gap.left > right) break;
        if (gap.left > from) part(texture, row, left, count, start, step, from - left, gap.left - from);
        from = gap.right;
        if (from > right) return;
    }
    part(texture, row, left, count, start, step, from - left, right + 1 - from);
}

// Shades the rows of a convex polygon whose edges all face inwards (positive area, y down): each
// row's span is where every edge admits the pixel centres.
template <std::size_t N>
void shade_rows(const RasterState& state, const std::array<Edge, N>& edges, std::int64_t min_y, std::int64_t max_y,
                const Planes& planes, ColourMode colours) {
    const Rect3D& clip = state.clip;
    std::int64_t first_row = std::max<std::int64_t>(ceil_div(min_y, kSubpixels), clip.y);
    std::int64_t last_row = std::min<std::int64_t>(floor_div(max_y, kSubpixels), clip.y + clip.height - 1);
    for (const Edge& e : edges) {
        if (e.dy == 0) limit_rows(e, first_row, last_row);
    }
    if (first_row > last_row) return;

    const SpanFunction span = state.spans[static_cast<int>(colours)];
    const SpanPartFunction part = state.hidden != nullptr ? state.parts[static_cast<int>(colours)] : nullptr;
    // Where the colour does not vary its planes are level (steps of exactly 0), so every row
    // starts with the first vertex's colour: only the texture coordinates move.
    const bool colour_moves = colours == ColourMode::Varying;
    const Attributes &a0 = planes.a0, &ddx = planes.ddx, &ddy = planes.ddy;
    // A convex polygon has at most two sloped edges on either side.
    std::array<EdgeBound, N> lefts, rights;
    std::size_t left_count = 0, right_count = 0;
    for (const Edge& e : edges) {
        if (e.dy < 0) lefts[left_count++] = EdgeBound(e, first_row);
        else if (e.dy > 0) rights[right_count++] = EdgeBound(e, first_row);
    }
    for (std::int64_t py = first_row; py <= last_row; ++py) {
        std::int64_t left = clip.x, right = static_cast<std::int64_t>(clip.x) + clip.width - 1;
        for (std::size_t k = 0; k < left_count; ++k) {
            left = std::max(left, lefts[k].bound());
            lefts[k].next_row();
        }
        for (std::size_t k = 0; k < right_count; ++k) {
            right = std::min(right, rights[k].bound());
            rights[k].next_row();
        }
        if (left > right) continue;
        const float dx = static_cast<float>(static_cast<double>(left) - planes.x0);
        const float dy = static_cast<float>(static_cast<double>(py) - planes.y0);
        Attributes start = a0;
        start.u = a0.u + ddx.u * dx + ddy.u * dy;
        start.v = a0.v + ddx.v * dx + ddy.v * dy;
        if (colour_moves) start = a0 + ddx * dx + ddy * dy;
        std::uint8_t* const row = row_of(state.target, static_cast<int>(py));
        if (part != nullptr) {
            const std::span<const HiddenSpans::Span> hidden = state.hidden->row(static_cast<int>(py));
            if (!hidden.empty()) {
                shade_around(part, state.texture, row, static_cast<int>(left), static_cast<int>(right), start, ddx, hidden);
                continue;
            }
        }
        span(state.texture, row, static_cast<int>(left), static_cast<int>(right - left + 1), start, ddx);
    }
}

std::int64_t cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// How far apart two planes are at a point, in texels of the bound texture and colour levels.
bool planes_agree_at(const Planes& p, const Planes& q, Point at, const Texture3D* texture) {
    const auto value = [&](const Planes& planes, float Attributes::*field) {
        const double dx = static_cast<double>(at.x) / kSubpixels - planes.x0;
        const double dy = static_cast<double>(at.y) / kSubpixels - planes.y0;
        return planes.a0.*field + static_cast<double>(planes.ddx.*field) * dx + static_cast<double>(planes.ddy.*field) * dy;
    };
    for (float Attributes::*field : {&Attributes::r, &Attributes::g, &Attributes::b, &Attributes::a}) {
        if (std::fabs(value(p, field) - value(q, field)) > kQuadColourTolerance) return false;
    }
    if (texture == nullptr) return true;
    const double w = texture->width(), h = texture->height();
    return std::fabs(value(p, &Attributes::u) - value(q, &Attributes::u)) * w <= kQuadTexelTolerance &&
           std::fabs(value(p, &Attributes::v) - value(q, &Attributes::v)) * h <= kQuadTexelTolerance;
}

}  // namespace

void draw_triangle(const RasterState& state, const Vertex3D& va, const Vertex3D& vb, const Vertex3D& vc) {
    if (!is_usable(va) || !is_usable(vb) || !is_usable(vc)) return;
    if (state.clip.width <= 0 || state.clip.height <= 0) return;

    Point p[3] = {snap(va), snap(vb), snap(vc)};
    const Vertex3D* v[3] = {&va, &vb, &vc};
    const std::int64_t area = cross(p[0], p[1], p[2]);
    if (area == 0) return;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(v[1], v[2]);
    }
    const std::array<Edge, 3> edges = {make_edge(p[0], p[1]), make_edge(p[1], p[2]), make_edge(p[2], p[0])};
    const std::int64_t min_y = std::min({p[0].y, p[1].y, p[2].y}), max_y = std::max({p[0].y, p[1].y, p[2].y});
    shade_rows(state, edges, min_y, max_y, planes_of(p, v), colour_mode_of(va, vb, vc));
}

bool draw_quad(const RasterState& state, const Vertex3D& va, const Vertex3D& vb, const Vertex3D& vc,
               const Vertex3D& vd) {
    if (!is_usable(va) || !is_usable(vb) || !is_usable(vc) || !is_usable(vd)) return false;
    if (state.clip.width <= 0 || state.clip.height <= 0) return true;

    Point p[4] = {snap(va), snap(vb), snap(vc), snap(vd)};
    // Strictly convex: every corner turns the same way, so the outline bounds the two triangles'
    // union and no corner lies on the shared diagonal's line.
    std::int64_t turns[4];
    for (int k = 0; k < 4; ++k) turns[k] = cross(p[k], p[(k + 1) % 4], p[(k + 2) % 4]);
    const bool positive = turns[0] > 0 && turns[1] > 0 && turns[2] > 0 && turns[3] > 0;
    const bool negative = turns[0] < 0 && turns[1] < 0 && turns[2] < 0 && turns[3] < 0;
    if (!positive && !negative) return false;

    // The first triangle's planes, exactly as that triangle alone takes them; the second's must
    // agree with them over the whole quad (planes differ most at a corner of it).
    const Point first_points[3] = {p[0], p[1], p[3]};
    const Vertex3D* const first_vertices[3] = {&va, &vb, &vd};
    const Point second_points[3] = {p[3], p[1], p[2]};
    const Vertex3D* const second_vertices[3] = {&vd, &vb, &vc};
    const Planes planes = planes_of(first_points, first_vertices);
    const Planes other = planes_of(second_points, second_vertices);
    for (const Point& corner : p) {
        if (!planes_agree_at(planes, other, corner, state.texture)) return false;
    }

    if (negative) std::swap(p[1], p[3]);
    const std::array<Edge, 4> edges = {make_edge(p[0], p[1]), make_edge(p[1], p[2]), make_edge(p[2], p[3]),
                                       make_edge(p[3], p[0])};
    const std::int64_t min_y = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    const std::int64_t max_y = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    const ColourMode colours = va.diffuse == vb.diffuse && va.diffuse == vc.diffuse && va.diffuse == vd.diffuse
                                   ? colour_mode_of(va, va, va)
                                   : ColourMode::Varying;
    shade_rows(state, edges, min_y, max_y, planes, colours);
    return true;
}

void draw_line(const RasterState& state, const Vertex3D& va, const Vertex3D& vb) {
    if (!is_usable(va) || !is_usable(vb)) return;
    const Rect3D& clip = state.clip;
    if (clip.width <= 0 || clip.height <= 0) return;

    const bool along_x = std::fabs(vb.x - va.x) >= std::fabs(vb.y - va.y);
    const float from = along_x ? va.x : va.y, to = along_x ? vb.x : vb.y;
    const float minor_from = along_x ? va.y : va.x, minor_to = along_x ? vb.y : vb.x;
    const int start = static_cast<int>(std::floor(from + 0.5f)), end = static_cast<int>(std::floor(to + 0.5f));
    if (start == end) return;
    const int clip_low = along_x ? clip.x : clip.y, clip_high = (along_x ? clip.x + clip.width : clip.y + clip.height) - 1;
    const int minor_low = along_x ? clip.y : clip.x, minor_high = (along_x ? clip.y + clip.height : clip.x + clip.width) - 1;
    const int low = std::max(start < end ? start : end + 1, clip_low);
    const int high = std::min(start < end ? end - 1 : start, clip_high);

    const Attributes a = attributes_of(va), difference = attributes_of(vb) + attributes_of(va) * -1.0f;
    const Attributes no_step{};
    for (int m = low; m <= high; ++m) {
        const float t = (static_cast<float>(m) - from) / (to - from);
        const int n = static_cast<int>(std::floor(minor_from + t * (minor_to - minor_from) + 0.5f));
        if (n < minor_low || n > minor_high) continue;
        const int x = along_x ? m : n, y = along_x ? n : m;
        state.spans[static_cast<int>(ColourMode::Varying)](state.texture, row_of(state.target, y), x, 1, a + difference * t, no_step);
    }
}

}  // namespace platform::reference3d
