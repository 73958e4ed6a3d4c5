// Chain spawning on the feeder ways, creatures pushed back home, and the ball store around the
// platform: its colour bookkeeping, clean-up, cap, refill through the lift and side transfers.
#include <algorithm>
#include <array>
#include <set>

#include "logic/ball_free.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "logic/search.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {

// Colours outside 1 to 8 are refused, which keeps an accepted ball's colour a valid index into the
// nine records of store_step.
bool store_color(const Ball& b) { return b.type() == ball_type::plain && b.color() >= 1 && b.color() <= 8; }

}  // namespace

// is_ahead(a, b) holds when a lies further along, so the head ball must have fallen behind the
// entry mark. A head region not attached to the chain must not be ahead of the mark by itself
// either.
bool Game::is_back_home(const Sequence& chain) const {
    const auto& head = chain.head_region();
    if (!head || chain.empty()) return false;
    const Way& way = *chain.way();
    if (!head->is_attached() && !way.is_ahead(way.entry_mark(), WayPos{head->segment(), head->position()})) return false;
    return way.is_ahead(way.entry_mark(), chain.head().way_position());
}

void Game::spawn_step() {
    if (roll_state_ != 0) return;

    // ended is set when some way's leading chain has its head beyond the first hittable point. The
    // two bonuses are cancelled when no way has one, which is also the case when no chains are
    // left.
    if (bonuses_->is_go_back_active() || bonuses_->is_stop_active()) {
        bool ended = false;
        for (const auto& w : ways_) {
            const Sequence* lead = last_sequence_on_way(w.get());
            if (lead && w->is_ahead(lead->head().way_position(), w->first_hittable())) {
                ended = true;
                break;
            }
        }
        if (!ended) bonuses_->cancel_go_back_and_stop();
    }

    std::vector<const Way*> considered;
    // Read from the back, the first unmarked chain met on each way is the most advanced, and
    // considered stops the ones behind it from being examined.
    for (auto it = sequences_.rbegin(); it != sequences_.rend(); ++it) {
        Sequence* chain = it->get();
        if (is_removed(chain) || !is_feeder_way(chain->way())) continue;
        if (std::find(considered.begin(), considered.end(), chain->way()) != considered.end()) continue;
        considered.push_back(chain->way());
        if (!chain->head_region() || !is_back_home(*chain)) continue;
        auto head = chain->take_head_region();
        Sequence* current = chain;
        // Folds the leading chain into the one behind until a chain with a tail region, or the
        // rearmost one, is reached. The old ball list is emptied before clear() so that clear()
        // finds none of the balls that have already moved. The entry is only marked, because the
        // outer loop still walks the list.
        while (!current->tail_region()) {
            Sequence* behind = previous_sequence_on_way(current);
            if (!behind) break;
            behind->push_head_all(current->balls().begin(), current->balls().end());
            current->balls().clear();
            current->clear();
            removed_sequences_.insert(current);
            current = behind;
        }
        current->lay_out_from_head(current->way()->entry_mark());
        current->set_head_region(head);
        head->attach(current);
        if (current->tail_region()) current->tail_region()->attach(current);
        current->set_speed(0.0f);
        post_action(make_action<GameActionZarvokBackHome>(action::zarvok_back_home, current->way()));
        ++medal_stats_->zarvoks_back_home;
        const int level = medal_level(medal::zarvoks_back_home, static_cast<unsigned int>(medal_stats_->zarvoks_back_home), false);
        if (level >= 0) post_medal(medal::zarvoks_back_home, level, medal_stats_->zarvoks_back_home);
    }

    std::vector<std::size_t> totals(ways_.size(), 0);
    std::vector<bool> occupied(ways_.size(), false);
    for (const auto& chain : sequences_) {
        if (is_removed(chain.get()) || chain->empty()) continue;
        for (std::size_t i = 0; i < ways_.size(); ++i) {
            if (ways_[i].get() != chain->way()) continue;
            totals[i] += chain->size();
            if (ways_[i]->distance_past_entry(chain->tail().way_position()) < way_settings_[i].path_for_next_sequence) {
                occupied[i] = true;
            }
        }
    }
    if (next_sequence_time_.size() < ways_.size()) next_sequence_time_.resize(ways_.size(), 0.0f);
    const unsigned int small = config::get(config::size_small_seq);
    for (std::size_t k = ways_.size(); k-- > 0;) {
        // A way waits only while all three hold: its timer is running, more than small balls
        // remain and a tail is still near the entry. With small at 10, going from 11 balls to 10
        // brings the next chain at once. The timer then restarts from the current time, so a long
        // wait is not made up for.
        if (next_sequence_time_[k] > time_ && totals[k] > small && occupied[k]) continue;
        const WaySettings& s = way_settings_[k];
        next_sequence_time_[k] = time_ + s.sequences_dtime;
        auto chain = new_sequence(ways_[k].get(), s.sequences_size, s.sequences_uniformity, [this] { return random_level_color(*this); });
        chain->motion() = s.speed_roll_out;
        chain->make_regions();
    }
}

std::shared_ptr<Sequence> Game::new_sequence(Way* way, int count, int uniformity, const std::function<int()>& colors) {
    auto chain = std::make_shared<Sequence>(this, way, way_settings(way).speed_forward);
    WayPos start = way->entry_mark();
    const float r3 = 3.0f * Ball::radius();
    // When the rearmost tail is closer than three radii to the entry, the new chain starts three
    // radii behind that tail. At a radius of 16 the centres are 48 apart and 16 stay free between
    // the balls.
    if (const Sequence* rear = first_sequence_on_way(way)) {
        if (way->distance_between(way->entry_mark(), rear->tail().way_position()) < r3) {
            start = rear->tail().way_position();
            float travelled = 0.0f;
            int portal = -1;
            way->move_by_chord(rear->tail().position(), -r3, start, travelled, portal);
        }
    }
    // Balls go in before the chain is listed, because add_sequence sorts by the tail.
    chain->add_balls(count, uniformity, start, -1, colors, true);
    add_sequence(chain);
    return chain;
}

void Game::build_store() {
    const Sequence* advanced = most_advanced_sequence();
    std::shared_ptr<RandColorForInit> bag;
    // Held by shared_ptr so that copies of the colors function draw from one bag. Without a live
    // chain on a feeder way there is no bag and level colours are drawn.
    if (advanced) bag = std::make_shared<RandColorForInit>(BallColorSet(*advanced));
    const std::function<int()> colors = [this, bag] { return bag ? bag->next_color(*this) : random_level_color(*this); };
    const int storage = static_cast<int>(level_settings_.storage);
    const Motion& cs = contour_speed_;
    // One chain starts at each end of the contour with opposite z speeds, and a single ball waits
    // on the start way. Together they ask for 2 * storage + 1 balls, the cap that store_step
    // holds: 21 for a storage of 10.
    auto a = std::make_shared<Sequence>(this, contour_.get(), Motion(0, cs.y, -cs.z));
    auto b = std::make_shared<Sequence>(this, contour_.get(), Motion(0, cs.y, cs.z));
    a->add_balls(storage, 1, contour_->first_pos(), 1, colors, false);
    b->add_balls(storage, 1, contour_->last_pos(), -1, colors, false);
    add_sequence(a);
    add_sequence(b);
    auto c = std::make_shared<Sequence>(this, start_way_.get(), cs);
    c->add_balls(1, 1, start_way_->last_pos(), -1, colors, false);
    add_sequence(c);
}

// Makes the ball a chain of its own at the first point of way, or at the last for a negative
// direction. The source chain may be left empty, so callers holding it must check it again. The
// returned chain is owned by sequences_.
Sequence* Game::move_ball_to_new_chain(Ball& ball, Way* way, int direction) {
    Sequence* from = ball.sequence();
    Sequence* leading = nullptr;
    const std::shared_ptr<Ball> taken = from->take_ball(ball, leading);
    const Motion& cs = contour_speed_;
    // A way of 10 points has segments 0 to 8, so its last point lies on segment point_count() - 2.
    const WayPos at = direction > 0 ? way->first_pos() : WayPos{way->point_count() - 2, way->points().back().point()};
    auto chain = std::make_shared<Sequence>(this, way, direction > 0 ? cs : Motion(cs.x, cs.y, -cs.z));
    taken->set_segment(at.segment);
    taken->set_position(at.point);
    chain->push_head(taken);
    add_sequence(chain);
    return chain.get();
}

// The order matters: count the store, drop colours no longer in play, enforce the cap, refill, and
// last move balls between the ways, so that each stage works on what the one before left.
void Game::store_step() {
    struct ColorRecord {
        int count = 0;
        std::vector<Ball*> candidates;
    };
    std::array<ColorRecord, 9> records;
    int store_count = 0;
    auto is_store_way = [this](const Way* w) { return w == contour_.get() || w == start_way_.get() || w == end_way_.get(); };
    for (const auto& chain : sequences_) {
        if (is_removed(chain.get()) || !is_store_way(chain->way())) continue;
        store_count += static_cast<int>(chain->size());
        for (const auto& b : chain->balls()) {
            if (!store_color(*b)) continue;
            // count is later raised by flying and held balls too, while candidates lists just
            // those lying in store chains, the ones that can be taken out.
            ++records[static_cast<std::size_t>(b->color())].count;
            records[static_cast<std::size_t>(b->color())].candidates.push_back(b.get());
        }
    }
    for (const auto& flying : balls_free_) {
        if (is_removed(flying.get()) || flying->is_connecting() || !flying->ball()) continue;
        ++store_count;
        if (store_color(*flying->ball())) ++records[static_cast<std::size_t>(flying->ball()->color())].count;
    }
    if (const auto& held = platform_->ball()) {
        ++store_count;
        if (store_color(*held)) ++records[static_cast<std::size_t>(held->color())].count;
    }

    // x_colors gathers colours from the leading chain of each way back to and including the first
    // with a tail region; y_colors gathers those on all of the feeder ways. The first decides what
    // is urgently missing, the second what may stay.
    std::set<int> x_colors, y_colors;
    for (const auto& w : ways_) {
        bool leading_creature_done = false;
        for (auto it = sequences_.rbegin(); it != sequences_.rend() && !leading_creature_done; ++it) {
            const Sequence* chain = it->get();
            if (is_removed(chain) || chain->empty() || chain->way() != w.get()) continue;
            for (const auto& b : chain->balls()) {
                if (store_color(*b)) x_colors.insert(b->color());
            }
            if (chain->tail_region()) leading_creature_done = true;
        }
    }
    for (const auto& chain : sequences_) {
        if (is_removed(chain.get()) || !is_feeder_way(chain->way())) continue;
        // Only the store's own colours count: a placeholder's colour 0 or a wild ball must never
        // be ordered up the lift.
        for (const auto& b : chain->balls()) {
            if (store_color(*b)) y_colors.insert(b->color());
        }
    }

    std::vector<std::shared_ptr<Ball>> cleared;
    // Only a ball of the store's own colours is given back: a wild ball caught as a bonus fits any
    // colour in play and would otherwise be lost at the very next step.
    if (const auto& held = platform_->ball(); held && store_color(*held) && !y_colors.count(held->color())) {
        cleared.push_back(platform_->release_ball());
    }
    for (int color = 0; color <= 8; ++color) {
        if (y_colors.count(color)) continue;
        // The chain is asked for afresh with each ball, as taking an earlier one may have changed
        // which chain holds it. cleared keeps the taken balls alive.
        for (Ball* b : records[static_cast<std::size_t>(color)].candidates) {
            Sequence* leading = nullptr;
            cleared.push_back(b->sequence()->take_ball(*b, leading));
        }
        records[static_cast<std::size_t>(color)].candidates.clear();
    }
    const int cap = 2 * static_cast<int>(level_settings_.storage) + 1;
    // store_count still includes the cleared balls, so they are subtracted. With a cap of 21, 3
    // balls on the lift, 20 counted and 1 cleared make 22, and one more has to go.
    while (cap < lift_system_->ball_count() + store_count - static_cast<int>(cleared.size())) {
        int chosen = -1;
        for (int color = 0; color <= 8; ++color) {
            const ColorRecord& r = records[static_cast<std::size_t>(color)];
            // Takes from the most numerous colour, the lowest number on a tie, and leaves at least
            // one ball of it. If no colour qualifies, the store stays above the cap.
            if (r.count >= 2 && !r.candidates.empty() && (chosen < 0 || r.count > records[static_cast<std::size_t>(chosen)].count)) {
                chosen = color;
            }
        }
        if (chosen < 0) break;
        ColorRecord& r = records[static_cast<std::size_t>(chosen)];
        --r.count;
        Ball* b = r.candidates.back();
        r.candidates.pop_back();
        Sequence* leading = nullptr;
        cleared.push_back(b->sequence()->take_ball(*b, leading));
    }
    if (!cleared.empty()) {
        for (const auto& b : cleared) remove_object(b);
        store_count -= static_cast<int>(cleared.size());
        // With all flags false the clean-up brings no points, drops or mission progress, while the
        // view still hears which balls vanished.
        destroy_balls(cleared, false, false, false, false, false, 0, nullptr, 0, 0, false, false);
    }

    if (!lift_system_->is_busy()) {
        std::vector<int> load;
        // Colours needed at the front but absent from the store are ordered first, regardless of
        // the cap.
        for (int color = 1; color <= 8; ++color) {
            if (x_colors.count(color) && records[static_cast<std::size_t>(color)].count == 0) load.push_back(color);
        }
        // Fills the free places with the scarcest colour, the lowest on a tie. With counts of 3, 1
        // and 2 for colours 1, 2 and 4 and two places free, colour 2 is chosen, rises to 2, ties
        // with 4 and is chosen again.
        while (!y_colors.empty() && static_cast<int>(load.size()) + store_count < cap) {
            int chosen = -1;
            for (int color : y_colors) {
                if (chosen < 0 || records[static_cast<std::size_t>(color)].count < records[static_cast<std::size_t>(chosen)].count) {
                    chosen = color;
                }
            }
            load.push_back(chosen);
            ++records[static_cast<std::size_t>(chosen)].count;
        }
        if (!load.empty()) lift_system_->load(load);
    }

    transfer_store_balls();
}

namespace {

struct StoreRoles {
    Sequence* s = nullptr;   // on the start way
    Sequence* e = nullptr;   // on the end way
    Sequence* as = nullptr;  // contour chain whose rear ball sits on the contour's first point
    Sequence* ns = nullptr;  // contour chain whose rear ball is within a diameter of it
    Sequence* ae = nullptr;  // the same at the contour's last point, by the leading ball
    Sequence* ne = nullptr;
};

}  // namespace

// Distances are squared: 0.25 means half a unit, d * d one ball diameter. One chain can hold
// several roles, and of several fitting chains the last in the list wins. The pointers are a
// snapshot that a transfer can outdate.
static StoreRoles find_roles(const Game& game) {
    StoreRoles roles;
    const Way* contour = game.contour().get();
    const Point c0 = contour->points().front().point();
    const Point c1 = contour->points().back().point();
    const float d = 2.0f * Ball::radius();
    for (const auto& chain : game.sequences()) {
        Sequence* c = chain.get();
        if (game.is_removed(c) || c->empty()) continue;
        if (c->way() == game.start_way().get()) roles.s = c;
        else if (c->way() == game.end_way().get()) roles.e = c;
        else if (c->way() == contour) {
            const float rear = length_squared(c->tail().position() - c0);
            const float lead = length_squared(c->head().position() - c1);
            if (rear < 0.25f) roles.as = c;
            if (rear < d * d) roles.ns = c;
            if (lead < 0.25f) roles.ae = c;
            if (lead < d * d) roles.ne = c;
        }
    }
    return roles;
}

void Game::transfer_store_balls() {
    if (!contour_ || !start_way_ || !end_way_) return;
    StoreRoles r = find_roles(*this);
    // A contour ball is sent on only while the lift is empty and both side ways are free. The
    // longer chain gives: 5 balls against 4 serve the start side, and equal sizes are decided by
    // chance.
    if (lift_system_->ball_count() == 0 && !r.s && !r.e) {
        bool serve_start = false, serve_end = false;
        if (r.as && r.ae) {
            if (r.as->size() > r.ae->size()) serve_start = true;
            else if (r.ae->size() > r.as->size()) serve_end = true;
            else if (random_.next() % 2 == 1) serve_start = true;
            else serve_end = true;
        } else if (r.as) {
            serve_start = true;
        } else if (r.ae) {
            serve_end = true;
        } else {
            return;
        }
        if (serve_start) {
            Sequence* as = r.as;
            r.s = move_ball_to_new_chain(as->tail(), start_way_.get(), +1);
            if (!as->empty() && !is_removed(as)) r.as = r.ns;
        } else if (serve_end) {
            Sequence* ae = r.ae;
            r.e = move_ball_to_new_chain(ae->head(), end_way_.get(), +1);
            if (!ae->empty() && !is_removed(ae)) r.ae = r.ne;
        }
    }
    // A transfer can empty a contour chain that also held another role; an emptied chain holds none.
    for (Sequence** role : {&r.s, &r.e, &r.as, &r.ns, &r.ae, &r.ne}) {
        if (*role && ((*role)->empty() || is_removed(*role))) *role = nullptr;
    }
    if (!r.s && !r.e) return;
    if (Ball* top = lift_system_->top_ball()) {
        // The lift's ball pushes the side chain back, then the side chain pushes the contour
        // chain. The second overlap test needs the position set by the first step.
        if (r.s && Ball::overlap(*top, r.s->head()) > 0.0f) {
            r.s->head().place_beside(*top, -1);
            if (r.ns && Ball::overlap(r.ns->tail(), r.s->head()) > 0.0f) r.ns->snap_to(r.s->head(), +1);
        }
        if (r.e && Ball::overlap(*top, r.e->head()) > 0.0f) {
            r.e->head().place_beside(*top, -1);
            if (r.ne && Ball::overlap(r.ne->head(), r.e->head()) > 0.0f) r.ne->snap_to(r.e->head(), -1);
        }
    } else {
        Sequence* side = r.s ? r.s : r.e;
        Ball* facing = r.s ? (r.ns ? &r.ns->tail() : nullptr) : (r.ne ? &r.ne->head() : nullptr);
        if (facing && Ball::hit_overlap(*facing, side->tail()) > 0.0f) side->tail().place_beside(*facing, +1);
    }
    const Point middle = start_way_->points().back().point();
    const std::size_t ns = r.ns ? r.ns->size() : 0;
    const std::size_t ne = r.ne ? r.ne->size() : 0;
    // A ball that has reached the middle crosses to the side with the shorter contour chain: at 7
    // against 5 it changes over, at equal sizes it stays. A missing chain counts as 0. The motion
    // is set again because a direction of -1 came with a reversed z.
    if (r.s && !r.s->empty() && ne < ns && length_squared(r.s->tail().position() - middle) < 0.25f) {
        Sequence* moved = move_ball_to_new_chain(r.s->head(), end_way_.get(), -1);
        moved->motion() = contour_speed_;
    } else if (r.e && !r.e->empty() && ns < ne && length_squared(r.e->tail().position() - middle) < 0.25f) {
        Sequence* moved = move_ball_to_new_chain(r.e->head(), start_way_.get(), -1);
        moved->motion() = contour_speed_;
    }
}

void Game::receive_lift_ball(const std::shared_ptr<Ball>& ball) {
    // Roles are taken before the side balls move, so ns and ne name the chains already on the
    // contour and not the single balls put there below.
    const StoreRoles r = find_roles(*this);
    const Motion& cs = contour_speed_;
    if (Sequence* s = first_sequence_on_way(start_way_.get())) {
        // The side ways give up their balls before the lift's ball takes the last point of the
        // start way. The z speed is negative at the contour's first point and positive at its
        // last, the same signs as in build_store.
        Sequence* moved = move_ball_to_new_chain(s->head(), contour_.get(), +1);
        moved->motion().y = cs.y;
        moved->motion().z = -cs.z;
        if (r.ns && Ball::hit_overlap(moved->head(), r.ns->tail()) > 0.0f) r.ns->snap_to(moved->head(), +1);
    }
    if (Sequence* e = first_sequence_on_way(end_way_.get())) {
        Sequence* moved = move_ball_to_new_chain(e->head(), contour_.get(), -1);
        moved->motion().y = cs.y;
        moved->motion().z = cs.z;
        if (r.ne && Ball::hit_overlap(moved->head(), r.ne->head()) > 0.0f) r.ne->snap_to(moved->head(), -1);
    }
    auto chain = std::make_shared<Sequence>(this, start_way_.get(), cs);
    const WayPos top = start_way_->last_pos();
    ball->set_segment(top.segment);
    ball->set_position(top.point);
    chain->push_head(ball);
    add_sequence(chain);
}

}  // namespace tolva::orx::logic
