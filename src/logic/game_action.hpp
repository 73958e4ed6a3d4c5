// Game events: what the logic tells the view happened. A record of a type code and an optional
// payload whose kind always matches the code, handed to the view synchronously by Game::post_action.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logic/point.hpp"

namespace tolva::orx::logic {

// Forward declarations are enough here, because the payloads hold balls by shared_ptr and ways by
// plain pointer, and the game is only taken by reference.
class Ball;
class Game;
class Way;

namespace action {
enum : int {
    points = 0,
    consuming_balls = 1,
    catch_bonus = 2,
    restart = 3,
    // Posted by Game::check_lost once the chains have rolled in and the delay has passed, and only
    // if lives remain. A flag keeps it to one post per lost life, and Game::load posts it again
    // when the saved flag was set.
    life_lost = 4,
    // Posted for a chain when the roll-in takes its last ball at the end mark, so several chains
    // give several events.
    sequence_roll_in_complete = 5,
    lightning = 6,
    intensify = 7,
    ball_free_hit = 8,
    explosion = 9,
    sequences_connection = 10,
    sequence_roll = 11,
    shoot = 12,
    bonus_word_complete = 13,
    letter_activate = 14,
    level_complete_effect = 15,
    level_complete_effect_start = 16,
    head_and_tail_destroing = 17,
    aiming_hit = 18,
    teleportation = 19,
    medal = 20,
    medals_stats = 21,
    // Posted by Game::lose_life as soon as the count reaches zero, before the chains roll in,
    // unlike life_lost.
    last_life_lost = 22,
    zarvok_back_home = 23,
};
}  // namespace action

// The virtual destructor makes the base polymorphic, so a receiver can use dynamic_cast to reach
// the concrete payload.
class GameActionData {
public:
    virtual ~GameActionData() = default;
};

// Nothing here checks that the code and the payload belong together; whoever builds the event must
// pair them. An event built without a payload returns null from data().
class GameAction {
public:
    explicit GameAction(int type, std::shared_ptr<GameActionData> data = nullptr)
        : data_(std::move(data)), type_(type) {}

    int type() const { return type_; }
    const std::shared_ptr<GameActionData>& data() const { return data_; }

private:
    std::shared_ptr<GameActionData> data_;
    int type_;
};

// The flag keeps a value of zero apart from no value: set_combo(0) stores {true, 0}, while an
// untouched entry stays {false, 0}.
struct ShownValue {
    bool shown = false;
    int value = 0;
};

struct GameActionPoints : GameActionData {
    Point position;
    int color = 0;
    int points = 0;
    ShownValue combo;
    ShownValue chain;
    ShownValue indirect;
    ShownValue sniper_shot;
    ShownValue high_speed;

    void set_combo(int v) { combo = {true, v}; }
    void set_chain(int v) { chain = {true, v}; }
    void set_indirect(int v) { indirect = {true, v}; }
    // Raises only the flag and leaves the value at its default of 0, so the amount carries no
    // meaning here.
    void set_sniper_shot() { sniper_shot.shown = true; }
    void set_high_speed() { high_speed.shown = true; }
};

struct GameActionConsumingBalls : GameActionData {
    explicit GameActionConsumingBalls(std::vector<std::shared_ptr<Ball>> b) : balls(std::move(b)) {}
    // Shared ownership keeps the balls alive for as long as the event lives, even after the game
    // drops them.
    std::vector<std::shared_ptr<Ball>> balls;
};

struct GameActionCatchBonus : GameActionData {
    GameActionCatchBonus(Point p, std::string b) : position(p), bonus(std::move(b)) {}
    Point position;
    std::string bonus;
};

struct GameActionSequenceRollInComplete : GameActionData {
    explicit GameActionSequenceRollInComplete(Way* w) : way(w) {}
    // Not owned: Game::load replaces the game's ways, so a receiver that keeps the event must not
    // rely on this pointer afterwards.
    Way* way;
};

struct GameActionLightning : GameActionData {
    GameActionLightning(Point p, bool i) : position(p), intensive(i) {}
    Point position;
    bool intensive;
};

struct GameActionIntensify : GameActionData {
    explicit GameActionIntensify(Point p) : position(p) {}
    Point position;
};

struct GameActionExplosion : GameActionData {
    GameActionExplosion(Point p, bool i) : position(p), intensive(i) {}
    Point position;
    bool intensive;
};

struct GameActionSequenceRoll : GameActionData {
    explicit GameActionSequenceRoll(float s) : speed(s) {}
    float speed;
};

struct GameActionLetterActivate : GameActionData {
    explicit GameActionLetterActivate(int l) : letter(l) {}
    int letter;
};

struct GameActionLevelCompleteEffect : GameActionData {
    // Points are stored only when they are to be shown: with w false and pts 500, points becomes
    // 0.
    GameActionLevelCompleteEffect(int l, Point p, bool w, int pts)
        : layer(l), position(p), with_points(w), points(w ? pts : 0) {}
    int layer;
    Point position;
    bool with_points;
    int points;
};

struct GameActionLevelCompleteEffectStart : GameActionData {
    explicit GameActionLevelCompleteEffectStart(float d) : duration(d) {}
    float duration;
};

struct GameActionHeadAndTailDestroing : GameActionData {
    // Both arguments have the same type, so swapping head and tail would still compile.
    GameActionHeadAndTailDestroing(Point head, Point tail) : head_position(head), tail_position(tail) {}
    Point head_position;
    Point tail_position;
};

struct GameActionAimingHit : GameActionData {
    explicit GameActionAimingHit(bool i) : intensive(i) {}
    bool intensive;
};

struct GameActionTeleportation : GameActionData {
    explicit GameActionTeleportation(int p) : portal(p) {}
    int portal;
};

struct GameActionMedal : GameActionData {
    // Three plain ints in the order medal, level, value; the compiler cannot catch a mix-up.
    GameActionMedal(int m, int l, int v) : medal(m), level(l), value(v) {}
    int medal;
    int level;
    int value;
};

struct GameActionMedalsStats : GameActionData {
    explicit GameActionMedalsStats(int s) : stat(s) {}
    int stat;
};

struct GameActionZarvokBackHome : GameActionData {
    explicit GameActionZarvokBackHome(Way* w) : way(w) {}
    // Not owned, under the same lifetime rule as the way in GameActionSequenceRollInComplete.
    Way* way;
};

// Builds the event with its payload and posts it through the game.
template <class Payload, class... Args>
std::shared_ptr<GameAction> make_action(int type, Args&&... args) {
    // Payload must derive from GameActionData and have a constructor that accepts the arguments.
    // The event is returned to the caller, which hands it to Game::post_action, as
    // Game::check_lost does.
    return std::make_shared<GameAction>(type, std::make_shared<Payload>(std::forward<Args>(args)...));
}

// Reports a ball or region passing a portal; a negative index means no portal was passed.
void post_teleportation(int portal, Game& game);

}  // namespace tolva::orx::logic
