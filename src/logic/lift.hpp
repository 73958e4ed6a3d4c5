// The lift system: a lift that carries a column of fresh balls up the supply way to the store and
// a door under the top point that closes while the lift works.
#pragma once

#include <memory>
#include <vector>

#include "logic/obj.hpp"

namespace tolva::orx::logic {

class Ball;
class Door;
class Game;
class Sequence;

// The state runs from idle to rising in load_chain(), to sinking when the column is used up, and
// back to idle once the lift is down at the desktop level.
class Lift : public Obj {
public:
    // These numbers are written to saved games, and load() accepts the range from kIdle to
    // kSinking, so they must keep their values and stay without gaps.
    static constexpr int kIdle = 0;
    static constexpr int kRising = 1;
    static constexpr int kSinking = 2;

    Lift() : Obj(Point(0, 0), 0) {}
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    void set_door(const std::shared_ptr<Door>& door);
    void reset();
    bool is_clear() const;
    void load_chain(const std::vector<int>& colors);
    void tick(float dt);

    int state() const { return state_; }
    Point top() const { return top_; }
    Point bottom() const { return bottom_; }
    void set_points(Point top, Point bottom) {
        top_ = top;
        bottom_ = bottom;
    }
    // Null when no column is loaded or the chain has been destroyed; callers must test it.
    std::shared_ptr<Sequence> chain() const { return chain_.lock(); }
    const std::weak_ptr<Door>& door() const { return door_; }
    // Sets the fields as given, without checks or changes to the position.
    void assign_loaded(int state, Point top, Point bottom, std::weak_ptr<Sequence> chain, std::weak_ptr<Door> door) {
        state_ = state;
        top_ = top;
        bottom_ = bottom;
        chain_ = std::move(chain);
        door_ = std::move(door);
    }

private:
    void finish_rise();

    int state_ = kIdle;
    Point top_;
    Point bottom_;
    // Weak, so an emptied or cleared chain is not kept alive by the lift.
    std::weak_ptr<Sequence> chain_;
    std::weak_ptr<Door> door_;
};

// Closes only on request through close(), but opens by itself in tick() when the lift is clear.
class Door : public Obj {
public:
    // Stored in saved games like the lift's states, with kClosed and kOpening as the limits that
    // load() checks.
    static constexpr int kClosed = 0;
    static constexpr int kOpen = 1;
    static constexpr int kClosing = 2;
    static constexpr int kOpening = 3;

    Door() : Obj(Point(0, 0), 0) {}
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    void start(const std::shared_ptr<Lift>& lift);
    void reset();
    // Openness is left alone, so a door that is half open closes from there.
    void close() { state_ = kClosing; }
    bool is_open() const { return state_ == kOpen; }
    bool is_closed() const { return state_ == kClosed; }
    void tick(float dt);

    int state() const { return state_; }
    float openness() const { return openness_; }
    const std::weak_ptr<Lift>& lift() const { return lift_; }
    void assign_loaded(float openness, int state, std::weak_ptr<Lift> lift) {
        openness_ = openness;
        state_ = state;
        lift_ = std::move(lift);
    }

private:
    int state_ = kOpen;
    // From 0 for shut to 1 for fully open; start() and reset() set it to 1.
    float openness_ = 0.0f;
    std::weak_ptr<Lift> lift_;
};

// Owns the lift and the door and registers both with the game. Call place() and start() before
// load(), then update() every step.
class LiftSystem {
public:
    explicit LiftSystem(Game* game);
    ~LiftSystem();
    LiftSystem(const LiftSystem&) = delete;
    LiftSystem& operator=(const LiftSystem&) = delete;

    void place(Point top);
    void start();
    void reset();
    void update(float dt);
    void load(const std::vector<int>& colors);
    bool is_busy() const;
    int ball_count() const;
    Ball* top_ball() const;

    const std::shared_ptr<Lift>& lift() const { return lift_; }
    const std::shared_ptr<Door>& door() const { return door_; }
    void replace(std::shared_ptr<Lift> lift, std::shared_ptr<Door> door);

private:
    // Not owned; it must outlive this object, whose destructor still calls it.
    Game* game_;
    // Never null after construction as long as replace() is given real objects, which the other
    // methods count on.
    std::shared_ptr<Lift> lift_ = std::make_shared<Lift>();
    std::shared_ptr<Door> door_ = std::make_shared<Door>();
};

}  // namespace tolva::orx::logic
