// The logic game's lifecycle, builder operations, callbacks and the counters of play.
#include "logic/game.hpp"

#include "base/errors/exception.hpp"
#include "base/timing/profile_timer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "logic/ball_free.hpp"
#include "logic/config.hpp"
#include "logic/platform.hpp"
#include "logic/sequence.hpp"
#include "logic/stream_read.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {

std::uint32_t clock_seed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks);
}

// How far a mark may stand from the segment it names; way files are drawn by hand and scaled.
constexpr float kMarkTolerance = 2.0f;

bool mark_on_its_segment(const Way& way, const WayPos& mark) {
    const int n = way.point_count();
    // An absent mark is written with segment -1; the game still uses the entry mark as a place,
    // so a segment beyond the way would index past its tables.
    if (mark.segment < -1 || mark.segment >= n) return false;
    if (mark.segment == -1) return true;
    const int first = std::min(mark.segment, n - 2);
    const Point a = way.points()[static_cast<std::size_t>(first)].point();
    const Point b = way.points()[static_cast<std::size_t>(first + 1)].point();
    const Point ab = b - a;
    const float len2 = length_squared(ab);
    if (len2 == 0.0f) return length_squared(mark.point - a) <= kMarkTolerance * kMarkTolerance;
    float u = dot(mark.point - a, ab) / len2;
    // The last point's mark may lie on the forward extension; every other mark lies on its segment.
    if (mark.segment == n - 1) u = std::max(u, 1.0f);
    else u = std::clamp(u, 0.0f, 1.0f);
    const Point foot = a + ab * u;
    return length_squared(mark.point - foot) <= kMarkTolerance * kMarkTolerance;
}

void check_way(const Way& way, const std::string& name) {
    if (way.point_count() < 2) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, name + " has " + std::to_string(way.point_count()) +
                                 " points; a way needs at least 2.");
    }
    for (const WayPoint& p : way.points()) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) tolva::throw_runtime_error(TOLVA_RAISE_POINT, name + " has a point that is not a number.");
    }
    for (int i = 0; i + 1 < way.point_count(); ++i) {
        if (way.points()[static_cast<std::size_t>(i)].portal < 0 && way.segment_length(i, i + 1) == 0.0f) {
            tolva::throw_runtime_error(TOLVA_RAISE_POINT, name + " repeats point " + std::to_string(i) + "; a segment needs a length.");
        }
    }
    const char* names[] = {"entry", "end", "third"};
    const WayPos* marks[] = {&way.entry_mark(), &way.end_mark(), &way.third_mark()};
    for (int m = 0; m < 3; ++m) {
        if (!mark_on_its_segment(way, *marks[m])) {
            tolva::throw_runtime_error(TOLVA_RAISE_POINT, name + ": the " + names[m] + " mark does not lie on its segment " +
                                     std::to_string(marks[m]->segment) + ".");
        }
    }
}

}  // namespace

void RandomCounter::restart(FloatRange range, Random& random) {
    min = range.min;
    max = range.max;
    count = 0.0f;
    target = random.in_range(min, max);
}

bool RandomCounter::add(float amount, Random& random) {
    count += amount;
    if (target <= count) {
        count = 0.0f;
        target = random.in_range(min, max);
        return true;
    }
    return false;
}

void post_teleportation(int portal, Game& game) {
    if (portal < 0) return;
    game.post_action(make_action<GameActionTeleportation>(action::teleportation, portal));
}

Game::Game() : Game(clock_seed()) {}

Game::Game(std::uint32_t seed)
    : platform_(std::make_shared<Platform>()), lives_(config::get(config::num_lifes)), random_(seed) {}

Game::Game(std::shared_ptr<const SkinTexts> texts, std::uint32_t seed)
    : platform_(std::make_shared<Platform>()),
      lives_(config::get(config::num_lifes)),
      skin_texts_(std::move(texts)),
      random_(seed) {}

Game::Game(std::shared_ptr<const SkinTexts> texts) : Game(std::move(texts), clock_seed()) {}

Game::~Game() {
    // The chains report their balls and regions removed while the game and its callbacks are whole;
    // left to member destruction they would call back into a half-destroyed game.
    // Flying balls go first: they take their placeholders out of chains that must still exist.
    try {
        drop_play_objects();
    } catch (...) {
    }
}

void Game::drop_bonus(Point where) { bonuses_->spawn_bonus(where); }
void Game::drop_coin(Point where) { bonuses_->spawn_coin(where); }
void Game::drop_jewel(Point where) { bonuses_->spawn_jewel(where); }

void Game::set_skin_texts(std::shared_ptr<const SkinTexts> texts) {
    skin_texts_ = std::move(texts);
    // The bonus word is spelt in the view's language; a new text table respells it, keeping no
    // letters (they were lit in the old spelling). The rest of the bonus part plays on: its kind
    // table, falling bonuses and effects, and whoever holds it or its words.
    bonuses_->respell_words(skin_text(config::kBonusWordKey));
}

Rect Game::playfield() const {
    const float r = Ball::radius();
    return Rect{-r, -r, level_settings_.desktop_lx + r, level_settings_.desktop_ly + r};
}

void Game::clear() {
    medal_stats_->reset();
    drop_play_objects();
    ways_.clear();
    contour_.reset();
    supply_way_.reset();
    start_way_.reset();
    end_way_.reset();
    way_settings_.clear();
    if (platform_) {
        platform_->reset();
        remove_object(platform_);
    }
    // Before the callbacks go: the view drops the renderers of the falling bonuses it is told of.
    bonuses_->reset();
    level_settings_ = GameLevelSettings{};
    score_ = 0;
    coins_ = 0;
    lives_ = config::get(config::num_lifes);
    time_ = 0.0f;
    next_sequence_time_.clear();
    lost_deadline_ = kNotSet;
    mission_.reset();
    bonus_counter_.zero();
    coin_counter_.zero();
    on_object_added_ = nullptr;
    on_object_removed_ = nullptr;
    on_action_ = nullptr;
    running_ = false;
    roll_state_ = 0;
    life_lost_posted_ = false;
    lift_system_->reset();
}

void Game::add_way(std::shared_ptr<Way> way) {
    way->set_open_ended();
    ways_.push_back(std::move(way));
}

void Game::set_contour(std::shared_ptr<Way> way) {
    contour_ = std::move(way);
    if (contour_->point_count() < 2) return;  // check_playable reports it
    const Point c0 = contour_->points().front().point();
    const Point c1 = contour_->points().back().point();
    const Point middle((c0.x + c1.x) / 2.0f, (c0.y + c1.y) / 2.0f);
    const unsigned int rows = 4u * level_settings_.storage + 2u;
    const Point below(middle.x, config::get(config::ball_radius) * static_cast<float>(rows) + level_settings_.desktop_ly);
    start_way_ = Way::straight(c0, middle);
    end_way_ = Way::straight(c1, middle);
    supply_way_ = Way::straight(below, middle);
    lift_system_->place(middle);
}

void Game::set_mission(std::shared_ptr<Mission> mission) {
    mission_ = std::move(mission);
    if (mission_) mission_->set_game(this);
}

void Game::set_way_settings(unsigned int index, const WaySettings& settings) {
    // Copied first: the settings may be one of our own entries, which growing the vector moves.
    const WaySettings copy = settings;
    if (index >= way_settings_.size()) way_settings_.resize(index + 1u);
    way_settings_[index] = copy;
}

void Game::check_playable() const {
    if (level_colors_.empty()) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level has no ball colours.");
    if (level_settings_.num_coins_for_life <= 0) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level must give a life for a positive number of coins, not " +
                                 std::to_string(level_settings_.num_coins_for_life) + ".");
    }
    if (ways_.empty()) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level has no ways.");
    if (way_settings_.size() != ways_.size()) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level has " + std::to_string(ways_.size()) + " ways but settings for " +
                                 std::to_string(way_settings_.size()) + ".");
    }
    for (std::size_t i = 0; i < ways_.size(); ++i) {
        check_way(*ways_[i], "Way " + std::to_string(i));
        const WaySettings& s = way_settings_[i];
        if (s.sequences_uniformity <= 0) {
            tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Way " + std::to_string(i) + " must allow runs of at least one ball.");
        }
        // A way whose chains have no ball would roll nothing in, and its empty chains would have
        // nothing for their creatures to stand on, in play or in a saved game.
        if (s.sequences_size <= 0) {
            tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Way " + std::to_string(i) + " must make chains of at least one ball, not " +
                                                              std::to_string(s.sequences_size) + ".");
        }
    }
    if (!contour_) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level has no way-contour.");
    check_way(*contour_, "The way-contour");
    // The store's lift rises from the playfield's lower edge to the contour's middle. A contour
    // whose middle lies lower than that foot would fill the store upside down, and a saved game
    // of it could not be restored.
    if (supply_way_ && supply_way_->points().front().y < supply_way_->points().back().y) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The way-contour's middle lies at y " + stream_read::number_text(supply_way_->points().back().y) +
                                                          ", below the ball store's foot at y " + stream_read::number_text(supply_way_->points().front().y) +
                                                          ": the playfield (desktop_ly " + stream_read::number_text(level_settings_.desktop_ly) +
                                                          ") is too short for it.");
    }
    if (!mission_) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level has no mission.");
    if (bonuses_->kind_table().empty()) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The sub-level gives no bonus kind a positive weight, so no bonus could fall.");
    }
}

std::shared_ptr<GameStats> Game::game_stats() const {
    auto stats = std::make_shared<GameStats>();
    stats->lives = lives_;
    stats->coins = coins_;
    stats->score = score_;
    bonuses_->collected_letters(stats->letters);
    return stats;
}

void Game::set_stats(const GameStats& stats) {
    lives_ = stats.lives;
    coins_ = stats.coins;
    score_ = stats.score;
    for (std::uint8_t letter : stats.letters) bonuses_->add_letter(static_cast<char>(letter));
}

void Game::add_object(const std::shared_ptr<Obj>& object) {
    if (on_object_added_) on_object_added_(object);
    object->attach(*this);
}

void Game::remove_object(const std::shared_ptr<Obj>& object) {
    if (on_object_removed_) on_object_removed_(object);
    object->detach();
}

void Game::object_changed(Obj* object) { on_object_changed_(object); }

void Game::post_action(const std::shared_ptr<GameAction>& action) { on_action_(action); }

void Game::set_platform_limits(float y, float min_x, float max_x) {
    if (platform_) platform_->set_limits(y, min_x, max_x);
}

void Game::shoot() {
    if (platform_) platform_->shoot();
}

void Game::take_next_ball() {
    if (platform_) platform_->take_next_ball();
}

void Game::move_platform(float x) {
    if (platform_) platform_->move_to(x);
}

Ball* Game::next_ball_for_platform() const {
    const ProfileTimer timer("Game::next_ball_for_platform()");
    if (!platform_ || !contour_) return nullptr;
    const float x = platform_->position().x;
    const Point first = contour_->points().front().point();
    const Point last = contour_->points().back().point();
    const float s = last.x < first.x ? 1.0f : -1.0f;
    const float a = (x - first.x) * s;
    const float b = (x - last.x) * -s;
    const float contour_length = contour_->distance(contour_->last_pos());
    float best = kNotSet;
    Ball* result = nullptr;
    for (const auto& chain : sequences_) {
        if (is_removed(chain.get())) continue;
        const Way* way = chain->way();
        const bool straight = way == start_way_.get() || way == end_way_.get();
        if (!straight && way != contour_.get()) continue;
        for (const auto& ball : chain->balls()) {
            float measure;
            if (straight) {
                measure = std::fabs(ball->position().x - x);
            } else {
                const float from_first = contour_->distance(ball->way_position());
                measure = std::min(std::fabs(a - from_first), std::fabs(b - (contour_length - from_first)));
            }
            if (measure < best) {
                best = measure;
                result = ball.get();
            }
        }
    }
    return result;
}

void Game::take_ball_for_platform(std::shared_ptr<Ball>& slot) {
    Ball* chosen = next_ball_for_platform();
    if (!chosen) return;
    Sequence* chain = chosen->sequence();
    if (slot) {
        slot = chain->swap_in(*chosen, slot);
    } else {
        Sequence* leading = nullptr;
        slot = chain->take_ball(*chosen, leading);
    }
}

void Game::add_coin() {
    // A count already at the top takes no more coins, and so earns no more lives from them.
    if (coins_ == saturating_add(coins_, 1)) return;
    ++coins_;
    // A sub-level that gives no lives for coins is refused when the game is built; the guard keeps
    // a game that skipped the check from dividing by zero.
    const int per_life = level_settings_.num_coins_for_life;
    if (per_life > 0 && coins_ % per_life == 0) lives_ = saturating_add(lives_, 1);
}

void Game::add_mission_progress(float percent) {
    if (mission_) mission_->add_progress(percent);
}

WaySettings& Game::way_settings(const Way* way) {
    for (std::size_t i = 0; i < ways_.size(); ++i) {
        if (ways_[i].get() == way) {
            if (i >= way_settings_.size()) way_settings_.resize(i + 1);
            return way_settings_[i];
        }
    }
    tolva::throw_logic_error(TOLVA_RAISE_POINT, "Settings asked for a way that is not a feeder way of the game.");
}

bool Game::is_feeder_way(const Way* way) const {
    return std::any_of(ways_.begin(), ways_.end(), [way](const auto& w) { return w.get() == way; });
}

std::shared_ptr<Way>& Game::way_ptr(const Way* way) {
    for (auto& w : ways_) {
        if (w.get() == way) return w;
    }
    if (contour_.get() == way) return contour_;
    if (supply_way_.get() == way) return supply_way_;
    if (start_way_.get() == way) return start_way_;
    return end_way_;
}

}  // namespace tolva::orx::logic
