// Conditions and limits of the speed-changer states, from the chain's way settings.
#include "logic/speed_changer.hpp"

#include <algorithm>
#include <cmath>

#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {

// Gives one chain its speed limit and acceleration for a step by trying an ordered list of states
// and letting the first whose condition holds act on it. A condition only reads the chain, its
// neighbours and the game's modes; the matching apply writes into the chain's motion, where y is
// the limit and z the acceleration. Two states recognise themselves on the next step by finding
// their own numbers still in the motion, so those values double as memory. List order decides the
// outcome whenever several conditions hold.
void set(Sequence& chain, float speed_max, float accel) {
    chain.motion().y = speed_max;
    chain.motion().z = accel;
}

void set(Sequence& chain, const Motion& t) { set(chain, t.y, t.z); }

// Exact float comparison serves as a state test only while the motion holds settings values copied
// without arithmetic.
bool equal_limits(const Motion& a, const Motion& b) { return a.y == b.y && a.z == b.z; }

}  // namespace

namespace speed_changer {

bool RollIn::condition(const Sequence&) const { return game_->roll_state() == 1 || game_->roll_state() == 2; }

void RollIn::apply(Sequence& chain) const {
    const Motion& t = game_->way_settings(chain.way()).speed_roll_in;
    // One end drives while the other chains stand: in roll state 2 the chain with a head region
    // gets the acceleration negated, in the other state the chain with a tail region gets it as
    // set.
    if (game_->roll_state() == 2) {
        if (chain.head_region()) set(chain, t.y, -t.z);
        else set(chain, 0, 0);
    } else {
        if (chain.tail_region()) set(chain, t);
        else set(chain, 0, 0);
    }
}

bool RollOut::condition(const Sequence& chain) const {
    const WaySettings& s = game_->way_settings(chain.way());
    // The first clause holds while the chain still carries the roll-out limits, which no state
    // here sets. The second takes over once apply has swapped in the braking value, and lasts
    // until the speed has dropped to the forward limit.
    return equal_limits(chain.motion(), s.speed_roll_out) ||
           (chain.motion().z == s.roll_out_braking && s.speed_forward.y < chain.speed());
}

void RollOut::apply(Sequence& chain) const {
    const WaySettings& s = game_->way_settings(chain.way());
    if (!equal_limits(chain.motion(), s.speed_roll_out)) return;
    // Only z changes, so the roll-out limit stays in y. On a way without an entry mark the
    // distance is infinite and braking starts at once.
    if (chain.way()->distance_past_entry(chain.head().way_position()) > s.path_roll_out) chain.motion().z = s.roll_out_braking;
}

bool SameColorConnection::condition(const Sequence& chain) const {
    if (chain.tail_region()) return false;
    const Sequence* behind = game_->previous_sequence_on_way(&chain);
    return behind && Sequence::colors_meet(*behind, chain);
}

void SameColorConnection::apply(Sequence& chain) const {
    if (chain.connection_count() == 0) chain.set_connection_count(1);
    // The first connection uses the plain go-back settings; a count of 3 adds two increments to
    // both the limit and the acceleration.
    const float n1 = static_cast<float>(chain.connection_count() - 1);
    const Motion& t = game_->way_settings(chain.way()).speed_go_back;
    set(chain, t.y + n1 * config::get(config::speed_max_go_back_increment),
        t.z + n1 * config::get(config::accel_go_back_increment));
}

bool BonusGoBack::condition(const Sequence&) const { return game_->bonuses().is_go_back_active(); }

void BonusGoBack::apply(Sequence& chain) const {
    if (chain.head_region()) set(chain, game_->way_settings(chain.way()).speed_bonus_go_back);
    else set(chain, 0, 0);
}

bool BonusStop::condition(const Sequence&) const { return game_->bonuses().is_stop_active(); }

void BonusStop::apply(Sequence& chain) const { set(chain, 0, 0); }

bool SmallSeqs::condition(const Sequence& chain) const {
    const bool small_lead = chain.tail_region() && chain.size() <= config::get(config::size_small_seq) &&
                            game_->last_sequence_on_way(chain.way()) == &chain;
    // The second clause keeps the chain moving backward after apply has taken its tail region,
    // when the first clause can no longer hold.
    return small_lead || equal_limits(chain.motion(), game_->way_settings(chain.way()).speed_backward);
}

void SmallSeqs::apply(Sequence& chain) const {
    Sequence* behind = game_->previous_sequence_on_way(&chain);
    // The chain behind the rear of a creature leads the next creature and so carries its head; when
    // it does not, the tail has nothing to meet and stays.
    if (chain.tail_region() && behind && behind->head_region()) {
        auto tail = chain.take_tail_region();
        auto head = behind->take_head_region();
        game_->remove_object(tail);
        game_->remove_object(head);
        // Both locals are still needed after the removal, because the action carries the two
        // positions.
        game_->post_action(
            make_action<GameActionHeadAndTailDestroing>(action::head_and_tail_destroing, head->position(), tail->position()));
        game_->reset_zarvoks_destroyed();
    }
    set(chain, game_->way_settings(chain.way()).speed_backward);
}

bool BonusSlowing::condition(const Sequence& chain) const { return chain.tail_region() && game_->bonuses().is_slowing_active(); }

void BonusSlowing::apply(Sequence& chain) const { set(chain, game_->way_settings(chain.way()).speed_bonus_slowing); }

bool UsualMovement::condition(const Sequence& chain) const { return static_cast<bool>(chain.tail_region()); }

void UsualMovement::apply(Sequence& chain) const {
    const Motion& t = game_->way_settings(chain.way()).speed_forward;
    float limit = t.y;
    const float d = chain.way()->distance_to_end_mark(chain.head().way_position());
    if (d < config::get(config::slowing_at_end_path_to_finish)) {
        // With k = 10, a minimum of 20 and 25 left to go, the cap is 10 * 5 + 20 = 70. Past the
        // mark d is negative; without the max the root would be NaN, and std::min would then hand
        // back the full limit.
        const float cap = config::get(config::slowing_at_end_k) * std::sqrt(std::max(d, 0.0f)) +
                          config::get(config::slowing_at_end_speed_min);
        limit = std::min(limit, cap);
    }
    set(chain, limit, t.z);
}

bool Idle::condition(const Sequence&) const { return true; }

void Idle::apply(Sequence& chain) const { set(chain, 0, 0); }

}  // namespace speed_changer

SpeedChangerSet::SpeedChangerSet(Game* game) : game_(game) { rebuild(game); }

void SpeedChangerSet::rebuild(Game* game) {
    game_ = game;
    // The changers keep the Game pointer they were built with, so a new game needs new ones.
    changers_.clear();
    changers_.reserve(10);
    changers_.push_back(std::make_shared<speed_changer::RollIn>(game));
    changers_.push_back(std::make_shared<speed_changer::RollOut>(game));
    changers_.push_back(std::make_shared<speed_changer::SameColorConnection>(game));
    changers_.push_back(std::make_shared<speed_changer::BonusGoBack>(game));
    changers_.push_back(std::make_shared<speed_changer::BonusStop>(game));
    changers_.push_back(std::make_shared<speed_changer::SmallSeqs>(game));
    changers_.push_back(std::make_shared<speed_changer::BonusSlowing>(game));
    changers_.push_back(std::make_shared<speed_changer::UsualMovement>(game));
    // Idle accepts every chain, so a state added after it would never be reached.
    changers_.push_back(std::make_shared<speed_changer::Idle>(game));
}

void SpeedChangerSet::change_speed(Sequence& chain) const {
    // The states read the chain's head position, which an empty chain cannot supply.
    if (!game_->is_feeder_way(chain.way()) || chain.empty()) return;
    for (const auto& changer : changers_) {
        if (changer->condition(chain)) {
            changer->apply(chain);
            return;
        }
    }
}

}  // namespace tolva::orx::logic
