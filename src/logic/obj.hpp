// The base of every positioned object of the game logic (balls, platform, lift, door, falling
// bonuses, creature regions), and the named properties through which the view hangs its own drawing
// data on a logic object without the logic knowing their kinds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/objects/object.hpp"
#include "logic/point.hpp"

namespace tolva::orx::logic {

class Game;
class Obj;

class ObjProperty {
public:
    virtual ~ObjProperty() = default;
    virtual void on_game_set(Game& game);
    virtual void on_game_unset(Game& game);
    // A notification with one word of data; nothing in the logic sends it.
    virtual void on_notify(int value);

    Obj* owner() const { return owner_; }
    void set_owner(Obj* owner) { owner_ = owner; }

private:
    Obj* owner_ = nullptr;
};

// A sub-object that follows its owner in and out of the game and is stepped with it.
class ObjAttachment {
public:
    virtual ~ObjAttachment() = default;
    virtual void on_attach() {}
    virtual void on_detach() {}
    virtual void update(float dt) = 0;
};

class Obj : public tolva::io::Object {
public:
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    Obj(Point position, int layer);
    Obj(const Obj& other);
    Obj& operator=(const Obj&) = delete;
    virtual ~Obj();

    virtual std::shared_ptr<Obj> clone() const;
    virtual void update(float dt);
    virtual void on_attach();
    virtual void on_detach();
    virtual void on_game_set();

    Game* game() const { return game_; }
    // Relinks the object without the game's object callbacks (loading, owners of sub-objects).
    void set_game(Game* game);

    Point& position() { return position_; }
    const Point& position() const { return position_; }
    void set_position(Point position) { position_ = position; }

    float direction() const { return direction_; }
    void set_direction(float radians);
    float angle() const { return angle_; }
    void set_angle(float radians);
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    void step(float dt);
    void attach(Game& game);
    void detach();

    bool has_property(const char* name) const;
    std::shared_ptr<ObjProperty> property(const char* name) const;
    void set_property(const char* name, std::shared_ptr<ObjProperty> property);
    std::size_t property_count() const { return properties_.size(); }

protected:
    // Restores the saved part of the object; the game link, attachments and properties are not
    // saved, so they are dropped.
    void reset_after_load(Point position, float direction, float angle, int layer);

private:
    Game* game_ = nullptr;
    Point position_;
    float direction_ = 0.0f;
    float angle_ = 0.0f;
    int layer_ = 0;
    std::vector<ObjAttachment*> attachments_;
    std::map<std::string, std::shared_ptr<ObjProperty>, std::less<>> properties_;
};

// Brings an angle into [-2*pi, 2*pi). A value that is not finite yields `fallback`, so a bad
// number can never poison a heading or a rolling phase.
float fold_angle(float radians, float fallback);

}  // namespace tolva::orx::logic
