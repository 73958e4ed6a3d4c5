// The bonus part: its step, the kind table, spawning, timed effects, the bonus word and the
// explosions that run back along each way when a sub-level is complete.
#include "logic/bonus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "logic/bonus_fall.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "logic/search.hpp"
#include "logic/sequence.hpp"

namespace tolva::orx::logic {

namespace {
// Drives the bonus part from BonusManager::update, which advances the level-complete explosions,
// the slot effects and the falling bonuses in that order, then checks whether a chain reaction is
// still pending. A bonus starts in a spawn method, sits both in falling_ and among the game's
// objects, and ends in update_falling, where it is either missed or applied. Timed effects enter
// through add_effect into the slot numbered by their kind and stay until their update returns
// true. End times are absolute game times, and infinity marks one not yet set, so a comparison
// with the clock simply fails.
constexpr float kNotSet = std::numeric_limits<float>::infinity();
}

// The shot_scored latch lets one shot raise the streak once, however many groups it destroys;
// later calls for the same shot return false. The reaction counter has no such latch and grows
// with each call made in a reaction.
bool ShotScoring::register_destruction(bool by_shot, bool in_reaction) {
    if (in_reaction) ++reaction_combo;
    if (by_shot && !shot_scored) {
        ++shot_streak;
        shot_scored = true;
        return true;
    }
    return false;
}

// Judges the previous shot when the next one starts. If it scored, only the latch is cleared and
// the streak lives on; if the latch is still clear, that shot destroyed nothing and the streak
// drops to 0.
void ShotScoring::on_plain_shot() {
    if (shot_scored) shot_scored = false;
    else shot_streak = 0;
}

// ---- Timed effects

BonusSpeed::BonusSpeed(Game* game, int kind, float duration)
    : BonusBase(game, kind), end_time_(game->time() + duration), duration_(duration) {}

// The kind passed here is also the slot index in BonusManager: 0, 1 and 2 are the slots that
// is_slowing_active, is_go_back_active and is_stop_active look at. Changing a number here means
// changing those accessors and cancel_go_back_and_stop too.
std::shared_ptr<BonusSpeed> BonusSpeed::slowing(Game* game) {
    return std::make_shared<BonusSpeed>(game, 0, config::get(config::time_slowing));
}
std::shared_ptr<BonusSpeed> BonusSpeed::go_back(Game* game) {
    return std::make_shared<BonusSpeed>(game, 1, config::get(config::time_go_back));
}
std::shared_ptr<BonusSpeed> BonusSpeed::stop(Game* game) {
    return std::make_shared<BonusSpeed>(game, 2, config::get(config::time_stop));
}

// The effect does nothing by itself; its presence in the slot is the effect, so this only reports
// when the time is up.
bool BonusSpeed::update(float) { return end_time_ <= game_->time(); }

// Extends from the current end, not from now, so no remaining time is lost. With a duration of 5,
// an effect begun at 10 ends at 15, and a repeat at 12 moves the end to 20.
bool BonusSpeed::repeat() {
    end_time_ += duration_;
    return true;
}

BonusPullInApplier::BonusPullInApplier(Game* game)
    : BonusBase(game, 3), end_time_(game->time() + config::get(config::time_pull_in)) {}

// Needs a nonzero a and a discriminant that is not negative. The order smaller root first holds
// for a positive a, which the caller here guarantees.
void solve_quadratic(float a, float b, float c, float& t1, float& t2) {
    const float root = std::sqrt(b * b - 4.0f * a * c);
    t1 = (-b - root) / (2.0f * a);
    t2 = (-b + root) / (2.0f * a);
}

// Steers bonuses sideways so that they reach the platform's x at the moment they fall to its
// height. The acceleration is worked out anew in each step, so it follows a moving platform.
bool BonusPullInApplier::update(float dt) {
    if (game_->time() >= end_time_) return true;
    // Half the gravity, because the fall obeys h = g * t^2 + vy * t with this g.
    const float g = config::get(config::bonus_gravitation) / 2.0f;
    // Without gravity the fall time has no answer; nothing is steered then.
    if (g <= 0.0f) return false;
    const Point p = game_->platform()->position();
    const auto falling = game_->bonuses().falling();
    for (const auto& b : falling) {
        const Point pos = b->position();
        // Only bonuses above the platform are steered. This also keeps h positive, which makes the
        // discriminant positive and gives the quadratic one negative and one positive root.
        if (!(p.y > pos.y)) continue;
        const float h = p.y - pos.y;
        float t1 = 0.0f, t = 0.0f;
        solve_quadratic(g, b->velocity().y, -h, t1, t);
        if (!(t > 0.0f)) continue;
        // Solves dx = vx * t + a * t^2 / 2 for a. With gravity 200, a height of 100 and no
        // vertical speed, t is 1; 50 units to the side with no sideways speed then give a = 100.
        float a = 2.0f * ((p.x - pos.x) - t * b->velocity().x) / (t * t);
        // Just above the platform t gets tiny and a would explode; the cap keeps the pull at 200
        // in either direction.
        if (std::fabs(a) > 200.0f) a = std::copysign(200.0f, a);
        Point v = b->velocity();
        v.x += a * dt;
        b->set_velocity(v);
    }
    return false;
}

bool BonusPullInApplier::repeat() {
    end_time_ += config::get(config::time_pull_in);
    return true;
}

// Repeats the running effects and strengthens a special ball on the platform. True means something
// took the boost, and then the intensifier is used up; false leaves it waiting in its slot, where
// update tries again in each step.
bool BonusIntensifierApplier::try_intensify() {
    bool result = false;
    const auto slots = game_->bonuses().effects();
    for (const auto& effect : slots) {
        if (!effect) continue;
        // The call stands before the || so that it runs even when result is already true. The
        // intensifier's own repeat returns false, so finding itself in the slots does not count as
        // a success.
        for (int i = 0; i < count_; ++i) result = effect->repeat() || result;
    }
    if (auto* special = dynamic_cast<BallBonus*>(game_->platform()->ball().get())) {
        for (int i = 0; i < count_; ++i) result = intensify_ball(*special) || result;
    }
    return result;
}

// ---- Bonus word

BonusWord::BonusWord(Game* game, const std::string& word) : game_(game) { respell(word); }

bool BonusWord::add_letter(char letter) {
    // The last occurrence still missing takes the letter; only when every occurrence is collected
    // does the last one take it again. Marking an occurrence already collected while an earlier one
    // is missing would leave a word with a repeated letter impossible to complete.
    std::size_t match = letters_.size();
    // Runs from the back, with letters_.size() meaning no match so far. In "noon" the first 'o'
    // marks index 2, the second index 1, and a third falls back to index 2.
    for (std::size_t i = letters_.size(); i-- > 0;) {
        if (letters_[i].letter != letter) continue;
        if (match == letters_.size()) match = i;
        if (!letters_[i].collected) {
            match = i;
            break;
        }
    }
    // False tells the manager that this word does not contain the letter at all, so it can offer
    // it to the next word.
    if (match == letters_.size()) return false;
    letters_[match].collected = true;
    game_->post_action(make_action<GameActionLetterActivate>(action::letter_activate, static_cast<int>(match)));
    check_complete();
    return true;
}

void BonusWord::check_complete() {
    // An empty word has no missing letter and would otherwise pass the loop below as complete.
    if (letters_.empty()) return;
    for (const WordLetter& l : letters_) {
        if (!l.collected) return;
    }
    game_->post(action::bonus_word_complete);
    reward();
    // Cleared after the reward so that the same word can be collected again from the start.
    clear_letters();
}

void BonusWord::clear_letters() {
    for (WordLetter& l : letters_) l.collected = false;
}

void BonusWord::respell(const std::string& word) {
    letters_.clear();
    for (char c : word) letters_.push_back(WordLetter{c, false});
}

void BonusWordLife::reward() { game_->add_life(); }

void BonusWordBonus::reward() { game_->add_score(config::get(config::points_for_word)); }

// ---- Manager

BonusManager::BonusManager(Game* game)
    : game_(game), next_explosion_time_(kNotSet), effect_end_time_(kNotSet) {
    words_.push_back(std::make_shared<BonusWordLife>(game, game->skin_text(config::kBonusWordKey)));
    effects_.resize(kSlots);
}

BonusManager::~BonusManager() = default;

// Drops running state only: the words with their collected letters and the kind table stay as they
// are. Falling bonuses must be taken out of the game's objects before the list that names them is
// cleared.
void BonusManager::reset() {
    scoring_ = ShotScoring{};
    effects_.assign(kSlots, nullptr);
    effect_explosions_.clear();
    effect_fronts_.clear();
    finished_ways_.clear();
    next_explosion_time_ = kNotSet;
    effect_end_time_ = kNotSet;
    for (const auto& b : falling_) game_->remove_object(b);
    falling_.clear();
}

void BonusManager::respell_words(const std::string& word) {
    for (const auto& w : words_) w->respell(word);
}

void BonusManager::update(float dt) {
    // Runs before the effects and the falling bonuses, so the fronts it records are the chain
    // positions at the start of this step.
    level_complete_step();
    for (auto& effect : effects_) {
        if (effect && effect->update(dt)) effect.reset();
    }
    update_falling(dt);
    // Counts the places where two chains on a feeder way are about to meet and form a matching
    // group. While one exists, the reaction combo must survive.
    int pending = 0;
    for (const auto& chain : game_->sequences()) {
        if (game_->is_removed(chain.get()) || chain->empty() || !game_->is_feeder_way(chain->way())) continue;
        if (chain->tail_region()) continue;
        Sequence* behind = game_->previous_sequence_on_way(chain.get());
        if (!behind || !Sequence::colors_meet(*behind, *chain)) continue;
        Sequence::Position first;
        int ahead = 0, back = 0, unused = 0;
        chain->count_run(chain->tail(), first, ahead, unused);
        behind->count_run(behind->head(), first, unused, back);
        // The 2 stands for the two meeting balls, which count_run leaves out. One more matching
        // ball on either side is enough: 1 + 0 + 2 = 3.
        if (ahead + back + 2 >= 3) ++pending;
    }
    // Restarting the index here makes the rising launch speeds apply among bonuses spawned between
    // two updates, not over the whole level.
    spawn_index_ = 0;
    if (pending == 0) scoring_.reaction_combo = 1;
}

// Builds a cumulative table whose keys are upper bounds in 0..1. Weights 1 and 3 give the keys
// 0.25 and 1.0. Sequence acceleration is left out of both sum and table, so it cannot be drawn
// here.
void BonusManager::set_probabilities(const std::vector<BonusProbability>& pairs) {
    kind_table_.clear();
    float total = 0.0f;
    for (const auto& p : pairs) {
        if (p.kind != bonus_kind::sequence_acceleration) total += p.probability;
    }
    float s = 0.0f;
    for (const auto& p : pairs) {
        if (p.kind == bonus_kind::sequence_acceleration || !(p.probability > 0.0f)) continue;
        s += p.probability;
        kind_table_[s / total] = p.kind;
    }
}

int BonusManager::choose_kind() {
    if (kind_table_.empty()) return bonus_kind::empty_type;
    const float r = static_cast<float>(game_->random().next()) / 32767.0f;
    // Picks the first key above r: with keys 0.25 and 1.0, 0.1 takes the first kind and 0.25
    // already the second. A draw of exactly 1 lies above no key's reach, so the last kind is taken
    // instead.
    const auto it = kind_table_.upper_bound(r);
    return it != kind_table_.end() ? it->second : std::prev(kind_table_.end())->second;
}

void BonusManager::add_falling(const std::shared_ptr<BonusFall>& bonus) {
    falling_.push_back(bonus);
    game_->add_object(bonus);
}

void BonusManager::spawn_bonus(Point position) {
    std::shared_ptr<BonusFall> bonus;
    switch (choose_kind()) {
        case bonus_kind::wild_ball: bonus = std::make_shared<BonusWildBall>(this, position); break;
        case bonus_kind::slowing: bonus = std::make_shared<BonusSlowing>(this, position); break;
        case bonus_kind::go_back: bonus = std::make_shared<BonusGoBack>(this, position); break;
        case bonus_kind::stop: bonus = std::make_shared<BonusStop>(this, position); break;
        case bonus_kind::bomb: bonus = std::make_shared<BonusBomb>(this, position); break;
        case bonus_kind::lightning: bonus = std::make_shared<BonusLightning>(this, position); break;
        case bonus_kind::color_bomb:
            // The color is drawn at the spawn from the balls then in the playfield and stays with
            // the bonus until it is caught.
            bonus = std::make_shared<BonusColorBomb>(this, position, random_color(*game_, BallColorSet(*game_, game_->playfield())));
            break;
        case bonus_kind::pull_in: bonus = std::make_shared<BonusPullIn>(this, position); break;
        case bonus_kind::intensifier: bonus = std::make_shared<BonusIntensifier>(this, position); break;
        case bonus_kind::progress: bonus = std::make_shared<BonusProgress>(this, position); break;
        case bonus_kind::jewel:
            bonus = std::make_shared<BonusJewel>(this, position, game_->random().next() % std::max(config::get(config::jewels_quantity), 1));
            break;
        case bonus_kind::coin: bonus = std::make_shared<BonusCoin>(this, position); break;
        case bonus_kind::letter: {
            // A word with no letter missing has none to drop; nothing falls then.
            const char letter = random_missing_letter();
            if (letter != 0) bonus = std::make_shared<BonusLetter>(this, position, letter);
            break;
        }
        case bonus_kind::aiming_hit: bonus = std::make_shared<BonusAimingHit>(this, position); break;
        default: break;  // no kind to draw from: nothing falls
    }
    if (bonus) add_falling(bonus);
}

void BonusManager::spawn_jewel(Point position) {
    // A quantity below one would leave no jewel value to draw.
    const int quantity = std::max(config::get(config::jewels_quantity), 1);
    add_falling(std::make_shared<BonusJewel>(this, position, game_->random().next() % quantity));
}

void BonusManager::spawn_coin(Point position) { add_falling(std::make_shared<BonusCoin>(this, position)); }

// An occupied slot keeps its effect and only has repeat called on it; the new object is dropped.
// Kinds outside the slots are ignored, which includes the 6 that default-constructed effects
// carry.
void BonusManager::add_effect(std::shared_ptr<BonusBase> effect) {
    const int slot = effect->kind();
    if (slot < 0 || slot >= kSlots) return;
    auto& held = effects_[static_cast<std::size_t>(slot)];
    if (!held) held = std::move(effect);
    else held->repeat();
}

void BonusManager::clear_effects() { effects_.assign(kSlots, nullptr); }

void BonusManager::cancel_go_back_and_stop() {
    effects_[1].reset();
    effects_[2].reset();
}

void BonusManager::add_letter(char letter) {
    for (const auto& word : words_) {
        if (word->add_letter(letter)) return;
    }
}

void BonusManager::collected_letters(std::vector<std::uint8_t>& out) const {
    for (const auto& word : words_) {
        for (const WordLetter& l : word->letters()) {
            if (l.collected) out.push_back(static_cast<std::uint8_t>(l.letter));
        }
    }
}

// A letter missing twice is listed twice, so it is twice as likely to be drawn.
char BonusManager::random_missing_letter() {
    std::vector<char> missing;
    for (const auto& word : words_) {
        for (const WordLetter& l : word->letters()) {
            if (!l.collected) missing.push_back(l.letter);
        }
    }
    if (missing.empty()) return 0;
    return missing[game_->random().index(missing.size())];
}

void BonusManager::update_falling(float dt) {
    const GameLevelSettings& s = game_->level_settings();
    for (auto it = falling_.begin(); it != falling_.end();) {
        // A copy of the pointer, not a reference: the bonus must outlive its erasure from the
        // list, since its kind is still read afterwards.
        const std::shared_ptr<BonusFall> b = *it;
        const Point p = b->position();
        if (p.x <= 0.0f) b->bounce(0);
        else if (p.x >= s.desktop_lx - 1.0f) b->bounce(1);
        if (s.desktop_ly < p.y - BonusFall::radius()) {
            game_->remove_object(b);
            it = falling_.erase(it);
            if (b->kind() != bonus_kind::sequence_acceleration) {
                game_->post_action(make_action<GameActionMedalsStats>(action::medals_stats, 3));
            }
        } else if (game_->platform()->contains(p)) {
            b->apply();
            game_->remove_object(b);
            // If the bonus is no longer in the list, the iterator is at the end and the others
            // wait for the next step.
            it = std::find(falling_.begin(), falling_.end(), b);  // apply may have changed the list
            if (it != falling_.end()) it = falling_.erase(it);
        } else {
            b->step(dt);
            ++it;
        }
    }
}

// ---- Level-complete effect

void BonusManager::start_level_complete_effect() {
    // A non-empty effect_explosions_ means the effect is running, so a second call cannot restart
    // it.
    if (!effect_explosions_.empty()) return;
    const auto& ways = game_->ways();
    if (effect_fronts_.empty()) {
        for (const auto& w : ways) effect_fronts_.push_back(w->entry_mark());
    }
    effect_explosions_.resize(ways.size());
    const float speed = config::get(config::explosions_interval_path) / config::get(config::explosions_interval_time);
    float longest = 0.0f;
    for (std::size_t i = ways.size(); i-- > 0;) {
        effect_explosions_[i] = ways[i]->third_mark();
        // The explosions cover one path interval per time interval, so distance over speed is the
        // way's duration; the longest is announced with the start event.
        const float t = ways[i]->distance_between(effect_fronts_[i], effect_explosions_[i]) / speed;
        longest = std::max(longest, t);
    }
    next_explosion_time_ = game_->time();
    game_->post_action(make_action<GameActionLevelCompleteEffectStart>(action::level_complete_effect_start, longest));
}

bool BonusManager::is_level_complete_effect_over() const { return effect_end_time_ <= game_->time(); }

void BonusManager::level_complete_step() {
    const auto& ways = game_->ways();
    if (effect_explosions_.empty()) {
        // Until the effect starts, the front of each way follows the head of its leading chain, or
        // the entry mark if the way has none. Once it runs, the fronts stay frozen as the points
        // where the explosions stop.
        if (effect_fronts_.empty()) effect_fronts_.assign(ways.size(), WayPos{-1, Point(0, 0)});
        for (std::size_t i = ways.size(); i-- > 0;) {
            const Sequence* lead = game_->last_sequence_on_way(ways[i].get());
            effect_fronts_[i] = lead ? lead->head().way_position() : ways[i]->entry_mark();
        }
        return;
    }
    const float now = game_->time();
    if (now >= next_explosion_time_) {
        // Counted from now, so a long step yields one explosion per way and not a burst to catch
        // up.
        next_explosion_time_ = now + config::get(config::explosions_interval_time);
        for (std::size_t i = ways.size(); i-- > 0;) {
            const Way* way = ways[i].get();
            // A finished way is skipped for good, so its points are paid once.
            if (std::find(finished_ways_.begin(), finished_ways_.end(), way) != finished_ways_.end()) continue;
            WayPos& explosion = effect_explosions_[i];
            const WayPos& front = effect_fronts_[i];
            if (way->is_ahead(explosion, front)) {
                game_->post_action(make_action<GameActionLevelCompleteEffect>(action::level_complete_effect,
                                                                              way->layer(explosion.segment), explosion.point,
                                                                              false, 0));
                float back = -config::get(config::explosions_interval_path);
                int portal = -1;
                way->move(explosion, back, portal);
            } else {
                finished_ways_.push_back(way);
                const float d = way->distance_to_end_mark(front);
                // A way without an end mark has no free length to pay for.
                const int points = std::isfinite(d)
                                       ? (static_cast<int>(d * config::get(config::points_for_path)) + 1) / 50 * 50
                                       : 0;
                game_->post_action(make_action<GameActionLevelCompleteEffect>(
                    action::level_complete_effect, way->layer(front.segment), front.point, true, points));
                game_->add_score(points);
            }
        }
    }
    // Set once, when the last way has finished; until then the end time is infinite and
    // is_level_complete_effect_over stays false.
    if (finished_ways_.size() == ways.size() && effect_end_time_ == kNotSet) {
        effect_end_time_ = now + config::get(config::time_after_last_explosion);
    }
}

}  // namespace tolva::orx::logic
