// The game's bonus part: falling bonuses in flight, the six slots of timed effects, the bonus word,
// the level-complete effect, the table from which a falling bonus's kind is drawn, and the streak
// and reaction counters of the scoring.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/objects/object.hpp"
#include "logic/point.hpp"
#include "logic/way.hpp"

namespace tolva::orx::logic {

class BonusFall;
class Game;

namespace bonus_kind {
inline constexpr int empty_type = 0;
inline constexpr int wild_ball = 1;
inline constexpr int slowing = 2;
inline constexpr int go_back = 3;
inline constexpr int stop = 4;
inline constexpr int bomb = 5;
inline constexpr int lightning = 6;
inline constexpr int color_bomb = 7;
inline constexpr int pull_in = 8;
inline constexpr int intensifier = 9;
inline constexpr int progress = 10;
inline constexpr int jewel = 11;
inline constexpr int coin = 12;
inline constexpr int letter = 13;
inline constexpr int aiming_hit = 14;
inline constexpr int sequence_acceleration = 15;
}  // namespace bonus_kind

struct BonusProbability {
    int kind = 0;
    float probability = 0.0f;
};

// Skin texts the logic shows: bonus names and the bonus word. The view answers from the language
// file; a key it does not know comes back as the key itself.
class SkinTexts {
public:
    virtual ~SkinTexts() = default;
    virtual std::string text(const std::string& key) const = 0;
};

// Streak and chain-reaction state of the scoring.
struct ShotScoring {
    int reaction_combo = 1;  // chain factor of chain reactions
    int shot_streak = 0;     // consecutive shots that each destroyed balls
    bool shot_scored = false;

    // Returns true for the first destruction made directly by the current shot.
    bool register_destruction(bool by_shot, bool in_reaction);
    // A new plain shot: a shot that destroyed nothing ends the streak.
    void on_plain_shot();
};

// A timed effect in one of the bonus part's slots.
class BonusBase : public tolva::io::Object {
public:
    BonusBase(Game* game, int kind) : game_(game), kind_(kind) {}
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    virtual ~BonusBase() = default;
    // One step; true when the effect is over.
    virtual bool update(float dt) = 0;
    // The same bonus was caught again while this effect runs.
    virtual bool repeat() = 0;
    int kind() const { return kind_; }
    Game* game() const { return game_; }
    void set_game(Game* game) { game_ = game; }

protected:
    Game* game_;
    int kind_;
};

class BonusSpeed : public BonusBase {
public:
    static std::shared_ptr<BonusSpeed> slowing(Game* game);
    static std::shared_ptr<BonusSpeed> go_back(Game* game);
    static std::shared_ptr<BonusSpeed> stop(Game* game);
    BonusSpeed() : BonusBase(nullptr, 6), end_time_(0), duration_(0) {}
    BonusSpeed(Game* game, int kind, float duration);
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    bool update(float dt) override;
    bool repeat() override;
    float end_time() const { return end_time_; }
    float duration() const { return duration_; }

private:
    float end_time_;
    float duration_;
};

class BonusPullInApplier : public BonusBase {
public:
    BonusPullInApplier() : BonusBase(nullptr, 6), end_time_(0) {}
    explicit BonusPullInApplier(Game* game);
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    bool update(float dt) override;
    bool repeat() override;
    float end_time() const { return end_time_; }

private:
    float end_time_;
};

class BonusIntensifierApplier : public BonusBase {
public:
    BonusIntensifierApplier() : BonusBase(nullptr, 6), count_(0) {}
    explicit BonusIntensifierApplier(Game* game) : BonusBase(game, 4) {}
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    bool update(float) override { return try_intensify(); }
    bool repeat() override { return false; }
    bool try_intensify();

private:
    int count_ = 1;
};

// The roots of a*t^2 + b*t + c = 0, the smaller first.
void solve_quadratic(float a, float b, float c, float& t1, float& t2);

struct WordLetter {
    char letter = 0;
    bool collected = false;
};

class BonusWord : public tolva::io::Object {
public:
    BonusWord() : game_(nullptr) {}
    BonusWord(Game* game, const std::string& word);
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    virtual ~BonusWord() = default;
    virtual void reward() = 0;
    bool add_letter(char letter);
    void check_complete();
    void clear_letters();
    // Spells the word anew; nothing of it is collected then.
    void respell(const std::string& word);
    const std::vector<WordLetter>& letters() const { return letters_; }
    void set_game(Game* game) { game_ = game; }

protected:
    Game* game_;

private:
    std::vector<WordLetter> letters_;
};

class BonusWordLife : public BonusWord {
public:
    using BonusWord::BonusWord;
    BonusWordLife() = default;
    void reward() override;
};

class BonusWordBonus : public BonusWord {
public:
    using BonusWord::BonusWord;
    BonusWordBonus() = default;
    void reward() override;
};

class BonusManager {
public:
    static constexpr int kSlots = 6;

    explicit BonusManager(Game* game);
    ~BonusManager();
    BonusManager(const BonusManager&) = delete;
    BonusManager& operator=(const BonusManager&) = delete;

    void reset();
    void update(float dt);

    void set_probabilities(const std::vector<BonusProbability>& pairs);
    int choose_kind();
    void spawn_bonus(Point position);
    void spawn_jewel(Point position);
    void spawn_coin(Point position);
    int next_spawn_index() { return spawn_index_++; }
    const std::map<float, int>& kind_table() const { return kind_table_; }

    void add_effect(std::shared_ptr<BonusBase> effect);
    bool is_slowing_active() const { return static_cast<bool>(effects_[0]); }
    bool is_go_back_active() const { return static_cast<bool>(effects_[1]); }
    bool is_stop_active() const { return static_cast<bool>(effects_[2]); }
    bool is_intensifier_active() const { return static_cast<bool>(effects_[4]); }
    void clear_effects();
    void cancel_go_back_and_stop();
    void cancel_intensifier() { effects_[4].reset(); }
    const std::vector<std::shared_ptr<BonusBase>>& effects() const { return effects_; }

    ShotScoring& scoring() { return scoring_; }

    // The bonus word: the first word that knows the letter takes it.
    void add_letter(char letter);
    void collected_letters(std::vector<std::uint8_t>& out) const;
    // A letter still missing from the words; 0 when none is.
    char random_missing_letter();
    const std::vector<std::shared_ptr<BonusWord>>& words() const { return words_; }
    // Every word takes the new spelling and keeps its reward.
    void respell_words(const std::string& word);

    const std::vector<std::shared_ptr<BonusFall>>& falling() const { return falling_; }
    void update_falling(float dt);
    void add_falling(const std::shared_ptr<BonusFall>& bonus);

    void start_level_complete_effect();
    bool is_level_complete_effect_over() const;
    float effect_end_time() const { return effect_end_time_; }

    Game* game() const { return game_; }
    void save(tolva::io::OStream& s) const;
    // Reads a body into this (fresh) manager; the game binds its objects when it takes it over.
    void load(tolva::io::IStream& s);
    // Gives effects, words and falling bonuses the game, and announces the falling bonuses.
    void bind();
    const std::vector<WayPos>& effect_fronts() const { return effect_fronts_; }
    const std::vector<WayPos>& effect_explosions() const { return effect_explosions_; }
    const std::vector<const Way*>& finished_ways() const { return finished_ways_; }

private:
    void level_complete_step();

    Game* game_;
    std::vector<std::shared_ptr<BonusBase>> effects_;
    std::vector<std::shared_ptr<BonusFall>> falling_;
    std::vector<std::shared_ptr<BonusWord>> words_;
    ShotScoring scoring_;
    std::map<float, int> kind_table_;
    std::vector<WayPos> effect_fronts_;
    std::vector<WayPos> effect_explosions_;
    float next_explosion_time_;
    float effect_end_time_;
    std::vector<const Way*> finished_ways_;
    int spawn_index_ = 0;
};

}  // namespace tolva::orx::logic
