// The game's chain list: way order (rearmost chain first), removal marks that every pass skips,
// the neighbour queries the chains ask, the join pass and the purge at the end of a step.
#include <algorithm>

#include "base/errors/exception.hpp"
#include "logic/ball_free.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {

bool live(const Game& game, const Sequence* s) { return !game.is_removed(s) && !s->empty(); }

}  // namespace

// Keeps the chains of one way ordered from rearmost to leading, which the neighbour queries below
// depend on; chains of other ways may lie between them. With tails at 100 and 300 on the way, a
// new tail at 200 goes in before the 300 one. The balls must be placed before the call, since the
// tail decides the spot; an empty chain goes to the end.
void Game::add_sequence(const std::shared_ptr<Sequence>& sequence) {
    auto it = sequences_.begin();
    if (!sequence->empty()) {
        const WayPos rear = sequence->tail().way_position();
        for (; it != sequences_.end(); ++it) {
            const Sequence* other = it->get();
            if (is_removed(other) || other->way() != sequence->way() || other->empty()) continue;
            if (sequence->way()->is_ahead(other->tail().way_position(), rear)) break;
        }
    } else {
        it = sequences_.end();
    }
    sequences_.insert(it, sequence);
}

// Empties and marks the chain but leaves its entry in the list until purge_removed, so loops over
// sequences_ that lead here keep valid iterators. A second call for the same chain does nothing.
void Game::remove_sequence(Sequence* sequence) {
    if (is_removed(sequence)) return;
    sequence->clear();
    removed_sequences_.insert(sequence);
}

std::shared_ptr<Sequence>& Game::sequence_ptr(const Sequence* sequence) {
    for (auto& s : sequences_) {
        if (s.get() == sequence) return s;
    }
    tolva::throw_logic_error(TOLVA_RAISE_POINT, "A chain that is not in the game was asked for its owner.");
}

// Compares places in the list, so the answer tells the order along the way just for two chains of
// the same way. A listed chain counts as before itself, and two unlisted chains give false.
bool Game::is_before(const Sequence* a, const Sequence* b) const {
    for (const auto& s : sequences_) {
        if (s.get() == a) return true;
        if (s.get() == b) return false;
    }
    return false;
}

Sequence* Game::first_sequence_on_way(const Way* way) const {
    for (const auto& s : sequences_) {
        if (s->way() == way && live(*this, s.get())) return s.get();
    }
    return nullptr;
}

Sequence* Game::last_sequence_on_way(const Way* way) const {
    for (auto it = sequences_.rbegin(); it != sequences_.rend(); ++it) {
        if ((*it)->way() == way && live(*this, it->get())) return it->get();
    }
    return nullptr;
}

// The given chain may itself be empty or marked removed: its list entry still gives the place to
// search from.
Sequence* Game::next_sequence_on_way(const Sequence* sequence) const {
    auto it = std::find_if(sequences_.begin(), sequences_.end(), [sequence](const auto& s) { return s.get() == sequence; });
    if (it == sequences_.end()) return nullptr;
    for (++it; it != sequences_.end(); ++it) {
        if ((*it)->way() == sequence->way() && live(*this, it->get())) return it->get();
    }
    return nullptr;
}

// The last match seen before the given chain is its nearest neighbour behind. If the chain is not
// listed the result is null, even when candidates were found.
Sequence* Game::previous_sequence_on_way(const Sequence* sequence) const {
    Sequence* found = nullptr;
    for (const auto& s : sequences_) {
        if (s.get() == sequence) return found;
        if (s->way() == sequence->way() && live(*this, s.get())) found = s.get();
    }
    return nullptr;
}

// The distance left to the end mark makes chains on different feeder ways comparable; on a tie the
// one earlier in the list stays.
Sequence* Game::most_advanced_sequence() const {
    Sequence* best = nullptr;
    float best_left = 0.0f;
    for (const auto& s : sequences_) {
        if (!live(*this, s.get()) || !is_feeder_way(s->way())) continue;
        const float left = s->way()->distance_to_end_mark(s->head().way_position());
        if (!best || left < best_left) {
            best = s.get();
            best_left = left;
        }
    }
    return best;
}

// Unlike the queries above, emptiness is not tested: an unmarked chain without balls still counts
// if it has a tail region.
int Game::count_tail_regions_ahead(const Sequence* sequence) const {
    auto it = std::find_if(sequences_.begin(), sequences_.end(), [sequence](const auto& s) { return s.get() == sequence; });
    if (it == sequences_.end()) return 0;
    int count = 0;
    for (++it; it != sequences_.end(); ++it) {
        if ((*it)->way() == sequence->way() && !is_removed(it->get()) && (*it)->tail_region()) ++count;
    }
    return count;
}

void Game::apply_speed_changers(Sequence& sequence) { speed_changers_.change_speed(sequence); }

void Game::join_sequences() {
    for (auto it = sequences_.begin(); it != sequences_.end(); ++it) {
        Sequence* rear = it->get();
        if (is_removed(rear)) continue;
        // Each chain tries its nearest unmarked chain ahead on the same way and no other, hence
        // the break. A chain that a join marks removed is passed over when either loop comes to
        // it.
        for (auto next = std::next(it); next != sequences_.end(); ++next) {
            Sequence* front = next->get();
            if (is_removed(front) || front->way() != rear->way()) continue;
            rear->try_join(*front);
            break;
        }
    }
}

void Game::remove_ball_free(BallFree* ball_free) {
    ball_free->on_removed();
    removed_balls_free_.insert(ball_free);
}

std::shared_ptr<BallFree> Game::ball_free_ptr(const BallFree* ball_free) const {
    for (const auto& b : balls_free_) {
        if (b.get() == ball_free) return b;
    }
    tolva::throw_logic_error(TOLVA_RAISE_POINT, "A flying ball that is not in the game was asked for its owner.");
}

void Game::post_ball_consumed(const BallFree& ball_free) {
    post_action(std::make_shared<GameAction>(
        action::consuming_balls, std::make_shared<GameActionConsumingBalls>(std::vector<std::shared_ptr<Ball>>{ball_free.ball()})));
}

void Game::check_hits() {
    for (const auto& flying : balls_free_) {
        if (is_removed(flying.get()) || !flying->collides()) continue;
        for (const auto& chain : sequences_) {
            if (is_removed(chain.get())) continue;
            for (const auto& ball : chain->balls()) {
                if (is_removed(chain.get()) || is_removed(flying.get()) || !flying->ball()) break;
                // Any overlap other than zero is a contact. One flying ball may touch balls of
                // several chains in the same pass, until a contact marks it removed.
                if (Ball::hit_overlap(*flying->ball(), *ball) != 0.0f) {
                    flying->register_contact(ball);
                    if (is_removed(flying.get())) break;
                }
            }
            if (is_removed(flying.get())) break;
        }
    }
}

bool Game::is_small_gap(const Ball& a, const Ball& b) const {
    const Ball* first = &a;
    const Ball* second = &b;
    if (!first->sequence() || !second->sequence()) return false;
    // Puts the rear ball first, so callers may pass the pair in either order.
    if (is_before(second->sequence(), first->sequence())) std::swap(first, second);
    const Sequence* fa = first->sequence();
    const Sequence* sb = second->sequence();
    if (fa->way() != sb->way() || fa->empty() || sb->empty()) return false;
    if (&fa->head() != first || &sb->tail() != second || next_sequence_on_way(fa) != sb) return false;
    const Way& way = *fa->way();
    const float chord = 2.0f * Ball::radius() + 0.5f;
    WayPos reach = first->way_position();
    float travelled = 0.0f;
    int portal = -1;
    // Two chords of a diameter plus 0.5 are walked from the rear ball, the second from where the
    // first ended. With a radius of 16 on a straight way the reach is 65, so centres up to 65
    // apart, a hole of 33 between the balls, still count as small.
    way.move_by_chord(first->position(), chord, reach, travelled, portal);
    way.move_by_chord(reach.point, chord, reach, travelled, portal);
    return !way.is_ahead(second->way_position(), reach);
}

void Game::drop_play_objects() {
    // Objects may outlive the lists (a stream or the view can still hold them); cut them loose first
    // so that their later destruction cannot reach into the game's new state.
    for (const auto& f : balls_free_) f->detach_from_game();
    for (const auto& c : sequences_) c->detach_from_game();
    balls_free_.clear();
    removed_balls_free_.clear();
    sequences_.clear();
    removed_sequences_.clear();
}

void Game::purge_removed() {
    // Flying balls first: their destruction can take placeholders out of chains and so mark more
    // chains removed, which the chain purge below then erases in the same step.
    std::vector<std::shared_ptr<BallFree>> dying;
    for (const BallFree* b : removed_balls_free_) {
        auto it = std::find_if(balls_free_.begin(), balls_free_.end(), [b](const auto& p) { return p.get() == b; });
        if (it != balls_free_.end()) {
            // The pointer is moved out before the entry is erased, so no destructor runs while the
            // list is being changed. Those that are due run at dying.clear(), when both the list
            // and the marks are settled.
            dying.push_back(std::move(*it));
            balls_free_.erase(it);
        }
    }
    removed_balls_free_.clear();
    dying.clear();
    for (const Sequence* s : removed_sequences_) {
        auto it = std::find_if(sequences_.begin(), sequences_.end(), [s](const auto& p) { return p.get() == s; });
        if (it != sequences_.end()) sequences_.erase(it);
    }
    removed_sequences_.clear();
}

}  // namespace tolva::orx::logic
