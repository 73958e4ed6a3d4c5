// The nine speed-changer states of feeder chains, in priority order: the first whose condition
// holds sets the chain's speed limit and acceleration for this step. They keep no state of their
// own; a chain's state is read back from its motion, regions, size and neighbours.
#pragma once

#include <memory>
#include <vector>

namespace tolva::orx::logic {

class Game;
class Sequence;

class SpeedChanger {
public:
    explicit SpeedChanger(Game* game) : game_(game) {}
    virtual ~SpeedChanger() = default;
    virtual bool condition(const Sequence& chain) const = 0;
    virtual void apply(Sequence& chain) const = 0;

protected:
    Game* game_;
};

namespace speed_changer {

#define ZARVOK_SPEED_CHANGER(Name)                                  \
    class Name : public SpeedChanger {                              \
    public:                                                         \
        using SpeedChanger::SpeedChanger;                           \
        bool condition(const Sequence& chain) const override;       \
        void apply(Sequence& chain) const override;                 \
    };
ZARVOK_SPEED_CHANGER(RollIn)
ZARVOK_SPEED_CHANGER(RollOut)
ZARVOK_SPEED_CHANGER(SameColorConnection)
ZARVOK_SPEED_CHANGER(BonusGoBack)
ZARVOK_SPEED_CHANGER(BonusStop)
ZARVOK_SPEED_CHANGER(SmallSeqs)
ZARVOK_SPEED_CHANGER(BonusSlowing)
ZARVOK_SPEED_CHANGER(UsualMovement)
ZARVOK_SPEED_CHANGER(Idle)
#undef ZARVOK_SPEED_CHANGER

}  // namespace speed_changer

class SpeedChangerSet {
public:
    explicit SpeedChangerSet(Game* game);
    // Chooses and applies the first state that holds; chains off the feeder ways are left alone.
    void change_speed(Sequence& chain) const;
    void rebuild(Game* game);

private:
    Game* game_;
    std::vector<std::shared_ptr<SpeedChanger>> changers_;
};

}  // namespace tolva::orx::logic
