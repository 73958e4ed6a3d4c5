// Falling bonuses: the launch, the flight, and what each kind does when the platform catches it.
#include "logic/bonus_fall.hpp"

#include <cmath>

#include "logic/bonus.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "logic/search.hpp"
#include "logic/sequence.hpp"

namespace tolva::orx::logic {

namespace {

// Gives falling bonuses their launch, their motion and their effect on being caught. The
// constructor draws the launch velocity from the manager's game, update moves the bonus under
// gravity, and BonusManager bounces it off the sides and calls apply when the platform touches it.
// Each kind's apply first runs the base version, which announces the catch, and then acts on the
// platform, the score, the chains or the manager's effect slots. A loaded bonus has no manager
// until on_game_set supplies it, and apply needs one.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

// Throws the bonus upward, as y grows downward here: a draw of 0 gives -45 degrees, 32767 gives
// -135, and the middle is straight up. Each call uses up a spawn index, so bonuses spawned
// together leave at different speeds when the speed increment is not zero.
Point launch_velocity(BonusManager& manager) {
    Game& game = *manager.game();
    const float theta = -kPi / 4.0f - (kPi / 2.0f) * static_cast<float>(game.random().next()) / 32767.0f;
    const float v = config::get(config::bonusfall_speed0) +
                    config::get(config::bonusfall_speed_inc) * static_cast<float>(manager.next_spawn_index());
    return Point(v * std::cos(theta), v * std::sin(theta));
}

std::string bonus_name(BonusManager* manager, const char* suffix) {
    return manager->game()->skin_text(std::string(config::kBonusNamesPath) + suffix);
}

}  // namespace

BonusFall::BonusFall() : Obj(Point(0, 0), -1) {}

BonusFall::BonusFall(BonusManager* manager, int kind, Point position, const std::string& name)
    : Obj(position, kLayer), manager_(manager), velocity_(launch_velocity(*manager)), kind_(kind), name_(name) {}

// Point bonuses show their value as the name, so the catch event carries the number in place of a
// skin text.
BonusFall::BonusFall(BonusManager* manager, int kind, Point position, int points)
    : BonusFall(manager, kind, position, std::to_string(points)) {}

Game& BonusFall::owner() const { return *manager_->game(); }

// The position moves with the old velocity before gravity changes it. One subtraction keeps the
// angle below a full turn as long as a single step turns the bonus by less than that.
void BonusFall::update(float dt) {
    set_position(position() + velocity_ * dt);
    velocity_.y += dt * config::get(config::bonus_gravitation);
    float a = angle() + dt * config::get(config::bonus_speed_rotation);
    if (a >= kTwoPi) a -= kTwoPi;
    set_angle(a);
}

void BonusFall::on_game_set() {
    if (game()) manager_ = &game()->bonuses();
}

void BonusFall::bounce(int side) {
    // Reverses only outward motion. A bonus still beyond the edge in the next step already moves
    // inward and is not turned back again. Each bounce keeps 80 percent of the speed: -100 becomes
    // 80.
    if ((side == 0 && velocity_.x < 0.0f) || (side == 1 && velocity_.x > 0.0f)) velocity_.x *= -0.8f;
}

float BonusFall::radius() { return config::get(config::bonusfall_radius); }

void BonusFall::apply() {
    Game& game = owner();
    game.post_action(make_action<GameActionCatchBonus>(action::catch_bonus, position(), name_));
    game.post_action(make_action<GameActionMedalsStats>(action::medals_stats, 2));
}

BonusWildBall::BonusWildBall(BonusManager* m, Point p) : BonusFall(m, bonus_kind::wild_ball, p, bonus_name(m, "/wild_ball")) {}
void BonusWildBall::apply() {
    BonusFall::apply();
    Game& game = owner();
    auto ball = std::make_shared<Ball>(Point(0, 0), Platform::kBallLayer, BallKind{ball_type::plain, kWildColor});
    // The ball joins the game's objects before the platform receives it.
    game.add_object(ball);
    game.platform()->set_ball(ball);
}

BonusSlowing::BonusSlowing(BonusManager* m, Point p) : BonusFall(m, bonus_kind::slowing, p, bonus_name(m, "/slowing")) {}
void BonusSlowing::apply() {
    BonusFall::apply();
    manager()->add_effect(BonusSpeed::slowing(&owner()));
}

BonusGoBack::BonusGoBack(BonusManager* m, Point p) : BonusFall(m, bonus_kind::go_back, p, bonus_name(m, "/go_back")) {}
void BonusGoBack::apply() {
    BonusFall::apply();
    manager()->add_effect(BonusSpeed::go_back(&owner()));
}

BonusStop::BonusStop(BonusManager* m, Point p) : BonusFall(m, bonus_kind::stop, p, bonus_name(m, "/stop")) {}
void BonusStop::apply() {
    BonusFall::apply();
    manager()->add_effect(BonusSpeed::stop(&owner()));
}

BonusBomb::BonusBomb(BonusManager* m, Point p) : BonusFall(m, bonus_kind::bomb, p, bonus_name(m, "/bomb")) {}
void BonusBomb::apply() {
    BonusFall::apply();
    owner().platform()->make_special_ball(ball_type::bomb);
}

BonusLightning::BonusLightning(BonusManager* m, Point p) : BonusFall(m, bonus_kind::lightning, p, bonus_name(m, "/lightning")) {}
void BonusLightning::apply() {
    BonusFall::apply();
    owner().platform()->make_special_ball(ball_type::lightning);
}

BonusAimingHit::BonusAimingHit(BonusManager* m, Point p) : BonusFall(m, bonus_kind::aiming_hit, p, bonus_name(m, "/aiming_hit")) {}
void BonusAimingHit::apply() {
    BonusFall::apply();
    owner().platform()->make_special_ball(ball_type::aiming_hit);
}

BonusColorBomb::BonusColorBomb(BonusManager* m, Point p, int color)
    : BonusFall(m, bonus_kind::color_bomb, p, bonus_name(m, "/ColorBomb")), color_(color) {}
// The search must run before destroy_found, which works on what find has gathered. The color is
// the one fixed at the spawn, not a fresh draw.
void BonusColorBomb::apply() {
    BonusFall::apply();
    Game& game = owner();
    FindBallsWithColorInRect_WithOutEntryWay search(game, game.playfield(), color_);
    search.find();
    search.destroy_found();
}

BonusPullIn::BonusPullIn(BonusManager* m, Point p) : BonusFall(m, bonus_kind::pull_in, p, bonus_name(m, "/PullIn")) {}
void BonusPullIn::apply() {
    BonusFall::apply();
    manager()->add_effect(std::make_shared<BonusPullInApplier>(&owner()));
}

BonusIntensifier::BonusIntensifier(BonusManager* m, Point p)
    : BonusFall(m, bonus_kind::intensifier, p, bonus_name(m, "/Intensifier")) {}
void BonusIntensifier::apply() {
    BonusFall::apply();
    auto applier = std::make_shared<BonusIntensifierApplier>(&owner());
    // Tries at once and takes a slot only if nothing could be strengthened, so the boost waits for
    // the next effect or special ball.
    if (!applier->try_intensify()) manager()->add_effect(applier);
}

BonusProgress::BonusProgress(BonusManager* m, Point p) : BonusFall(m, bonus_kind::progress, p, bonus_name(m, "/Progress")) {}
void BonusProgress::apply() {
    BonusFall::apply();
    owner().add_mission_progress(config::get(config::progress_increment));
}

// The displayed value and the score paid in apply use the same formula and must be changed
// together. With a base of 300 and an increment of 100, jewel 2 shows and pays 500.
BonusJewel::BonusJewel(BonusManager* m, Point p, int jewel)
    : BonusFall(m, bonus_kind::jewel, p,
                jewel * config::get(config::increment_points_for_jewel) + config::get(config::points_for_jewel)),
      jewel_(jewel) {}
void BonusJewel::apply() {
    BonusFall::apply();
    owner().add_score(jewel_ * config::get(config::increment_points_for_jewel) + config::get(config::points_for_jewel));
}

BonusCoin::BonusCoin(BonusManager* m, Point p) : BonusFall(m, bonus_kind::coin, p, config::get(config::points_for_coin)) {}
void BonusCoin::apply() {
    BonusFall::apply();
    owner().add_score(config::get(config::points_for_coin));
    owner().add_coin();
}

BonusLetter::BonusLetter(BonusManager* m, Point p, char letter)
    : BonusFall(m, bonus_kind::letter, p, config::get(config::points_for_letter)), letter_(letter) {}
void BonusLetter::apply() {
    BonusFall::apply();
    // May complete the word, in which case its reward is paid inside this call, before the points
    // for the letter.
    manager()->add_letter(letter_);
    owner().add_score(config::get(config::points_for_letter));
}

BonusSequenceAcceleration::BonusSequenceAcceleration(BonusManager* m, Point p)
    : BonusFall(m, bonus_kind::sequence_acceleration, p, bonus_name(m, "/SequenceAcceleration")) {}

// Speeds up chains on feeder ways, and only while the roll state is 0. In any other state the
// catch is announced but changes no speed.
void BonusSequenceAcceleration::apply() {
    BonusFall::apply();
    Game& game = owner();
    applied_ = false;
    if (game.roll_state() == 0) {
        for (const auto& chain : game.sequences()) {
            if (!game.is_removed(chain.get()) && !chain->empty()) accelerate(*chain);
        }
    }
    // The intensifier is spent only if some chain was sped up, and only after the loop, because
    // accelerate looks at it for each chain; cancelling earlier would double the first chain
    // alone.
    if (applied_) manager()->cancel_intensifier();
}

void BonusSequenceAcceleration::accelerate(Sequence& chain) {
    Game& game = owner();
    if (!game.is_feeder_way(chain.way())) return;
    const float factor = manager()->is_intensifier_active() ? 2.0f : 1.0f;
    // Adds to the current speed, so repeated catches add up. An active intensifier doubles the
    // increment, not the speed: with an increment of 10, a chain at 30 goes to 50 instead of 40.
    chain.set_speed(chain.speed() + config::get(config::sequence_acceleration_speed) * factor);
    applied_ = true;
}

}  // namespace tolva::orx::logic
