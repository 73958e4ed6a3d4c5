// The shooter's moves, its ball slot and its three kinds of shot.
#include "logic/platform.hpp"

#include <algorithm>

#include "logic/ball_free.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/search.hpp"
#include "logic/sequence.hpp"

namespace tolva::orx::logic {

namespace {

// The held ball when it is a real special ball of the kind; a copy of one has the kind number
// but is a plain ball.
template <class Special>
Special* special_ball(const std::shared_ptr<Ball>& ball, int type) {
    if (!ball || ball->type() != type) return nullptr;
    // The cast yields null for a plain ball that merely carries the special kind number.
    return dynamic_cast<Special*>(ball.get());
}

BallBonus* special_of_kind(const std::shared_ptr<Ball>& ball, int type) {
    if (type == ball_type::bomb) return special_ball<BallBomb>(ball, type);
    if (type == ball_type::lightning) return special_ball<BallLightning>(ball, type);
    if (type == ball_type::aiming_hit) return special_ball<BallAimingHit>(ball, type);
    return nullptr;
}

}  // namespace

Platform::Platform() : Obj(Point(0, 0), kLayer) {}

void Platform::set_limits(float y, float min_x, float max_x) {
    min_x_ = min_x;
    max_x_ = max_x;
    // Starts midway: limits 20 and 620 give x = 320. A ball already held moves along.
    set_position(Point((min_x + max_x) / 2.0f, y));
}

void Platform::move_to(float x) {
    x = std::max(x, min_x_);
    x = std::min(x, max_x_);
    set_position(Point(x, position().y));
}

// Hides the base method, which is not virtual: a call through an Obj reference would move the
// platform and leave the ball behind.
void Platform::set_position(Point point) {
    Obj::set_position(point);
    if (ball_) ball_->set_position(Point(point.x, point.y + config::get(config::platform_ball_shift)));
}

bool Platform::contains(Point point) const {
    const float half_w = config::get(config::platform_width) / 2.0f;
    const float half_h = config::get(config::platform_height) / 2.0f;
    return point.x >= position().x - half_w && point.x <= position().x + half_w && point.y >= position().y - half_h &&
           point.y <= position().y + half_h;
}

// Taking needs a game, a clock that has reached the level's blocking time, and roll state 0.
bool Platform::may_take() const {
    const Game* g = game();
    return g && g->time() >= g->level_settings().time_block_shoot && g->roll_state() == 0;
}

Ball* Platform::peek_next_ball() const { return may_take() ? game()->next_ball_for_platform() : nullptr; }

void Platform::take_next_ball() {
    if (!may_take()) return;
    game()->take_ball_for_platform(ball_);
    // The slot can still be empty after the request, so the placing and layering are guarded.
    if (ball_) {
        // Setting the unchanged position again snaps the new ball to its shifted place above or
        // below the platform's point.
        set_position(position());
        ball_->set_layer(kBallLayer);
    }
}

void Platform::tick(float dt) {
    if (!ball_ && may_take()) take_next_ball();
    if (ball_) ball_->step(dt);
    // Checked after the ball's step. may_take refuses in the same roll states, so the slot then
    // stays empty until the state returns to 0.
    if (game() && game()->roll_state() != 0 && ball_) drop_ball();
}

void Platform::drop_ball() {
    // The removal needs the pointer, so it must come before the reset.
    if (game()) game()->remove_object(ball_);
    ball_.reset();
}

void Platform::shoot() {
    Game* g = game();
    if (!g || g->roll_state() != 0 || !ball_ || g->time() < next_shot_time_) return;
    // The class decides, not the kind number alone: a copy of a special ball keeps its kind but
    // none of its powers, and is shot like any other ball.
    if (auto* lightning = special_ball<BallLightning>(ball_, ball_type::lightning)) {
        lightning_shot(*lightning);
    } else if (auto* aim = special_ball<BallAimingHit>(ball_, ball_type::aiming_hit)) {
        // An aiming hit that finds no suitable target leaves the shot unspent: the ball stays in
        // the slot and no pause begins.
        if (!aiming_hit_shot(*aim)) return;
    } else {
        g->post(action::shoot);
        const float v = config::get(config::platform_ball_speed);
        const bool plain = ball_->type() == ball_type::plain;
        g->add_ball_free(std::make_shared<BallFree>(g, ball_, Motion(v, v, 0), Point(0, -1), true, 1, 0,
                                                    std::weak_ptr<ZarvokRegion>(), std::weak_ptr<ZarvokRegion>()));
        if (plain) g->scoring().on_plain_shot();
    }
    // A flying ball now lives on in its BallFree, so the slot is emptied without drop_ball, which
    // would remove the ball from the game. After the two instant shots the slot is already empty.
    ball_.reset();
    // Fired at time 10 with a pause of 0.5, the next shot is refused before 10.5 and allowed at
    // exactly 10.5.
    next_shot_time_ = g->time() + config::get(config::platform_time_ball);
}

bool Platform::lightning_shot(BallLightning& lightning) {
    Game& g = *game();
    g.post_action(make_action<GameActionLightning>(action::lightning, lightning.position(), lightning.is_intensive()));
    const float w = lightning.width();
    // The strip is centred on the platform, runs from the top edge down to the platform's height
    // and is clipped to the field's sides. At x = 30 with width 100, it spans 0 to 80 instead of
    // -20 to 80.
    const Rect strip{std::max(position().x - w / 2.0f, 0.0f), 0.0f,
                     std::min(position().x + w / 2.0f, g.level_settings().desktop_lx), position().y};
    FindBallsInRect_WithOutEntryWay search(g, strip);
    search.find();
    search.destroy_found();
    // Must stay last: `lightning` refers to the ball in the slot, which this call lets go of.
    drop_ball();
    return true;
}

bool Platform::aiming_hit_shot(BallAimingHit& aim) {
    Game& g = *game();
    FindBallsInCircle_WithOutEntryWay search(g, g.cursor_position(), aim.aim_radius());
    search.find();
    // Leaves before anything is posted or destroyed, so a refused shot has no effect.
    if (!search.any_on_feeder_way()) return false;
    g.post_action(make_action<GameActionAimingHit>(action::aiming_hit, aim.is_intensive()));
    search.destroy_found();
    drop_ball();
    return true;
}

void Platform::make_special_ball(int type) {
    // Only a real special ball of the kind grows stronger; a powerless copy gives way to a new one.
    if (BallBonus* special = special_of_kind(ball_, type)) {
        intensify_ball(*special);
        return;
    }
    std::shared_ptr<Ball> special;
    if (type == ball_type::bomb) special = std::make_shared<BallBomb>(kBallLayer);
    else if (type == ball_type::lightning) special = std::make_shared<BallLightning>(kBallLayer);
    else if (type == ball_type::aiming_hit) special = std::make_shared<BallAimingHit>(kBallLayer);
    else return;
    // The new ball joins the game here because set_ball only fills the slot.
    if (game()) game()->add_object(special);
    set_ball(special);
}

void Platform::set_ball(std::shared_ptr<Ball> ball) {
    // The old ball must leave the game before its pointer is overwritten.
    if (ball_) drop_ball();
    ball_ = std::move(ball);
    set_position(position());
}

void Platform::reset() {
    // Clearing the shot time below also lifts any pause left from earlier play.
    if (ball_ && game()) game()->remove_object(ball_);
    ball_.reset();
    next_shot_time_ = 0.0f;
}

// Hands the ball over without removing it from the game, unlike drop_ball. The result is null when
// the slot was empty.
std::shared_ptr<Ball> Platform::release_ball() {
    auto b = std::move(ball_);
    ball_.reset();
    return b;
}

bool Platform::is_intensifier_active() const { return game() && game()->bonuses().is_intensifier_active(); }

void Platform::on_detach() {
    // Obj::detach calls this before it clears the game link, so the ball can still be removed.
    if (ball_ && game()) game()->remove_object(ball_);
    ball_.reset();
}

void Platform::on_game_set() {
    // Reached through set_game, not attach. A held ball is linked to the new game and registered
    // there; with a null game nothing happens.
    if (ball_ && game()) {
        ball_->set_game(game());
        game()->add_object(ball_);
    }
}

}  // namespace tolva::orx::logic
