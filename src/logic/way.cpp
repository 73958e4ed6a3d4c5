// Way geometry: path distances from precomputed lengths, signed walks, chord steps (how the balls
// of a chain keep one diameter apart), ray crossings. Ways allocate nothing after construction.
#include "logic/way.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace tolva::orx::logic {

namespace {

// Measures and walks along a polyline of way points. A place is a segment index plus a point: 0 to
// n-2 name real segments, while -1 and n-1 name the straight extensions before the first point and
// after the last. Construction or loading fills the running lengths and portal counts, and the
// distance queries read them afterwards. Two walkers change a place, one by path length and one
// until a straight-line distance from a centre is reached; both cross a portal segment at no cost
// and run onto the extensions when the way is open-ended. Infinity stands for a mark that is not
// set.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Index n-1 is accepted, so a mark may lie beyond the last point; -1 means no mark.
bool mark_present(const WayPos& mark, int n) { return mark.segment >= 0 && mark.segment < n; }

}  // namespace

// Scale or translate before building the Way, since its lengths are computed once from the points
// and not refreshed.
void WayDesc::scale(float sx, float sy) {
    for (WayPoint& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    // The marks keep their segment index, so they must move with the points to stay on that
    // segment.
    for (WayPos* mark : {&entry_mark, &end_mark, &third_mark}) {
        mark->point.x *= sx;
        mark->point.y *= sy;
    }
}

void WayDesc::translate(float dx, float dy) {
    for (WayPoint& p : points) {
        p.x += dx;
        p.y += dy;
    }
    for (WayPos* mark : {&entry_mark, &end_mark, &third_mark}) {
        mark->point.x += dx;
        mark->point.y += dy;
    }
}

// Has no points yet; assign_loaded must fill it before any geometry is asked for.
Way::Way() : entry_distance_(-kInfinity), end_distance_(kInfinity) {}

Way::Way(WayDesc desc) : desc_(std::move(desc)), entry_distance_(-kInfinity), end_distance_(kInfinity) {
    const int n = point_count();
    lengths_.reserve(static_cast<std::size_t>(n));
    portal_counts_.reserve(static_cast<std::size_t>(n));
    bool hittable_found = false;
    int portals = 0;
    for (int i = 0; i < n; ++i) {
        const WayPoint& p = desc_.points[static_cast<std::size_t>(i)];
        if (!hittable_found && p.hittable) {
            hittable_found = true;
            first_hittable_ = WayPos{i, p.point()};
        }
        if (i == 0) {
            lengths_.push_back(0.0f);
        } else {
            // Segment i runs from point i to i+1 and its portal is stored on point i. Points
            // (0,0), (3,4), (100,100), (100,110) with a portal on the second give lengths 0, 5, 5,
            // 15 and portal counts 0, 1, 1, 1.
            const float step = has_portal(i - 1) ? 0.0f : logic::distance(at(i - 1), p.point());
            lengths_.push_back(lengths_.back() + step);
        }
        if (p.portal >= 0) ++portals;
        portal_counts_.push_back(portals);
    }
    // Marks are measured after the loop because distance() reads the finished lengths, and a
    // segment needs two points.
    if (n >= 2) {
        if (mark_present(desc_.entry_mark, n)) entry_distance_ = distance(desc_.entry_mark);
        if (mark_present(desc_.end_mark, n)) end_distance_ = distance(desc_.end_mark);
    }
}

std::shared_ptr<Way> Way::straight(Point from, Point to) {
    WayDesc desc;
    desc.points.push_back(WayPoint{from.x, from.y, 0, false, -1});
    desc.points.push_back(WayPoint{to.x, to.y, 0, false, -1});
    return std::make_shared<Way>(std::move(desc));
}

// Takes the derived values as given, without recomputing them: lengths and portal_counts need one
// entry per point, and an absent mark must come as the matching infinity.
void Way::assign_loaded(WayDesc desc, std::vector<float> lengths, float entry_distance, float end_distance,
                        WayPos first_hittable, bool open_ended, std::vector<int> portal_counts) {
    desc_ = std::move(desc);
    lengths_ = std::move(lengths);
    entry_distance_ = entry_distance;
    end_distance_ = end_distance;
    first_hittable_ = first_hittable;
    open_ended_ = open_ended;
    portal_counts_ = std::move(portal_counts);
}

float Way::distance(const WayPos& pos) const {
    // Before the first point the result is a signed projection: ten units ahead of the start
    // measures -10. The other branches add an unsigned distance, so the point must lie on its
    // segment.
    if (pos.segment == -1) return lengths_[0] + dot(pos.point - at(0), direction(0));
    // A portal segment has length 0: a chord step can leave a position on the jump's far point while
    // still naming the jump's segment, and that place must measure like the far side, not the gap.
    if (pos.segment < point_count() - 1 && has_portal(pos.segment)) return lengths_[static_cast<std::size_t>(pos.segment)];
    return lengths_[static_cast<std::size_t>(pos.segment)] + logic::distance(at(pos.segment), pos.point);
}

float Way::distance_past_entry(const WayPos& pos) const {
    // Without an entry mark every place counts as past it.
    if (entry_distance_ == -kInfinity) return kInfinity;
    return distance(pos) - entry_distance_;
}

float Way::distance_to_end_mark(const WayPos& pos) const {
    // Without an end mark the end is infinitely far, so a test such as "closer than x" fails.
    if (end_distance_ == kInfinity) return kInfinity;
    return end_distance_ - distance(pos);
}

float Way::distance_to_last_point(const WayPos& pos) const {
    if (open_ended_) return kInfinity;
    return distance(last_pos()) - distance(pos);
}

float Way::distance_from_first_point(const WayPos& pos) const {
    if (open_ended_) return kInfinity;
    return distance(pos) - distance(first_pos());
}

WayPos Way::first_pos() const { return WayPos{0, at(0)}; }

WayPos Way::last_pos() const {
    const int n = point_count();
    // Names the last real segment rather than n-1, which would mean the extension.
    return WayPos{n - 2, at(n - 1)};
}

Point Way::direction(int segment) const {
    const int n = point_count();
    // k is the segment's far point; both extensions borrow the direction of the segment they
    // continue. The two points must differ, as their distance is the divisor.
    const int k = segment == -1 ? 1 : (segment == n - 1 ? n - 1 : segment + 1);
    const Point v = at(k) - at(k - 1);
    return v / v.length();
}

float Way::angle(int segment) const {
    const Point d = direction(segment);
    // With x passed first, the angle is 0 along +y and grows towards +x, where it is a quarter
    // turn.
    return std::atan2(d.x, d.y);
}

int Way::layer(int segment) const {
    if (segment <= -1 || segment >= point_count() - 1) return -1;
    return desc_.points[static_cast<std::size_t>(segment)].layer;
}

bool Way::is_hittable(int segment) const {
    if (segment <= -1 || segment >= point_count() - 1) return false;
    return desc_.points[static_cast<std::size_t>(segment)].hittable;
}

// For a < b this tells whether any segment from a+1 to b is a portal. A portal on a itself does
// not count, in line with distance(), which measures that segment as the far side.
bool Way::portal_between(int a, int b) const {
    const int last = point_count() - 1;
    a = std::clamp(a, 0, last);
    b = std::clamp(b, 0, last);
    return portal_counts_[static_cast<std::size_t>(a)] != portal_counts_[static_cast<std::size_t>(b)];
}

bool Way::is_ahead(const WayPos& a, const WayPos& b) const {
    if (b.segment < a.segment) return true;
    if (a.segment < b.segment) return false;
    // Within one segment the projections decide; equal places are not ahead of each other. The max
    // gives the leading extension the first point as its origin.
    const Point d = direction(a.segment);
    const Point origin = at(std::max(a.segment, 0));
    return dot(a.point - origin, d) > dot(b.point - origin, d);
}

float Way::point_distance(Point p, int index) const { return logic::distance(p, at(index)); }

float Way::offset_from_segment(const WayPos& pos) const {
    const int n = point_count();
    const int k = std::clamp(pos.segment, 0, n - 2);
    const Point a = at(k);
    const Point ab = at(k + 1) - a;
    const float len2 = length_squared(ab);
    float u = len2 > 0.0f ? dot(pos.point - a, ab) / len2 : 0.0f;
    // A jump's segment is measured as the straight line between its ends: a chord step may leave a
    // place on the far end while it still names the jump.
    u = std::clamp(u, pos.segment == -1 ? -kInfinity : 0.0f, pos.segment == n - 1 ? kInfinity : 1.0f);
    return logic::distance(pos.point, a + ab * u);
}

float Way::segment_length(int a, int b) const {
    // The arguments must be neighbouring points; the lower index names the segment in either
    // direction.
    if (has_portal(std::min(a, b))) return 0.0f;
    return logic::distance(at(a), at(b));
}

int Way::clamp_segment(int segment) const {
    const int n = point_count();
    if (segment < 0) return 0;
    if (segment >= n - 1) return n - 2;
    return segment;
}

// Moves along the extension of an end segment. Returns true when all of `e` fits there; otherwise
// `covered` is the signed part walked and the position is the end point reached.
bool Way::extension_move(WayPos& pos, float e, float& covered) const {
    const int n = point_count();
    const bool before_first = pos.segment == -1;
    const Point dir = direction(before_first ? 0 : n - 2);
    // Walking away from the way there is no limit; only a move towards it can run out, at the end
    // point.
    float free_length = kInfinity;
    if (before_first && e > 0.0f) free_length = logic::distance(pos.point, at(0));
    if (!before_first && e <= 0.0f) free_length = logic::distance(pos.point, at(n - 1));
    if (free_length >= std::fabs(e)) {
        pos.point += dir * e;
        covered = e;
        return true;
    }
    covered = std::copysign(free_length, e);
    pos = before_first ? WayPos{0, at(0)} : WayPos{n - 2, at(n - 1)};
    return false;
}

// The sign of distance gives the direction. False means a closed way ended first, and distance
// then holds the signed part walked along the points. The portal is the last one crossed, or -1.
bool Way::move(WayPos& pos, float& distance, int& portal) const {
    const int n = point_count();
    portal = -1;
    if (pos.segment == -1 || pos.segment == n - 1) {
        float covered = 0.0f;
        if (extension_move(pos, distance, covered)) return true;
        distance -= covered;
    }
    const int step = distance > 0.0f ? 1 : -1;
    float remaining = std::fabs(distance);
    float covered = 0.0f;
    // t is the next point in the direction of travel and b the one behind it, so min(b, t) is the
    // current segment.
    int t = distance > 0.0f ? pos.segment + 1 : pos.segment;
    int b = distance > 0.0f ? pos.segment : pos.segment + 1;
    bool exhausted = t < 0 || t > n - 1;
    if (!exhausted) {
        float l = logic::distance(pos.point, at(t));
        // Equality counts as reaching the point, so a walk ending exactly at a portal still passes
        // through its zero length. It also leaves l above remaining, and so nonzero, for the
        // division below.
        while (l <= remaining) {
            remaining -= l;
            covered += l * static_cast<float>(step);
            pos.point = at(t);
            if (has_portal(std::min(b, t))) portal = desc_.points[static_cast<std::size_t>(std::min(b, t))].portal;
            b = t;
            t += step;
            if (t < 0 || t > n - 1) {
                exhausted = true;
                break;
            }
            l = segment_length(b, t);
        }
        if (!exhausted) {
            // With points at x = 0, 10, 30, moving 10 from x = 4 uses 6 to reach 10 and then 4 of
            // the next 20, ending at 14 on segment 1.
            pos.point += (at(t) - pos.point) * (remaining / l);
            pos.segment = clamp_segment(std::min(b, t));
            return true;
        }
    }
    if (open_ended_) {
        // Leaving the front has already made t equal -1, the leading extension; only the far side
        // needs correcting. The move points outward, so it cannot run short.
        if (t == n) t = n - 1;
        pos.segment = t;
        float unused = 0.0f;
        extension_move(pos, remaining * static_cast<float>(step), unused);
        return true;
    }
    distance = covered;
    pos.segment = clamp_segment(std::min(b, t));
    return false;
}

// Searches the extension beyond an end point for the place at |radius| from `centre`. On failure the
// position becomes the end point; `moved` is the straight-line distance moved either way.
bool Way::extension_search(WayPos& pos, Point centre, float radius, float& moved) const {
    const int n = point_count();
    const bool before_first = pos.segment == -1;
    const Point end = before_first ? at(0) : at(n - 1);
    const Point outward = before_first ? (at(0) - at(1)).normalized() : (at(n - 1) - at(n - 2)).normalized();
    const float f = before_first ? -1.0f : 1.0f;
    // The foot of the perpendicular from the centre splits the chord into a right triangle: radius
    // 5 and height 3 put the place 4 along the line. f is needed because outward runs against the
    // way before the first point.
    const Point foot = end + outward * dot(centre - end, outward);
    const float h = logic::distance(centre, foot);
    if (std::fabs(radius) >= h) {
        const float along = std::sqrt(radius * radius - h * h) * f * (radius > 0.0f ? 1.0f : -1.0f);
        const Point candidate = foot + outward * along;
        // A candidate on the inner side of the end point lies where the way itself runs, so it is
        // rejected.
        if (dot(candidate - end, outward) >= 0.0f) {
            moved = logic::distance(candidate, pos.point);
            pos.point = candidate;
            return true;
        }
    }
    moved = logic::distance(end, pos.point);
    pos = before_first ? WayPos{0, at(0)} : WayPos{n - 2, at(n - 1)};
    return false;
}

// Slides pos, in the direction given by the sign of radius, until it is |radius| from centre in a
// straight line; a place already that far stays put. False means a closed way ended first. The
// distance travelled is unsigned.
bool Way::move_by_chord(Point centre, float radius, WayPos& pos, float& travelled, int& portal) const {
    const int n = point_count();
    travelled = 0.0f;
    portal = -1;
    const float r2 = radius * radius;
    if (length_squared(centre - pos.point) >= r2) return true;
    if (pos.segment == -1 || pos.segment == n - 1) {
        float moved = 0.0f;
        if (extension_search(pos, centre, radius, moved)) {
            travelled = moved;
            return true;
        }
        travelled = moved;
    }
    const int step = radius > 0.0f ? 1 : -1;
    int t = radius > 0.0f ? pos.segment + 1 : pos.segment;
    int b = radius > 0.0f ? pos.segment : pos.segment + 1;
    bool exhausted = t < 0 || t > n - 1;
    if (!exhausted) {
        float l = logic::distance(pos.point, at(t));
        Point last = pos.point;
        // Points still inside the circle are passed over; the first one on or outside it closes
        // the segment that holds the crossing.
        while (length_squared(centre - at(t)) < r2) {
            travelled += l;
            last = at(t);
            if (has_portal(std::min(b, t))) portal = desc_.points[static_cast<std::size_t>(std::min(b, t))].portal;
            b = t;
            t += step;
            if (t < 0 || t > n - 1) {
                pos.point = at(b);
                exhausted = true;
                break;
            }
            l = segment_length(b, t);
        }
        if (!exhausted) {
            const int k = std::min(b, t);
            if (!has_portal(k)) {
                const Point pb = at(b);
                const Point seg = at(t) - pb;
                const float a = length_squared(seg);
                const float bq = 2.0f * dot(pb - centre, seg);
                const float e = length_squared(pb - centre) - r2;
                // Rounding can push the discriminant of a tangent crossing a hair below zero, and a
                // repeated point gives a zero-length segment; neither may yield a NaN position.
                const float disc = std::max(bq * bq - 4.0f * a * e, 0.0f);
                // The larger root is where the line leaves the circle. Centre (0,0), radius 5, pb
                // (3,0) and target (13,0) give a = 100, bq = 60, e = -16, so u = (100 - 60) / 200
                // = 0.2 and the place is (5,0).
                const float u = a > 0.0f ? (std::sqrt(disc) - bq) / (2.0f * a) : 1.0f;
                pos.point = pb + seg * u;
                travelled += logic::distance(pos.point, last);
            } else {
                // A portal has no places between its ends, so pos goes to the far one, possibly
                // beyond the radius, and nothing is added to travelled.
                pos.point = at(t);
                portal = desc_.points[static_cast<std::size_t>(k)].portal;
            }
            pos.segment = clamp_segment(k);
            return true;
        }
    }
    if (open_ended_) {
        if (t == n) t = n - 1;
        pos.segment = t;
        float moved = 0.0f;
        // The search starts from the end point, which is inside the circle, and heads outward, so
        // a crossing exists.
        extension_search(pos, centre, radius, moved);
        travelled += moved;
        return true;
    }
    pos.segment = clamp_segment(std::min(b, t));
    return false;
}

// Finds the nearest crossing ahead of origin on the real segments, not the extensions; hit is
// untouched when there is none. dir should be a unit vector, because the collinear case compares a
// projection on it with t.
bool Way::ray_hit(Point origin, Point dir, WayPos& hit) const {
    const int n = point_count();
    float best = kInfinity;
    bool found = false;
    for (int i = 0; i + 1 < n; ++i) {
        const Point p = at(i);
        const Point q = at(i + 1);
        const Point s = q - p;
        const float w = s.y * dir.x - s.x * dir.y;
        const float y = (origin.y - p.y) * s.x - s.y * (origin.x - p.x);
        if (std::fabs(w) > 0.00001f) {
            // From (0,0) along (1,0), a segment from (5,-5) to (5,5) gives w = 10, y = 50 and t =
            // 5.
            const float t = y / w;
            if (t >= 0.0f && t < best) {
                const Point x = origin + dir * t;
                // Both ends are included, and on an exact tie the earlier segment is kept because
                // t must be smaller than best.
                if (dot(x - p, s) >= 0.0f && dot(x - q, p - q) >= 0.0f) {
                    best = t;
                    hit = WayPos{i, x};
                    found = true;
                }
            }
        } else if (std::fabs(y) < 0.00001f) {
            // The ray runs along this segment. If it starts on it the distance is zero, so no
            // later segment can be nearer; otherwise the closer end ahead is the candidate.
            if (dot(origin - p, s) >= 0.0f && dot(origin - q, p - q) >= 0.0f) {
                hit = WayPos{i, origin};
                return true;
            }
            for (const Point end : {p, q}) {
                const float t = dot(end - origin, dir);
                if (t >= 0.0f && t < best) {
                    best = t;
                    hit = WayPos{i, end};
                    found = true;
                }
            }
        }
    }
    return found;
}

}  // namespace tolva::orx::logic
