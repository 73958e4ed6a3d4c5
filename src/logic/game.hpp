// The running game of one sub-level: owns the ways, the mission and every logic object, keeps
// lives, coins and score, and reports to the view only through five callbacks. Stepped by the view.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/streams/object_stream.hpp"
#include "logic/bonus.hpp"
#include "logic/game_action.hpp"
#include "logic/saturating.hpp"
#include "logic/game_settings.hpp"
#include "logic/lift.hpp"
#include "logic/medals.hpp"
#include "logic/mission.hpp"
#include "logic/obj.hpp"
#include "logic/random.hpp"
#include "logic/search.hpp"
#include "logic/speed_changer.hpp"
#include "logic/way.hpp"

namespace tolva::orx::logic {

class Ball;
class BallFree;
class Platform;
class Sequence;
class ZarvokRegion;

class Game {
public:
    using ObjectAdded = std::function<void(const std::shared_ptr<Obj>&)>;
    using ObjectChanged = std::function<void(Obj*)>;
    using ObjectRemoved = std::function<void(const std::weak_ptr<Obj>&)>;
    using ActionPosted = std::function<void(const std::shared_ptr<GameAction>&)>;
    using CursorPosition = std::function<Point()>;

    static constexpr float kNotSet = std::numeric_limits<float>::infinity();

    // Seeds the game's generator from the high-resolution clock.
    Game();
    // Fixes the seed, so that a whole game replays exactly.
    explicit Game(std::uint32_t seed);
    // Answers text keys from `texts` from the start, so the bonus word is spelt in the view's
    // language when the bonus part is built.
    Game(std::shared_ptr<const SkinTexts> texts, std::uint32_t seed);
    explicit Game(std::shared_ptr<const SkinTexts> texts);
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void clear();
    void start();
    // The game body of a saved game. Loading checks every count, index and link against the data
    // before it takes anything over: a bad body throws and leaves this game as it was.
    void save(tolva::io::OStream& s);
    void load(tolva::io::IStream& s);
    // One step of play; does nothing unless started and not paused.
    void update(float dt);
    void restart_after_life_lost();
    void lose_life();

    // Builder operations.
    void add_way(std::shared_ptr<Way> way);
    void set_contour(std::shared_ptr<Way> way);
    void set_level_settings(const GameLevelSettings& settings) { level_settings_ = settings; }
    void set_mission(std::shared_ptr<Mission> mission);
    void set_contour_speed(const Motion& speed) { contour_speed_ = speed; }
    void set_way_settings(unsigned int index, const WaySettings& settings);
    void set_level_colors(std::vector<int> colors) { level_colors_ = std::move(colors); }
    void set_object_added_callback(ObjectAdded f) { on_object_added_ = std::move(f); }
    void set_object_changed_callback(ObjectChanged f) { on_object_changed_ = std::move(f); }
    void set_object_removed_callback(ObjectRemoved f) { on_object_removed_ = std::move(f); }
    void set_action_callback(ActionPosted f) { on_action_ = std::move(f); }
    void set_cursor_callback(CursorPosition f) { cursor_position_ = std::move(f); }

    // Checks that the settings, colours and ways make a playable sub-level; throws a readable
    // error otherwise, before anything can divide by zero or loop without end.
    void check_playable() const;

    void set_medal_rule(std::shared_ptr<const MedalRule> rule) { medal_rule_ = std::move(rule); }

    // View operations.
    void pause() { ++pause_count_; }
    void resume() { --pause_count_; }
    bool is_paused() const { return pause_count_ > 0; }
    int pause_count() const { return pause_count_; }
    bool is_running() const { return running_; }
    const std::shared_ptr<Mission>& mission() const { return mission_; }
    float mission_progress() const { return mission_ ? mission_->progress() : 0.0f; }
    std::shared_ptr<GameStats> game_stats() const;
    void set_stats(const GameStats& stats);

    // Operations for the logic.
    void add_object(const std::shared_ptr<Obj>& object);
    void remove_object(const std::shared_ptr<Obj>& object);
    void object_changed(Obj* object);
    void post_action(const std::shared_ptr<GameAction>& action);
    void post(int type) { post_action(std::make_shared<GameAction>(type)); }
    Point cursor_position() const { return cursor_position_(); }
    void add_coin();
    void add_mission_progress(float percent);
    void add_score(int points) { score_ = saturating_add(score_, points); }
    void set_score(int score) { score_ = score; }

    // Chains.
    using SequenceList = std::list<std::shared_ptr<Sequence>>;
    const SequenceList& sequences() const { return sequences_; }
    void add_sequence(const std::shared_ptr<Sequence>& sequence);
    void remove_sequence(Sequence* sequence);
    bool is_removed(const Sequence* sequence) const { return removed_sequences_.count(sequence) != 0; }
    std::shared_ptr<Sequence>& sequence_ptr(const Sequence* sequence);
    bool is_before(const Sequence* a, const Sequence* b) const;
    Sequence* first_sequence_on_way(const Way* way) const;
    Sequence* last_sequence_on_way(const Way* way) const;
    Sequence* next_sequence_on_way(const Sequence* sequence) const;
    Sequence* previous_sequence_on_way(const Sequence* sequence) const;
    Sequence* most_advanced_sequence() const;
    int count_tail_regions_ahead(const Sequence* sequence) const;
    // Flying balls.
    using BallFreeList = std::list<std::shared_ptr<BallFree>>;
    const BallFreeList& balls_free() const { return balls_free_; }
    void add_ball_free(const std::shared_ptr<BallFree>& ball_free) { balls_free_.push_back(ball_free); }
    void remove_ball_free(BallFree* ball_free);
    bool is_removed(const BallFree* ball_free) const { return removed_balls_free_.count(ball_free) != 0; }
    std::shared_ptr<BallFree> ball_free_ptr(const BallFree* ball_free) const;
    void post_ball_consumed(const BallFree& ball_free);
    void check_hits();
    bool is_small_gap(const Ball& a, const Ball& b) const;

    // Lets the speed-changer set choose the chain's limit and acceleration for this step.
    void apply_speed_changers(Sequence& sequence);
    void join_sequences();
    void purge_removed();
    // Lets go of every flight and chain at once (clearing, restarting, loading, destruction).
    void drop_play_objects();
    void check_complete();
    void check_lost();

    // Spawning and the ball store.
    void spawn_step();
    std::shared_ptr<Sequence> new_sequence(Way* way, int count, int uniformity, const std::function<int()>& colors);
    bool is_back_home(const Sequence& chain) const;
    void build_store();
    void store_step();
    Sequence* move_ball_to_new_chain(Ball& ball, Way* way, int direction);
    void receive_lift_ball(const std::shared_ptr<Ball>& ball);
    void transfer_store_balls();
    LiftSystem& lift_system() { return *lift_system_; }
    const std::vector<float>& next_sequence_time() const { return next_sequence_time_; }

    // Destruction and scoring; the caller has already taken the balls out of their chains.
    void destroy_balls(const std::vector<std::shared_ptr<Ball>>& balls, bool count_for_mission, bool scored,
                       bool award_points, bool creature_destroyed, bool by_shot, int regions_ahead, const Way* way,
                       int combo_level, int knock_level, bool sniper, bool high_speed);
    static bool is_majority_color(const std::vector<std::shared_ptr<Ball>>& balls, int color);
    void reset_zarvoks_destroyed();
    void check_knock_medal(const std::weak_ptr<ZarvokRegion>& head, const std::weak_ptr<ZarvokRegion>& tail, int color);
    void forget_region(const ZarvokRegion* region);
    int medal_level(int medal, unsigned int value, bool at_least) const;
    MedalsStats& medal_stats() { return *medal_stats_; }
    ShotScoring& scoring() { return bonuses_->scoring(); }
    BonusManager& bonuses() { return *bonuses_; }
    const BonusManager& bonuses() const { return *bonuses_; }
    void set_bonus_probabilities(const std::vector<BonusProbability>& pairs) { bonuses_->set_probabilities(pairs); }
    // The view's texts; without them a key stands for its own text.
    void set_skin_texts(std::shared_ptr<const SkinTexts> texts);
    std::string skin_text(const std::string& key) const { return skin_texts_ ? skin_texts_->text(key) : key; }
    void add_life() { lives_ = saturating_add(lives_, 1); }
    // The playfield grown by one ball radius on every side.
    Rect playfield() const;
    // The shooter and the store it takes from.
    const std::shared_ptr<Platform>& platform() const { return platform_; }
    void set_platform_limits(float y, float min_x, float max_x);
    void shoot();
    void take_next_ball();
    void move_platform(float x);
    Ball* next_ball_for_platform() const;
    void take_ball_for_platform(std::shared_ptr<Ball>& slot);

    WaySettings& way_settings(const Way* way);
    bool is_feeder_way(const Way* way) const;
    std::shared_ptr<Way>& way_ptr(const Way* way);

    int lives() const { return lives_; }
    int coins() const { return coins_; }
    int score() const { return score_; }
    float time() const { return time_; }
    int roll_state() const { return roll_state_; }
    const GameLevelSettings& level_settings() const { return level_settings_; }
    const std::vector<WaySettings>& all_way_settings() const { return way_settings_; }
    const Motion& contour_speed() const { return contour_speed_; }
    const std::vector<int>& level_colors() const { return level_colors_; }
    const std::vector<std::shared_ptr<Way>>& ways() const { return ways_; }
    const std::shared_ptr<Way>& contour() const { return contour_; }
    const std::shared_ptr<Way>& supply_way() const { return supply_way_; }
    const std::shared_ptr<Way>& start_way() const { return start_way_; }
    const std::shared_ptr<Way>& end_way() const { return end_way_; }
    RandomCounter& bonus_counter() { return bonus_counter_; }
    RandomCounter& coin_counter() { return coin_counter_; }
    Random& random() { return random_; }

private:
    void post_medal(int medal, int level, int value);
    // Hand a drop to the bonus part: a falling bonus of a drawn kind, a coin, a jewel.
    void drop_bonus(Point where);
    void drop_coin(Point where);
    void drop_jewel(Point where);

    int pause_count_ = 0;
    bool running_ = false;
    int roll_state_ = 0;
    SequenceList sequences_;
    std::unordered_set<const Sequence*> removed_sequences_;
    std::shared_ptr<Platform> platform_;
    BallFreeList balls_free_;
    std::unordered_set<const BallFree*> removed_balls_free_;
    float time_ = 0.0f;
    std::vector<float> next_sequence_time_;
    float lost_deadline_ = kNotSet;
    bool life_lost_posted_ = false;
    int lives_;
    int coins_ = 0;
    int score_ = 0;
    RandomCounter bonus_counter_;
    RandomCounter coin_counter_;
    std::shared_ptr<const SkinTexts> skin_texts_;
    std::unique_ptr<BonusManager> bonuses_ = std::make_unique<BonusManager>(this);
    std::shared_ptr<Mission> mission_;
    ObjectAdded on_object_added_;
    ObjectChanged on_object_changed_;
    ObjectRemoved on_object_removed_;
    ActionPosted on_action_;
    CursorPosition cursor_position_;
    std::unique_ptr<LiftSystem> lift_system_ = std::make_unique<LiftSystem>(this);
    std::vector<std::shared_ptr<Way>> ways_;
    std::shared_ptr<Way> contour_;
    std::shared_ptr<Way> supply_way_;
    std::shared_ptr<Way> start_way_;
    std::shared_ptr<Way> end_way_;
    GameLevelSettings level_settings_;
    Motion contour_speed_;
    std::vector<WaySettings> way_settings_;
    std::vector<int> level_colors_;
    std::shared_ptr<MedalsStats> medal_stats_ = std::make_shared<MedalsStats>();
    std::shared_ptr<const MedalRule> medal_rule_;
    SpeedChangerSet speed_changers_{this};
    Random random_;
};

}  // namespace tolva::orx::logic
