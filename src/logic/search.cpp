// Area searches collect runs in chain order and flying balls in game order, then destroy them
// through the game's scoring; colour helpers draw from the game's one generator.
#include "logic/search.hpp"

#include <stdexcept>

#include "logic/ball.hpp"
#include "logic/ball_free.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

// Runs a search in two steps over shared lists: find() fills them by asking the subclass's
// matches() about the balls, and destroy_found() spends and clears them. The lists hold raw
// pointers without ownership, so the destruction belongs soon after the search. The colour sets
// below gather what is in play, and the draws pick by random index, falling back to the level's
// colours when there is nothing to pick from.
bool FindBalls::on_entry_way(const Ball& ball) const {
    return ball.sequence() && ball.sequence()->way() == game_->supply_way().get();
}

void FindBalls::find() {
    for (const auto& chain : game_->sequences()) {
        if (game_->is_removed(chain.get()) || chain->empty()) continue;
        const auto& list = chain->balls();
        // Matching balls side by side become one run, kept as its rearmost ball and a length. If
        // balls 1, 2 and 4 match, the runs are (1, 2) and (4, 1).
        for (auto it = list.begin(); it != list.end();) {
            if (!matches(**it)) {
                ++it;
                continue;
            }
            BallRun run{it->get(), 1};
            for (++it; it != list.end() && matches(**it); ++it) ++run.count;
            runs_.push_back(run);
        }
    }
    for (const auto& flying : game_->balls_free()) {
        if (game_->is_removed(flying.get()) || !flying->ball()) continue;
        if (matches(*flying->ball())) balls_free_.push_back(flying.get());
    }
}

bool FindBalls::any_on_feeder_way() const {
    for (const BallRun& run : runs_) {
        if (run.first->sequence() && game_->is_feeder_way(run.first->sequence()->way())) return true;
    }
    return false;
}

void FindBalls::destroy_found() {
    for (BallFree* flying : balls_free_) {
        if (game_->is_removed(flying)) continue;
        game_->post_ball_consumed(*flying);
        game_->remove_ball_free(flying);
    }
    for (const BallRun& run : runs_) {
        // Asked afresh for each run, because removing one moves the balls ahead of the gap into a
        // new chain. With runs at balls 2-3 and 6-7, the second is found in the chain that the
        // first removal split off.
        Sequence* chain = run.first->sequence();
        // An earlier run's destruction cannot take this run's balls, but a removal report to the
        // view could; a ball no longer in a chain has nothing left to destroy.
        if (!chain) continue;
        // Read before the removal, as a cut can hand the head region to the split-off part.
        const bool held_both = chain->head_region() && chain->tail_region();
        Sequence::Balls removed;
        chain->remove_balls(*run.first, run.count, removed);
        if (removed.empty()) continue;
        const bool creature = chain->empty() && held_both && game_->is_feeder_way(chain->way());
        game_->destroy_balls(removed, true, false, true, creature, false, 0, chain->way(), 0, 0, false, false);
    }
    balls_free_.clear();
    runs_.clear();
}

bool FindBallsInCircle_WithOutEntryWay::matches(const Ball& ball) const {
    if (on_entry_way(ball)) return false;
    const float dx = ball.position().x - centre_.x;
    const float dy = ball.position().y - centre_.y;
    // Comparing squares spares the root, and the rim counts: at radius 50 an offset of (30, 40)
    // gives 2500 against 2500, a hit.
    return dx * dx + dy * dy <= radius_squared_;
}

bool FindBallsInRect_WithOutEntryWay::matches(const Ball& ball) const {
    return !on_entry_way(ball) && rect_.contains(ball.position());
}

bool FindBallsWithColorInRect_WithOutEntryWay::matches(const Ball& ball) const {
    return !on_entry_way(ball) && ball.color() == color_ && rect_.contains(ball.position());
}

BallColorSet::BallColorSet(const Sequence& sequence) {
    for (const auto& b : sequence.balls()) add(b->color());
    colors_.assign(seen_.begin(), seen_.end());
}

BallColorSet::BallColorSet(const Game& game, Rect rect) {
    for (const auto& chain : game.sequences()) {
        if (game.is_removed(chain.get()) || chain->empty() || !game.is_feeder_way(chain->way())) continue;
        for (const auto& b : chain->balls()) {
            if (rect.contains(b->position())) add(b->color());
        }
    }
    colors_.assign(seen_.begin(), seen_.end());
}

void BallColorSet::add(int color) {
    if (color >= 1 && color <= 8) seen_.insert(color);
}

int random_level_color(Game& game) {
    const auto& colors = game.level_colors();
    return colors[game.random().index(colors.size())];
}

int random_color(Game& game, const BallColorSet& set) {
    if (set.colors().empty()) return random_level_color(game);
    return set.colors()[game.random().index(set.colors().size())];
}

int RandColorForInit::next_color(Game& game) {
    // An empty bag has nothing to deal; the sub-level's colours stand in, as for an empty set.
    if (all_.empty()) return random_level_color(game);
    const std::size_t i = game.random().index(pool_.size());
    const int color = pool_[i];
    // The last entry fills the gap, so nothing is shifted: from 1, 3, 5, taking index 0 leaves 5,
    // 3.
    pool_[i] = pool_.back();
    pool_.pop_back();
    // Refilled at once, so the draw above never meets an empty pool; the last colour of one round
    // may open the next.
    if (pool_.empty()) pool_ = all_;
    return color;
}

}  // namespace tolva::orx::logic
