// One end of a creature: the head rides a fixed gap ahead of its chain's leading ball, the tail
// behind its rearmost ball. When that end ball changes, the region lets go and moves on its own
// until it is close enough to the chain's new end ball to take hold again.
#pragma once

#include <memory>

#include "logic/ball.hpp"
#include "logic/game_settings.hpp"
#include "logic/obj.hpp"

namespace tolva::orx::logic {

class Sequence;

class ZarvokRegion : public Obj {
public:
    static constexpr int kHead = 0;
    static constexpr int kTail = 1;

    ZarvokRegion();  // for loading
    ZarvokRegion(int kind, Sequence* chain);

    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    void update(float dt) override;
    void on_attach() override;
    void on_detach() override;

    void attach(Sequence* chain);
    bool is_attached() const;
    void follow();
    void place(int segment, Point point, float distance);
    void roll(float dt);

    int kind() const { return kind_; }
    Sequence* chain() const { return chain_; }
    void set_chain(Sequence* chain) { chain_ = chain; }
    int segment() const { return segment_; }
    const std::weak_ptr<Ball>& ball() const { return ball_; }
    const Motion& motion() const { return motion_; }
    Motion& motion() { return motion_; }

    void assign_loaded(int kind, int segment, std::weak_ptr<Ball> ball, const Motion& motion) {
        kind_ = kind;
        segment_ = segment;
        ball_ = std::move(ball);
        motion_ = motion;
    }

private:
    Ball* end_ball() const;
    float gap() const;

    int kind_ = kHead;
    Sequence* chain_ = nullptr;
    int segment_ = -1;
    std::weak_ptr<Ball> ball_;
    Motion motion_;
};

}  // namespace tolva::orx::logic
