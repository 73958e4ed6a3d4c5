// The game body of a saved game: written field by field after the removed objects are purged; read
// into a scratch copy, checked against itself, and only then taken over, so a bad save changes
// nothing in the running game.
#include <algorithm>
#include <cmath>
#include <list>
#include <stdexcept>
#include <unordered_set>

#include "base/errors/exception.hpp"
#include "logic/game.hpp"
#include "logic/stream_names.hpp"
#include "logic/stream_read.hpp"

namespace tolva::orx::logic {

using io::IStream;
using io::OStream;

void write_way_pos(OStream& s, const WayPos& p);
WayPos read_way_pos(IStream& s);

namespace {

using stream_read::count;
using stream_read::finite;
using stream_read::i32;
using stream_read::kTimeLimit;
using stream_read::seconds;
using stream_read::seconds_or_unset;
using stream_read::u8;
using stream_read::within;

void fail(const std::string& what) { stream_read::refuse(what); }

// A ball further off the stretch of its way that it names than its own radius was not put there
// by play: every step moves balls along the way, and rounding stays far below that. The tolerance
// never drops below a pixel, so a configuration with a tiny (or zero) radius cannot make rounding
// alone refuse the game's own saves.
constexpr float kMinimumOffWayTolerance = 1.0f;
// How far a stored place that follows from others may lie from where it follows: rounding only.
constexpr float kDerivedPlaceTolerance = 1e-3f;
// Shots in a row, or chain reactions of one shot: each destroys balls, and no sub-level holds a
// million of them. Kept below that, the counts can be stepped on without overflowing. The medal
// counters (sniper shots, knocks, jewels, creatures) count destructions too, and so keep to it.
constexpr int kScoringCountLimit = 1000000;
bool off_its_way(const Way& way, const WayPos& place) {
    return way.offset_from_segment(place) > std::max(Ball::radius(), kMinimumOffWayTolerance);
}

void write_counter(OStream& s, const RandomCounter& c) {
    s.write_u8(0);
    for (float v : {c.count, c.target, c.min, c.max}) s.write_f32(v);
}

RandomCounter read_counter(IStream& s) {
    u8(s);
    RandomCounter c;
    // Balls counted toward the next drop: any finite count only delays or hastens it.
    for (float* v : {&c.count, &c.target, &c.min, &c.max}) *v = finite(s, "a bonus counter");
    return c;
}

// Stops at the first failure: what was read so far is checked, and refused, by the caller.
template <class T>
std::list<std::shared_ptr<T>> read_list(IStream& s) {
    std::list<std::shared_ptr<T>> list;
    const io::u32 n = count(s);
    for (io::u32 i = 0; i < n && s.ok(); ++i) {
        std::shared_ptr<T> item;
        s >> item;
        list.push_back(std::move(item));
    }
    return list;
}

template <class T>
void write_all(OStream& s, const T& container) {
    s.write_u32(static_cast<io::u32>(container.size()));
    for (const auto& p : container) s << p;
}

}  // namespace

// ---- Medal statistics

void MedalsStats::save(OStream& s) const {
    for (int v : {sniper_red, sniper_white, sniper_grey, indirect, jewels}) s.write_i32(v);
    s.write_u32(static_cast<io::u32>(knocks.size()));
    for (const KnockEntry& k : knocks) {
        s << k.head << k.tail;
        s.write_i32(k.grey);
        s.write_i32(k.red);
        s.write_i32(k.white);
    }
    s.write_i32(zarvoks_destroyed);
    s.write_i32(zarvoks_back_home);
}

void MedalsStats::load(IStream& s) {
    for (int* v : {&sniper_red, &sniper_white, &sniper_grey, &indirect, &jewels}) *v = i32(s);
    knocks.assign(count(s), KnockEntry{});
    for (KnockEntry& k : knocks) {
        s >> k.head >> k.tail;
        k.grey = i32(s);
        k.red = i32(s);
        k.white = i32(s);
    }
    zarvoks_destroyed = i32(s);
    zarvoks_back_home = i32(s);
    const auto in_range = [](int count) { return count >= 0 && count <= kScoringCountLimit; };
    bool counts_fit = true;
    for (const int v : {sniper_red, sniper_white, sniper_grey, indirect, jewels, zarvoks_destroyed, zarvoks_back_home}) {
        counts_fit = counts_fit && in_range(v);
    }
    for (const KnockEntry& k : knocks) counts_fit = counts_fit && in_range(k.red) && in_range(k.grey) && in_range(k.white);
    if (!counts_fit) fail("a medal counter is out of range.");
}

// ---- Bonus part

void BonusManager::save(OStream& s) const {
    s.write_u8(0);
    write_all(s, effects_);
    write_all(s, falling_);
    write_all(s, words_);
    s.write_i32(scoring_.reaction_combo);
    s.write_i32(scoring_.shot_streak);
    s.write_bool(scoring_.shot_scored);
    s.write_u8(0);
    s.write_u32(static_cast<io::u32>(kind_table_.size()));
    for (const auto& [key, kind] : kind_table_) {
        s.write_f32(key);
        s.write_i32(kind);
    }
    for (const auto* v : {&effect_fronts_, &effect_explosions_}) {
        s.write_u32(static_cast<io::u32>(v->size()));
        for (const WayPos& p : *v) write_way_pos(s, p);
    }
    s.write_f32(next_explosion_time_);
    s.write_f32(effect_end_time_);
    s.write_u32(static_cast<io::u32>(finished_ways_.size()));
    for (const Way* w : finished_ways_) s << game_->way_ptr(w);
    s.write_i32(spawn_index_);
}

void BonusManager::load(IStream& s) {
    u8(s);
    effects_.assign(count(s), nullptr);
    for (auto& e : effects_) s >> e;
    falling_.assign(count(s), nullptr);
    for (auto& f : falling_) s >> f;
    words_.assign(count(s), nullptr);
    for (auto& w : words_) s >> w;
    scoring_.reaction_combo = i32(s);
    scoring_.shot_streak = i32(s);
    scoring_.shot_scored = u8(s) != 0;
    u8(s);
    kind_table_.clear();
    const io::u32 kinds = count(s);
    for (io::u32 i = 0; i < kinds && s.ok(); ++i) {
        // Any finite share draws a kind; the draw compares it with a number in [0, 1].
        const float key = finite(s, "a bonus kind's share of the draw");
        kind_table_[key] = i32(s);
    }
    for (auto* v : {&effect_fronts_, &effect_explosions_}) {
        v->assign(count(s), WayPos{});
        for (WayPos& p : *v) p = read_way_pos(s);
    }
    next_explosion_time_ = seconds_or_unset(s, "the next explosion's time");
    effect_end_time_ = seconds_or_unset(s, "the level-complete effect's end");
    finished_ways_.clear();
    const io::u32 finished = count(s);
    for (io::u32 i = 0; i < finished && s.ok(); ++i) {
        std::shared_ptr<Way> w;
        s >> w;
        s.object_map().insert(w);
        finished_ways_.push_back(w.get());
    }
    spawn_index_ = i32(s);
    for (const int c : {scoring_.reaction_combo, scoring_.shot_streak}) {
        if (c < 0 || c > kScoringCountLimit) fail("the shot scoring's counts are out of range.");
    }
    if (effects_.size() != kSlots) fail("the bonus part has the wrong number of effect slots.");
    // Every running explosion row measures from its way's front.
    if (!effect_explosions_.empty() && effect_fronts_.size() != effect_explosions_.size()) {
        fail("the level-complete effect's explosions and fronts do not match.");
    }
    for (std::size_t i = 0; i < effects_.size(); ++i) {
        if (effects_[i] && effects_[i]->kind() != static_cast<int>(i)) fail("an effect sits in another effect's slot.");
    }
    for (const auto& f : falling_) {
        if (!f || f->kind() < 1 || f->kind() > 15) fail("a falling bonus is of no known kind.");
    }
    for (const auto& w : words_) {
        if (!w) fail("the bonus part holds an empty word.");
    }
}

void BonusManager::bind() {
    for (const auto& e : effects_) {
        if (e) e->set_game(game_);
    }
    for (const auto& w : words_) w->set_game(game_);
    for (const auto& f : falling_) {
        f->set_game(game_);
        game_->add_object(f);
    }
}

// ---- Game

void Game::save(OStream& s) {
    s.write_u8(2);
    purge_removed();
    s.write_i32(0);
    s.write_bool(running_);
    s.write_i32(roll_state_);
    write_all(s, ways_);
    s << contour_ << supply_way_ << start_way_ << end_way_;
    write_all(s, sequences_);
    s << platform_;
    write_all(s, balls_free_);
    s.write_f32(time_);
    s.write_u32(static_cast<io::u32>(next_sequence_time_.size()));
    for (float t : next_sequence_time_) s.write_f32(t);
    s.write_f32(lost_deadline_);
    s.write_bool(life_lost_posted_);
    s.write_i32(lives_);
    s.write_i32(coins_);
    s.write_i32(score_);
    write_counter(s, bonus_counter_);
    write_counter(s, coin_counter_);
    bonuses_->save(s);
    s.write_u8(0);  // the speed changers keep no state
    s << mission_;
    medal_stats_->save(s);
    s.write_u8(0);
    s << lift_system_->lift() << lift_system_->door();
}

void Game::load(IStream& s) {
    const int version = u8(s);
    if (version > 2) fail("the game body is of an unknown version " + std::to_string(version) + ".");
    i32(s);  // a saved game always resumes unpaused
    const bool running = u8(s) != 0;
    const int roll_state = i32(s);
    std::vector<std::shared_ptr<Way>> ways(count(s));
    for (auto& w : ways) s >> w;
    std::shared_ptr<Way> contour, supply, start, end;
    s >> contour >> supply >> start >> end;
    SequenceList chains = read_list<Sequence>(s);
    std::shared_ptr<Platform> platform;
    s >> platform;
    BallFreeList flying = read_list<BallFree>(s);
    const float time = within(s, "the game's time", 0.0f, kTimeLimit);
    std::vector<float> next_times(count(s));
    for (float& t : next_times) t = seconds(s, "a way's next chain time");
    const float lost_deadline = seconds_or_unset(s, "the lost life's deadline");
    const bool life_lost_posted = u8(s) != 0;
    const int lives = i32(s);
    const int coins = i32(s);
    const int score = i32(s);
    const RandomCounter bonus_counter = read_counter(s);
    const RandomCounter coin_counter = read_counter(s);
    auto bonuses = std::make_unique<BonusManager>(this);
    bonuses->load(s);
    u8(s);
    std::shared_ptr<Mission> mission;
    s >> mission;
    auto medals = std::make_shared<MedalsStats>();
    if (version >= 1) medals->load(s);
    std::shared_ptr<Lift> lift;
    std::shared_ptr<Door> door;
    if (version >= 2) {
        u8(s);
        s >> lift >> door;
    }
    if (!s.ok()) fail("the game body could not be read.");

    // How the pieces fit together, before anything is taken over.
    if (roll_state < 0 || roll_state > 2 || lives < 0) fail("the game's state is out of range.");
    if (ways.size() != way_settings_.size()) {
        fail("the game has " + std::to_string(ways.size()) + " ways but the sub-level " + std::to_string(way_settings_.size()) + ".");
    }
    std::unordered_set<const Way*> known;
    auto on_way = [](const Way& w, int segment) { return segment >= -1 && segment <= w.point_count() - 1; };
    for (const auto& w : ways) {
        if (!w) fail("a way is missing.");
        known.insert(w.get());
        for (const WayPos* m : {&w->entry_mark(), &w->end_mark(), &w->third_mark(), &w->first_hittable()}) {
            if (!on_way(*w, m->segment)) fail("a way's mark stands on a segment the way does not have.");
        }
    }
    for (const auto* w : {&contour, &supply, &start, &end}) {
        if (!*w) fail("the ball store's track is missing.");
        known.insert(w->get());
    }
    if (!platform || !mission) fail("the platform or the mission is missing.");
    if (version >= 2 && (!lift || !door)) fail("the lift or its door is missing.");
    // The store's straight tracks, the lift and its door follow from the contour's two ends, as
    // setting the contour places them: stored ones elsewhere were not written by the game, and the
    // balls the store moves onto them would stand off their tracks.
    const Point contour_first = contour->points().front().point();
    const Point contour_last = contour->points().back().point();
    const Point middle((contour_first.x + contour_last.x) / 2.0f, (contour_first.y + contour_last.y) / 2.0f);
    const auto near = [](Point a, Point b) { return distance(a, b) <= kDerivedPlaceTolerance; };
    const auto runs = [&near](const Way& w, Point from, Point to) {
        return w.point_count() == 2 && w.points()[0].portal < 0 && near(w.points()[0].point(), from) &&
               near(w.points()[1].point(), to);
    };
    const Point supply_foot = supply->points().front().point();
    if (!runs(*start, contour_first, middle) || !runs(*end, contour_last, middle) ||
        !runs(*supply, Point(middle.x, supply_foot.y), middle) || supply_foot.y < middle.y) {
        fail("the ball store's tracks do not follow from its contour.");
    }
    if (lift && (!near(lift->top(), middle) || std::abs(lift->bottom().x - middle.x) > kDerivedPlaceTolerance ||
                 std::abs(door->position().x - middle.x) > kDerivedPlaceTolerance)) {
        fail("the lift does not stand under the middle of the contour.");
    }
    std::unordered_set<const void*> listed;
    for (const auto& c : chains) {
        if (!c || !listed.insert(c.get()).second) fail("a chain is missing or listed twice.");
    }
    for (const auto& f : flying) {
        if (f && !listed.insert(f.get()).second) fail("a flying ball is listed twice.");
    }
    for (const auto& c : chains) {
        if (!c->way() || !known.count(c->way())) fail("a chain runs on a way the game does not have.");
        const int last = c->way()->point_count() - 1;
        for (const auto& b : c->balls()) {
            if (b->sequence() != c.get()) fail("a ball names another chain than the one holding it.");
            if (b->segment() < -1 || b->segment() > last) fail("a ball stands on a segment its way does not have.");
            if (off_its_way(*c->way(), b->way_position())) fail("a ball lies far off the segment of its way that it names.");
        }
        for (const auto* r : {&c->head_region(), &c->tail_region()}) {
            if (*r && ((*r)->chain() != c.get() || (*r)->segment() < -1 || (*r)->segment() > last ||
                       off_its_way(*c->way(), WayPos{(*r)->segment(), (*r)->position()}))) {
                fail("a creature region does not fit its chain.");
            }
        }
    }
    // A ball outside the chains names no chain: a chain that is not in the list lives only as long
    // as the stream, and a pointer to it would outlive it.
    if (platform->ball() && platform->ball()->sequence()) fail("the platform's ball names a chain.");
    for (const auto& f : flying) {
        if (!f) fail("a flying ball is missing.");
        if (f->ball() && f->ball()->sequence()) fail("a flying ball names a chain.");
        if (!on_way(*contour, f->landing().segment)) fail("a flying ball lands off the ball store's track.");
    }
    for (const Way* w : bonuses->finished_ways()) {
        if (!known.count(w)) fail("the level-complete effect names a way the game does not have.");
    }
    for (const auto* v : {&bonuses->effect_fronts(), &bonuses->effect_explosions()}) {
        if (!v->empty() && v->size() != ways.size()) fail("the level-complete effect does not match the ways.");
        for (std::size_t i = 0; i < v->size(); ++i) {
            const int seg = (*v)[i].segment;
            if (seg < -1 || seg > ways[i]->point_count() - 1) fail("an explosion stands off its way.");
        }
    }
    next_times.resize(ways.size(), 0.0f);

    // Taken over: from here on nothing can fail. The old flights and chains are let go first.
    remove_object(platform_);
    drop_play_objects();
    pause_count_ = 0;
    running_ = running;
    roll_state_ = roll_state;
    ways_ = std::move(ways);
    contour_ = std::move(contour);
    supply_way_ = std::move(supply);
    start_way_ = std::move(start);
    end_way_ = std::move(end);
    sequences_ = std::move(chains);
    platform_ = std::move(platform);
    balls_free_ = std::move(flying);
    time_ = time;
    next_sequence_time_ = std::move(next_times);
    lost_deadline_ = lost_deadline;
    life_lost_posted_ = life_lost_posted;
    lives_ = lives;
    coins_ = coins;
    score_ = score;
    bonus_counter_ = bonus_counter;
    coin_counter_ = coin_counter;
    bonuses_->reset();
    bonuses_ = std::move(bonuses);
    bonuses_->bind();
    mission_ = std::move(mission);
    medal_stats_ = std::move(medals);
    if (version >= 2) {
        lift_system_->replace(std::move(lift), std::move(door));
    } else {
        // Older bodies kept no lift: it goes under the contour's middle, as for a new game, or the
        // next save of this game would hold a lift its own load refuses.
        lift_system_->reset();
        lift_system_->place(middle);
        lift_system_->start();
    }
    platform_->set_game(this);
    add_object(platform_);
    mission_->set_game(this);
    std::vector<std::shared_ptr<BallEmpty>> orphaned;
    for (auto it = balls_free_.begin(); it != balls_free_.end();) {
        if (!(*it)->ball()) {
            if (auto p = (*it)->placeholder().lock()) orphaned.push_back(std::move(p));
            it = balls_free_.erase(it);
        } else {
            (*it)->attach_to_game(this);
            ++it;
        }
    }
    for (const auto& c : sequences_) c->attach_to_game(this);
    // A dropped flight's reserved place would stay a gap in its chain for good.
    for (const auto& p : orphaned) {
        if (Sequence* chain = p->sequence(); chain && !is_removed(chain)) {
            Sequence* leading = nullptr;
            chain->take_ball(*p, leading);
        }
    }
    if (life_lost_posted_) post(action::life_lost);
}

}  // namespace tolva::orx::logic
