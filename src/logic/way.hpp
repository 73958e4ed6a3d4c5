// A path of the playfield as a polyline, with per-point layer, hittable flag and portal jumps.
// Everything that rolls (chain balls, creature regions, the level-complete explosions) moves through
// these operations; a way is pure geometry and knows no balls and no game. All arithmetic is float.
#pragma once

#include <memory>
#include <vector>

#include "base/objects/object.hpp"
#include "logic/point.hpp"

namespace tolva::orx::logic {

struct WayPoint {
    float x = 0.0f;
    float y = 0.0f;
    int layer = 0;
    bool hittable = false;
    int portal = -1;  // 0 or more: the segment from this point to the next is a jump of length 0

    Point point() const { return Point(x, y); }
};

// A place on a way. For n points, segment 0 .. n-2 is on the polyline; -1 is on the backward
// extension of the first segment and n-1 on the forward extension of the last one.
struct WayPos {
    int segment = -1;
    Point point{0.0f, 0.0f};
};

// The form in which ways are read from way files. A mark whose segment is not in 0 .. n-1 is absent.
struct WayDesc {
    std::vector<WayPoint> points;
    WayPos entry_mark;
    WayPos end_mark;
    WayPos third_mark;

    void scale(float sx, float sy);
    void translate(float dx, float dy);
};

class Way : public tolva::io::Object {
public:
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    Way();  // the empty way a stream factory fills through load
    explicit Way(WayDesc desc);
    virtual ~Way() = default;

    static std::shared_ptr<Way> straight(Point from, Point to);

    void set_open_ended() { open_ended_ = true; }
    bool is_open_ended() const { return open_ended_; }

    const WayDesc& desc() const { return desc_; }
    int point_count() const { return static_cast<int>(desc_.points.size()); }
    const std::vector<WayPoint>& points() const { return desc_.points; }
    const std::vector<float>& lengths() const { return lengths_; }
    const std::vector<int>& portal_counts() const { return portal_counts_; }
    float entry_distance() const { return entry_distance_; }
    float end_distance() const { return end_distance_; }
    const WayPos& first_hittable() const { return first_hittable_; }
    const WayPos& entry_mark() const { return desc_.entry_mark; }
    const WayPos& end_mark() const { return desc_.end_mark; }
    const WayPos& third_mark() const { return desc_.third_mark; }

    float distance(const WayPos& pos) const;
    float distance_between(const WayPos& a, const WayPos& b) const { return distance(b) - distance(a); }
    float distance_past_entry(const WayPos& pos) const;
    float distance_to_end_mark(const WayPos& pos) const;
    float distance_to_last_point(const WayPos& pos) const;
    float distance_from_first_point(const WayPos& pos) const;
    WayPos first_pos() const;
    WayPos last_pos() const;

    Point direction(int segment) const;
    float angle(int segment) const;
    int layer(int segment) const;
    bool is_hittable(int segment) const;
    bool portal_between(int a, int b) const;
    bool is_ahead(const WayPos& a, const WayPos& b) const;
    float point_distance(Point p, int index) const;
    // How far a place lies from the stretch its segment (-1 .. n-1) names: the segment itself, or
    // an end segment together with its extension for -1 and n-1.
    float offset_from_segment(const WayPos& pos) const;
    float segment_length(int a, int b) const;

    // Walks a signed path distance (positive toward the last point). True when all of it was
    // covered; false when a closed way's end stopped the walk, `distance` then holding what was.
    bool move(WayPos& pos, float& distance, int& portal) const;
    // Moves to the first place whose straight-line distance from `centre` is |radius|, forward for a
    // positive radius and backward for a negative one. False when a closed way's end came first.
    bool move_by_chord(Point centre, float radius, WayPos& pos, float& travelled, int& portal) const;
    // The first crossing of a ray with the polyline; `hit` is left alone on a miss.
    bool ray_hit(Point origin, Point direction, WayPos& hit) const;

    // Replaces the whole state; used by the stream reader with tables it has computed again from
    // the points, never with the stored ones.
    void assign_loaded(WayDesc desc, std::vector<float> lengths, float entry_distance, float end_distance,
                       WayPos first_hittable, bool open_ended, std::vector<int> portal_counts);

private:
    bool extension_move(WayPos& pos, float e, float& covered) const;
    bool extension_search(WayPos& pos, Point centre, float radius, float& moved) const;
    bool has_portal(int index) const { return desc_.points[static_cast<std::size_t>(index)].portal >= 0; }
    Point at(int index) const { return desc_.points[static_cast<std::size_t>(index)].point(); }
    int clamp_segment(int segment) const;

    bool open_ended_ = false;
    WayDesc desc_;
    std::vector<float> lengths_;
    std::vector<int> portal_counts_;
    float entry_distance_;
    float end_distance_;
    WayPos first_hittable_;
};

}  // namespace tolva::orx::logic
