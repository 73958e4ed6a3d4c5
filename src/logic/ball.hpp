// Balls: colour and kind, the chain and way segment they stand on, heading and rolling phase kept in
// step with the way as the chain moves them; the special balls (bomb, lightning, aiming hit) and the
// placeholder that reserves a chain place for a shot ball.
#pragma once

#include <memory>

#include "logic/obj.hpp"
#include "logic/way.hpp"

namespace tolva::orx::logic {

class BallFree;
class Sequence;

struct BallKind {
    int type = 0;   // 0 plain or placeholder, 1 bomb, 2 lightning, 3 aiming hit
    int color = 0;  // 0 none, 1.. the sub-level's colours, 9 wild
    bool operator==(const BallKind&) const = default;
};

namespace ball_type {
inline constexpr int plain = 0;
inline constexpr int bomb = 1;
inline constexpr int lightning = 2;
inline constexpr int aiming_hit = 3;
}  // namespace ball_type

inline constexpr int kNoColor = 0;
inline constexpr int kWildColor = 9;

class Ball : public Obj {
public:
    Ball();  // for loading
    Ball(Point position, int layer, const BallKind& kind);
    Ball(Point position, int layer, Sequence* sequence, const BallKind& kind);

    std::shared_ptr<Obj> clone() const override;
    void update(float dt) override;
    virtual void on_teleport() {}
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    static float radius();
    static bool colors_match(int a, int b);
    static float overlap(const Ball& a, const Ball& b);
    static float hit_overlap(const Ball& a, const Ball& b);

    Sequence* sequence() const { return sequence_; }
    void set_sequence(Sequence* sequence) { sequence_ = sequence; }
    void detach_from_chain() { sequence_ = nullptr; }
    int segment() const { return segment_; }
    void set_segment(int segment) { segment_ = segment; }
    WayPos way_position() const { return WayPos{segment_, position()}; }
    const BallKind& kind() const { return kind_; }
    void set_kind(const BallKind& kind) { kind_ = kind; }
    int color() const { return kind_.color; }
    int type() const { return kind_.type; }
    bool is_placeholder() const { return kind_.type == ball_type::plain && kind_.color == kNoColor; }
    float orientation() const { return orientation_; }
    void set_orientation(float o) { orientation_ = o; }
    bool is_turning() const { return turning_; }
    void set_turning(bool turning) { turning_ = turning; }

    void turn_by(float radians) { set_direction(direction() + radians); }
    // The last step of every move: teleport report, heading, way position and rolling phase.
    void set_way_position(const WayPos& pos, float distance, int portal);
    bool move_along(float distance);
    bool place_beside(const Ball& other, int side);
    bool place_at(const Ball& other, float distance);
    // Turns the heading toward the chain way's direction by at most max_step; true when reached.
    bool turn_to_way(float max_step);

    // On a placeholder: `ball` takes its chain, segment and position and its place in the chain.
    void give_place_to(const std::shared_ptr<Ball>& ball);

protected:
    const Way& chain_way() const;

private:
    Sequence* sequence_ = nullptr;
    int segment_ = 0;
    BallKind kind_;
    float orientation_ = 1.0f;
    bool turning_ = false;
};

class BallBonus : public Ball {
public:
    using Ball::Ball;
    // Makes the ball stronger; false when it already is.
    virtual bool intensify() = 0;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    bool is_intensive() const { return intensive_; }
    void set_intensive(bool intensive) { intensive_ = intensive; }

private:
    bool intensive_ = false;
};

class BallBomb : public BallBonus {
public:
    BallBomb();  // for loading
    explicit BallBomb(int layer);
    bool intensify() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    float blast_radius() const { return radius_; }
    void set_blast_radius(float r) { radius_ = r; }

private:
    float radius_ = 0.0f;
};

class BallLightning : public BallBonus {
public:
    BallLightning();  // for loading
    explicit BallLightning(int layer);
    bool intensify() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    float width() const { return width_; }
    void set_width(float w) { width_ = w; }

private:
    float width_ = 0.0f;
};

class BallAimingHit : public BallBonus {
public:
    BallAimingHit();  // for loading
    explicit BallAimingHit(int layer);
    bool intensify() override { return !is_intensive(); }
    float aim_radius() const;
};

class BallEmpty : public Ball {
public:
    BallEmpty();  // for loading
    BallEmpty(Point position, std::weak_ptr<BallFree> ball_free);
    BallEmpty(const BallEmpty&) = default;
    ~BallEmpty() override;
    void on_teleport() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    const std::weak_ptr<BallFree>& ball_free() const { return ball_free_; }
    void set_ball_free(std::weak_ptr<BallFree> b) { ball_free_ = std::move(b); }

private:
    std::weak_ptr<BallFree> ball_free_;
};

// Intensifies a special ball and tells the view; returns what the ball's intensify answered.
bool intensify_ball(BallBonus& ball);

}  // namespace tolva::orx::logic
