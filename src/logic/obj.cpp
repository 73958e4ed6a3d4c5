// Logic objects: game link, position, two folded angles, layer and named properties.
#include "logic/obj.hpp"

#include "base/errors/exception.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace tolva::orx::logic {

namespace {
// Carries the state and lifecycle shared by positioned game objects. attach sets the game link
// before the object's hook and then its attachments' hooks run; step updates the object first and
// its attachments after it. Headings and rolling angles both pass through fold_angle, and named
// properties learn of their owner and game as they are set.
constexpr float kTwoPi = 6.2831855f;
}

void ObjProperty::on_game_set(Game&) {}
void ObjProperty::on_game_unset(Game&) {}
void ObjProperty::on_notify(int) {}

float fold_angle(float radians, float fallback) {
    if (!std::isfinite(radians)) return fallback;
    // One remainder instead of a subtraction loop: a huge value costs the same as a small one.
    if (radians >= kTwoPi || radians < -kTwoPi) radians = std::fmod(radians, kTwoPi);
    // The sign survives the remainder: 7.0 becomes about 0.717, and -7.0 about -0.717.
    return radians;
}

Obj::Obj(Point position, int layer) : position_(position), layer_(layer) {}

// The copy shares its property objects with the original and starts with no attachments.
Obj::Obj(const Obj& other)
    : game_(other.game_),
      position_(other.position_),
      direction_(other.direction_),
      angle_(other.angle_),
      layer_(other.layer_),
      properties_(other.properties_) {}

Obj::~Obj() = default;

std::shared_ptr<Obj> Obj::clone() const { return std::make_shared<Obj>(*this); }

void Obj::update(float) {}
void Obj::on_attach() {}
void Obj::on_detach() {}
void Obj::on_game_set() {}

void Obj::set_game(Game* game) {
    game_ = game;
    on_game_set();
}

// The current heading is the fallback, so a NaN or infinite input changes nothing.
void Obj::set_direction(float radians) { direction_ = fold_angle(radians, direction_); }
void Obj::set_angle(float radians) { angle_ = fold_angle(radians, angle_); }

void Obj::step(float dt) {
    update(dt);
    for (ObjAttachment* a : attachments_) a->update(dt);
}

void Obj::attach(Game& game) {
    game_ = &game;
    on_attach();
    for (ObjAttachment* a : attachments_) a->on_attach();
}

void Obj::detach() {
    // Runs while the game link is still set, because overrides such as Platform's use it to remove
    // their sub-objects. The attachments are told only after the link is cleared.
    on_detach();
    game_ = nullptr;
    for (ObjAttachment* a : attachments_) a->on_detach();
    attachments_.clear();
}

bool Obj::has_property(const char* name) const { return properties_.find(name) != properties_.end(); }

std::shared_ptr<ObjProperty> Obj::property(const char* name) const {
    const auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : it->second;
}

void Obj::set_property(const char* name, std::shared_ptr<ObjProperty> property) {
    if (!property) tolva::throw_logic_error(TOLVA_RAISE_POINT, std::string("Empty property for \"") + name + "\".");
    auto it = properties_.find(name);
    if (it != properties_.end()) {
        // The outgoing property hears of the loss before it is replaced, and only if the object is
        // in a game.
        if (game_) it->second->on_game_unset(*game_);
        it->second = std::move(property);
    } else {
        it = properties_.emplace(name, std::move(property)).first;
    }
    // The owner comes first, so that on_game_set can already reach it.
    it->second->set_owner(this);
    if (game_) it->second->on_game_set(*game_);
}

void Obj::reset_after_load(Point position, float direction, float angle, int layer) {
    game_ = nullptr;
    attachments_.clear();
    properties_.clear();
    position_ = position;
    direction_ = direction;
    angle_ = angle;
    layer_ = layer;
}

}  // namespace tolva::orx::logic
