// Ball searches over an area (circle, rectangle, colour in a rectangle) that special shots and
// bonuses destroy through the game's scoring, and the colour helpers that deal new ball colours.
#pragma once

#include <set>
#include <vector>

#include "logic/point.hpp"

namespace tolva::orx::logic {

class Ball;
class BallFree;
class Game;
class Sequence;

struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool contains(Point p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
};

struct BallRun {
    Ball* first = nullptr;
    int count = 0;
};

class FindBalls {
public:
    explicit FindBalls(Game& game) : game_(&game) {}
    virtual ~FindBalls() = default;
    virtual bool matches(const Ball& ball) const = 0;

    // Collects the matching runs of the chains, then the matching flying balls; searched once.
    void find();
    bool any_on_feeder_way() const;
    void destroy_found();

    const std::vector<BallRun>& runs() const { return runs_; }
    const std::vector<BallFree*>& balls_free() const { return balls_free_; }

protected:
    // Balls of chains on the supply way are still rising to the store and are never hit.
    bool on_entry_way(const Ball& ball) const;
    Game* game_;

private:
    std::vector<BallRun> runs_;
    std::vector<BallFree*> balls_free_;
};

class FindBallsInCircle_WithOutEntryWay : public FindBalls {
public:
    FindBallsInCircle_WithOutEntryWay(Game& game, Point centre, float radius)
        : FindBalls(game), centre_(centre), radius_squared_(radius * radius) {}
    bool matches(const Ball& ball) const override;

private:
    Point centre_;
    float radius_squared_;
};

class FindBallsInRect_WithOutEntryWay : public FindBalls {
public:
    FindBallsInRect_WithOutEntryWay(Game& game, Rect rect) : FindBalls(game), rect_(rect) {}
    bool matches(const Ball& ball) const override;

private:
    Rect rect_;
};

class FindBallsWithColorInRect_WithOutEntryWay : public FindBalls {
public:
    FindBallsWithColorInRect_WithOutEntryWay(Game& game, Rect rect, int color) : FindBalls(game), rect_(rect), color_(color) {}
    bool matches(const Ball& ball) const override;

private:
    Rect rect_;
    int color_;
};

// The distinct colours 1 to 8 found among balls, ascending.
class BallColorSet {
public:
    explicit BallColorSet(const Sequence& sequence);
    BallColorSet(const Game& game, Rect rect);
    const std::vector<int>& colors() const { return colors_; }

private:
    void add(int color);
    std::vector<int> colors_;
    std::set<int> seen_;
};

// A colour of the set, or of the sub-level when the set is empty.
int random_color(Game& game, const BallColorSet& set);
// A uniform draw from the sub-level's colours.
int random_level_color(Game& game);

// Deals each colour of its set once, in random order, before any comes again.
class RandColorForInit {
public:
    explicit RandColorForInit(const BallColorSet& set) : all_(set.colors()), pool_(set.colors()) {}
    int next_color(Game& game);
    bool empty() const { return all_.empty(); }

private:
    std::vector<int> all_;
    std::vector<int> pool_;
};

}  // namespace tolva::orx::logic
