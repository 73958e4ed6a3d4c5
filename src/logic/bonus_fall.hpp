// Falling bonuses: thrown up at a random angle where balls were destroyed, they fall, spin and
// bounce off the side edges until the platform catches them (and they act) or they fall out.
#pragma once

#include <memory>
#include <string>

#include "logic/obj.hpp"

namespace tolva::orx::logic {

// Gives each falling bonus a common base and adds one derived class per effect. The base carries
// what all kinds share (manager, velocity, kind, name), while a derived class supplies apply. A
// kind with a value of its own also overrides save and load, so that the value travels with the
// base state. Default constructors make an empty bonus for load to fill.
class BonusManager;
class Sequence;

class BonusFall : public Obj {
public:
    static constexpr int kLayer = 2000;

    BonusFall();  // for loading
    BonusFall(BonusManager* manager, int kind, Point position, const std::string& name);
    // A char as last argument would pick this overload: it promotes to int, while std::string has
    // no implicit conversion from a single char.
    BonusFall(BonusManager* manager, int kind, Point position, int points);

    void update(float dt) override;
    void on_game_set() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    // What the bonus does when caught; the base part reports the catch.
    virtual void apply();

    void bounce(int side);
    static float radius();

    int kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // Returns a copy, so changing a component of the result does nothing to the flight; write the
    // whole vector back with set_velocity.
    Point velocity() const { return velocity_; }
    void set_velocity(Point v) { velocity_ = v; }
    BonusManager* manager() const { return manager_; }

protected:
    Game& owner() const;

private:
    // Not owned. Bonuses are passed around in shared pointers and can be held after the game has
    // destroyed its manager, so this must not be followed from then on.
    BonusManager* manager_ = nullptr;
    Point velocity_;
    // Stays -1 until a constructor or load gives a kind.
    int kind_ = -1;
    std::string name_;
};

// The kinds whose whole effect is one call.
#define ZARVOK_FALLING_BONUS(Name)                            \
    class Name : public BonusFall {                           \
    public:                                                   \
        Name() = default;                                     \
        Name(BonusManager* manager, Point position);          \
        void apply() override;                                \
    };
// These kinds add no fields, so the inherited save and load are enough for them.
ZARVOK_FALLING_BONUS(BonusWildBall)
ZARVOK_FALLING_BONUS(BonusSlowing)
ZARVOK_FALLING_BONUS(BonusGoBack)
ZARVOK_FALLING_BONUS(BonusStop)
ZARVOK_FALLING_BONUS(BonusBomb)
ZARVOK_FALLING_BONUS(BonusLightning)
ZARVOK_FALLING_BONUS(BonusPullIn)
ZARVOK_FALLING_BONUS(BonusIntensifier)
ZARVOK_FALLING_BONUS(BonusProgress)
ZARVOK_FALLING_BONUS(BonusCoin)
ZARVOK_FALLING_BONUS(BonusAimingHit)
#undef ZARVOK_FALLING_BONUS

class BonusColorBomb : public BonusFall {
public:
    BonusColorBomb() = default;
    BonusColorBomb(BonusManager* manager, Point position, int color);
    void apply() override;
    // The base knows nothing of the colour. Save and load must handle it in the same order
    // relative to the base state, or later reads from the stream shift.
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    int color() const { return color_; }

private:
    int color_ = 0;
};

class BonusJewel : public BonusFall {
public:
    BonusJewel() = default;
    BonusJewel(BonusManager* manager, Point position, int jewel);
    void apply() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    int jewel() const { return jewel_; }

private:
    int jewel_ = 0;
};

class BonusLetter : public BonusFall {
public:
    BonusLetter() = default;
    BonusLetter(BonusManager* manager, Point position, char letter);
    void apply() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;
    char letter() const { return letter_; }

private:
    char letter_ = 0;
};

class BonusSequenceAcceleration : public BonusFall {
public:
    BonusSequenceAcceleration() = default;
    BonusSequenceAcceleration(BonusManager* manager, Point position);
    void apply() override;
    // Takes a reference, so the caller must already have found a chain.
    void accelerate(Sequence& chain);

private:
    // Starts false in every newly built bonus, including one made for loading.
    bool applied_ = false;
};

}  // namespace tolva::orx::logic
