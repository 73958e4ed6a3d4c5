// Changing which balls a chain holds: runs of one colour (the reference colour follows the balls,
// so a wild ball joins two colours), removal with the recoil impulse, cuts, splits and swaps.
#include <algorithm>

#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

// Finds the run around a ball, takes it out and leaves the rest as one chain or two. The destroy
// methods count first and pass runs that are long enough to remove_run(), which has cut() open the
// gap and split off the balls ahead of it as the leading chain, then applies the recoil. The swaps
// keep the length and order of the list and change just who fills a place. Counting needs a ball
// that is in this chain, while the swaps and splits accept one that is not and do nothing.
void Sequence::count_same_color(Position position, int color, Position& first, int& ahead, int& behind) {
    ahead = 0;
    behind = 0;
    int reference = color;
    for (auto it = std::next(position); it != balls_.end() && Ball::colors_match((*it)->color(), reference); ++it) {
        reference = (*it)->color();
        ++ahead;
    }
    first = position;
    // The second scan starts again from the given colour, not from the last one matched ahead. The
    // ball at `position` is itself not compared, so a caller can ask about a colour it does not
    // have.
    reference = color;
    for (auto it = position; it != balls_.begin();) {
        --it;
        if (!Ball::colors_match((*it)->color(), reference)) break;
        reference = (*it)->color();
        ++behind;
        first = it;
    }
}

void Sequence::count_same_color(const Ball& ball, int color, int& ahead, int& behind) {
    Position first;
    count_same_color(find(ball), color, first, ahead, behind);
}

void Sequence::count_run(const Ball& ball, Position& first, int& ahead, int& behind) {
    count_same_color(find(ball), ball.color(), first, ahead, behind);
}

Sequence* Sequence::destroy_run_at(const Ball& ball, Balls& removed) {
    Position first;
    int ahead = 0, behind = 0;
    count_run(ball, first, ahead, behind);
    if (ahead + behind + 1 >= 3) return remove_run(first, ahead + behind + 1, removed);
    return nullptr;
}

Sequence* Sequence::destroy_run_on_join(const Ball& ball, Balls& removed) {
    Position first;
    int ahead = 0, behind = 0;
    count_run(ball, first, ahead, behind);
    // The ball is the last one behind the seam, so at least one match ahead is required: a run of
    // three lying wholly behind it (ahead 0, behind 2) stays.
    if (ahead >= 1 && ahead + behind + 1 >= 3) return remove_run(first, ahead + behind + 1, removed);
    return nullptr;
}

Sequence* Sequence::remove_balls(const Ball& ball, int count, Balls& removed) { return remove_run(find(ball), count, removed); }

Sequence* Sequence::remove_run(Position first, int count, Balls& removed) {
    Sequence* leading = nullptr;
    cut(first, count, removed, leading);
    for (const auto& ball : removed) game_->remove_object(ball);
    const float impulse = config::get(config::impulse_consume);
    // Applied after the cut, because the split copies the motion and then clears it on one side.
    // From rest, an impulse of 50 leaves this part at -50 and the leading part at +50.
    motion_.x -= impulse;
    if (leading) {
        leading->motion_.x += impulse;
        // Marks the gap as made by a destruction, which join() requires before it looks for a run
        // at the seam.
        leading->connection_count_ = 1;
    }
    return leading;
}

void Sequence::cut(Position first, int count, Balls& removed, Sequence*& leading) {
    removed.clear();
    removed.reserve(static_cast<std::size_t>(std::max(count, 0)));
    leading = nullptr;
    auto it = first;
    for (int i = 0; i < count && it != balls_.end(); ++i) {
        std::shared_ptr<Ball> ball = *it;
        ball->detach_from_chain();
        if (ball->type() != ball_type::plain || ball->color() != kNoColor) removed.push_back(ball);
        else game_->remove_object(ball);  // a placeholder scores nothing and goes at once
        // Ends on the first ball past the gap, where the split follows. Cutting balls 4 to 6 of 10
        // leaves 1 to 3 here and 7 to 10 in the leading chain; a run at either end leaves a single
        // chain.
        it = balls_.erase(it);
    }
    if (!balls_.empty()) leading = split_at(it);
    else game_->remove_sequence(this);
}

std::shared_ptr<Ball> Sequence::take_ball(const Ball& ball, Sequence*& leading) {
    const Position node = find(ball);
    leading = nullptr;
    if (node == balls_.end()) return nullptr;
    std::shared_ptr<Ball> taken = *node;
    Balls local;
    // Unlike remove_balls(), this gives no recoil, and a coloured ball is not reported removed; it
    // passes to the caller.
    cut(node, 1, local, leading);
    return taken;
}

Sequence* Sequence::split_at(Position position) {
    if (position == balls_.begin() || position == balls_.end()) return nullptr;
    auto chain = std::make_shared<Sequence>(game_, way_, motion_);
    chain->push_head_all(position, balls_.end());
    balls_.erase(position, balls_.end());
    game_->add_sequence(chain);
    // The head region follows the head into the new chain, while the tail region and the
    // connection count stay here.
    if (head_region_) chain->set_head_region(take_head_region());
    // The part the chain was driven by keeps its motion; the other stops.
    if (motion_.z < 0.0f || (motion_.z == 0.0f && motion_.x < 0.0f)) motion_.clear();
    else chain->motion_.clear();
    return chain.get();
}

Sequence* Sequence::split_between(const Ball& a, const Ball& b) {
    const Position pa = find(a);
    if (pa != balls_.end() && std::next(pa) != balls_.end() && std::next(pa)->get() == &b) return split_at(std::next(pa));
    // Reached when `b` is not directly ahead of `a`; the new chain then begins with `a`, which
    // parts the two if `b` is directly behind.
    return split_at(pa);
}

std::shared_ptr<Ball> Sequence::insert_placeholder(const Ball& hit, const std::shared_ptr<BallFree>& ball_free,
                                                  std::weak_ptr<BallEmpty>& placeholder_out) {
    // The point is provisional, as swap_in() gives the placeholder the place of the ball it stands
    // in for.
    auto placeholder = std::make_shared<BallEmpty>(Point(0, 0), ball_free);
    game_->add_object(placeholder);
    placeholder_out = placeholder;
    return swap_in(hit, placeholder);
}

std::shared_ptr<Ball> Sequence::swap_in(const Ball& hit, const std::shared_ptr<Ball>& replacement) {
    const Position node = find(hit);
    if (node == balls_.end()) return nullptr;
    // Holds the ball before its entry is overwritten, which could otherwise release it while it is
    // still being detached.
    std::shared_ptr<Ball> taken = *node;
    replacement->set_segment(taken->segment());
    replacement->set_position(taken->position());
    replacement->set_sequence(this);
    *node = replacement;
    taken->detach_from_chain();
    return taken;
}

// In contrast to swap_in(), no segment, position or chain link is passed on, so the replacement
// must already carry them.
void Sequence::replace_ball(const Ball& old, const std::shared_ptr<Ball>& replacement) {
    const Position node = find(old);
    if (node == balls_.end()) return;
    const std::shared_ptr<Ball> keep = *node;  // `old` may be owned only by this node
    game_->remove_object(keep);
    *node = replacement;
}

}  // namespace tolva::orx::logic
