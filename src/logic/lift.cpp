// Lift and door steps: the column rises at the lift speed and hands each ball that reaches the top
// to the store; the door closes for the lift and opens once it is out of the way.
#include "logic/lift.hpp"

#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"

namespace tolva::orx::logic {

// Also returns the lift to idle, whatever it was doing.
void Lift::set_door(const std::shared_ptr<Door>& door) {
    door_ = door;
    state_ = kIdle;
}

void Lift::reset() {
    state_ = kIdle;
    chain_.reset();
}

// Since y grows downwards, a sinking lift is clear once it has reached bottom_, the door's lower
// edge. Door::tick() relies on this to open while the lift is still on its way down.
bool Lift::is_clear() const { return state_ == kIdle || (state_ == kSinking && position().y >= bottom_.y); }

// Without a game or colours nothing changes. top_ and bottom_ must have been set by then.
void Lift::load_chain(const std::vector<int>& colors) {
    if (!game() || colors.empty()) return;
    Game& g = *game();
    const float r = Ball::radius();
    const float desk = g.level_settings().desktop_ly;
    const int n = static_cast<int>(colors.size());
    state_ = kRising;
    // The lift starts one ball diameter per ball below desktop_ly: with radius 16, desktop_ly 600
    // and five balls, at y = 760.
    set_position(Point(bottom_.x, desk + 2.0f * r * static_cast<float>(n)));
    auto chain = std::make_shared<Sequence>(&g, g.supply_way().get(), Motion(0, 0, 0));
    std::size_t index = 0;
    // The lambda refers to locals of this call, so it must not be kept after the call ends.
    chain->add_balls(n, 1, WayPos{0, Point(top_.x, desk + r)}, -1,
                     [&colors, &index] { return colors[index++ % colors.size()]; }, false);
    g.add_sequence(chain);
    // Only a weak reference stays here; the chain needs the game as its owner once this function
    // returns.
    chain_ = chain;
}

void Lift::finish_rise() {
    chain_.reset();
    state_ = kSinking;
    // Sinking starts one radius below the top, at whatever height the rise ended.
    set_position(Point(top_.x, top_.y + Ball::radius()));
}

void Lift::tick(float dt) {
    const float d = dt * config::get(config::lift_speed);
    if (state_ == kRising) {
        const auto chain = chain_.lock();
        // A column that vanished (cleared with its game) ends the rise as an emptied one does.
        if (!chain || chain->empty()) {
            finish_rise();
            return;
        }
        set_position(Point(position().x, position().y - d));
        // The chain moves as far as the lift, so the column stays standing on it.
        chain->move(d);
        const auto door = door_.lock();
        if (door && !door->is_closed()) {
            const float r = Ball::radius();
            const float column = 2.0f * r * static_cast<float>(chain->size());
            if (bottom_.y > position().y - column) {
                const float old_y = position().y;
                set_position(Point(bottom_.x, bottom_.y + 2.0f * r));
                chain->move(old_y - position().y);
            }
        }
        // A long step can carry several balls past the top, so the loop runs until the head is
        // below it.
        while (!chain->empty() && chain->head().position().y <= top_.y) {
            Sequence* leading = nullptr;
            auto ball = chain->take_ball(chain->head(), leading);
            game()->receive_lift_ball(ball);
            if (chain->empty()) {
                finish_rise();
                return;
            }
        }
    } else if (state_ == kSinking) {
        set_position(Point(position().x, position().y + d));
        if (game() && position().y >= game()->level_settings().desktop_ly) state_ = kIdle;
    }
}

void Door::start(const std::shared_ptr<Lift>& lift) {
    openness_ = 1.0f;
    state_ = kOpen;
    lift_ = lift;
}

void Door::reset() {
    state_ = kOpen;
    openness_ = 1.0f;
}

void Door::tick(float dt) {
    const float e = dt * config::get(config::door_speed);
    if (state_ == kClosing) {
        openness_ -= e;
        // The step can overshoot, so openness is clamped: 0.05 less a step of 0.08 becomes 0, not
        // -0.03.
        if (openness_ <= 0.0f) {
            openness_ = 0.0f;
            state_ = kClosed;
        }
    } else if (state_ == kOpening) {
        openness_ += e;
        if (openness_ >= 1.0f) {
            openness_ = 1.0f;
            state_ = kOpen;
        }
    }
    const auto lift = lift_.lock();
    // A closed door waits here until the lift is clear; if the lift no longer exists, it stays
    // closed.
    if (state_ == kClosed && lift && lift->is_clear()) state_ = kOpening;
}

LiftSystem::LiftSystem(Game* game) : game_(game) {}

LiftSystem::~LiftSystem() {
    // An exception leaving a destructor would end the program.
    try {
        game_->remove_object(door_);
        game_->remove_object(lift_);
    } catch (...) {
    }
}

void LiftSystem::place(Point top) {
    const float r = Ball::radius();
    const float h = config::get(config::door_height);
    // The position is the door's centre: with top.y 400, radius 16 and height 20 it is 426, and
    // the lift's bottom is 436.
    door_->set_position(Point(top.x, top.y + r + h / 2.0f));
    lift_->set_points(top, Point(top.x, top.y + r + config::get(config::door_height)));
}

void LiftSystem::start() {
    door_->start(lift_);
    lift_->set_door(door_);
    game_->add_object(door_);
    game_->add_object(lift_);
}

void LiftSystem::reset() {
    door_->reset();
    lift_->reset();
}

void LiftSystem::update(float dt) {
    // The door goes first, so it sees the lift as the previous update left it.
    door_->tick(dt);
    lift_->tick(dt);
}

void LiftSystem::load(const std::vector<int>& colors) {
    if (colors.empty()) return;
    // The rising state must be set before the door can shut, or the door would find an idle lift
    // and open again.
    lift_->load_chain(colors);
    door_->close();
}

// Both are tested because the door can be fully open while the lift is still sinking.
bool LiftSystem::is_busy() const { return !(door_->state() == Door::kOpen && lift_->state() == Lift::kIdle); }

int LiftSystem::ball_count() const {
    const auto chain = lift_->chain();
    return chain ? static_cast<int>(chain->size()) : 0;
}

Ball* LiftSystem::top_ball() const {
    const auto chain = lift_->chain();
    // The pointer is borrowed: it is good only while something still owns the ball, and an update
    // may hand that ball to the game.
    return chain && !chain->empty() ? &chain->head() : nullptr;
}

void LiftSystem::replace(std::shared_ptr<Lift> lift, std::shared_ptr<Door> door) {
    // The old pair must leave the game while the members still point to it.
    game_->remove_object(lift_);
    game_->remove_object(door_);
    lift_ = std::move(lift);
    door_ = std::move(door);
    lift_->set_game(game_);
    door_->set_game(game_);
    game_->add_object(lift_);
    game_->add_object(door_);
}

}  // namespace tolva::orx::logic
