// Controllers of the mesh animations: a controller maps the animation's time to its own local time
// (offset, speed, a range that clamps, loops or ping-pongs) and applies something to the object it
// controls. Controlled objects keep an ordered list of shared controllers. The transformation
// controller keys a node's 4x4 matrix; the linear controller drives one float through a setter.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "a3d/interpolator.hpp"
#include "a3d/matrix.hpp"
#include "base/objects/object.hpp"
#include "base/objects/ptr.hpp"

namespace tolva::io {
class IStream;
class OStream;
}  // namespace tolva::io

namespace tolva::g {

class Controller : public io::Object {
public:
    // The record version this program writes; 0xff00 and 0xff01 are still read.
    static constexpr std::uint16_t kVersion = 0xff02;
    // Local-time modes: clamp to the range, loop over it; any other value plays it back and forth.
    static constexpr int kClamp = 0;
    static constexpr int kLoop = 1;
    static constexpr int kPingPong = 2;

    Controller() = default;
    // Copies every field; the controlled object becomes its copy in the current clone context,
    // or none when it has not been copied (the new owner's add_controller sets it).
    Controller(const Controller& other);
    Controller& operator=(const Controller&) = delete;

    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    virtual void update(float t) = 0;
    // No controller of the system groups others; kept for the record layout's fifth slot.
    virtual bool is_group() const { return false; }

    // The local time for an absolute time (stored as the last local time); a disabled controller
    // answers its last one.
    float local_time(float t);
    float last_local_time() const { return local_time_; }

    bool enabled = true;
    // Removed from its owner's list at the owner's next update.
    bool detached = false;
    // Not owned; the owner sets it to itself before every update.
    io::Object* controlled = nullptr;
    int mode = kLoop;
    float range_begin = 0.0f;
    float range_end = INFINITY;
    float time_offset = 0.0f;
    float speed = 1.0f;
    float start_time = 0.0f;

private:
    float local_time_ = 0.0f;
};

class ControlledObjMixin {
public:
    ControlledObjMixin() = default;
    ControlledObjMixin(const ControlledObjMixin&) = delete;
    ControlledObjMixin& operator=(const ControlledObjMixin&) = delete;
    // Erases the first entry holding the controller.
    virtual void remove_controller(const Controller* controller);
    virtual ~ControlledObjMixin() = default;

    std::vector<Ptr<Controller>> controllers;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
public:
    ControlledObj() = default;
    // Copies each controller through the clone context, so controllers shared between objects
    // copied together stay shared among the copies.
    ControlledObj(const ControlledObj& other);
    ControlledObj& operator=(const ControlledObj&) = delete;

    // The body is the controller list alone.
    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    // Makes this object the controller's controlled object and appends it.
    virtual void add_controller(const Ptr<Controller>& controller);
    // Updates the controllers in list order; detached ones are dropped first.
    virtual void update(float t);
    // Points every controller of the list at this object again.
    void adopt_controllers();
};

class TransformationController : public Controller {
public:
    TransformationController() = default;
    TransformationController(const TransformationController&) = default;

    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    void update(float t) override;

    // v * inverse(pivot) * S * R * T for the keyed (or fixed) scale, rotation and position.
    void evaluate(float local, math::Matrix4& result) const;
    // The controller's range becomes the union of its interpolators' key ranges.
    void update_range();

    Ptr<Vector3Interpolator> position_keys;
    Ptr<QuaternionInterpolator> rotation_keys;
    Ptr<Vector3Interpolator> scale_keys;
    math::Vector3<float> position;
    math::Quaternion<float> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math::Vector3<float> scale{1.0f, 1.0f, 1.0f};
    float key_range_begin = 0.0f;
    float key_range_end = 1.0f;
    math::Matrix4 matrix = math::Matrix4::identity();
    math::Matrix4 pivot = math::Matrix4::identity();
};

// One float driven by keys (or a default), handed to apply.
class LinearController : public Controller {
public:
    LinearController() = default;
    LinearController(const LinearController&) = default;

    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    void update(float t) override;
    virtual void apply(float value) = 0;
    void update_range();

    Ptr<FloatInterpolator> keys;
    float default_value = 0.0f;
    float key_range_begin = 0.0f;
    float key_range_end = 1.0f;
};

// A linear controller that calls a member setter of its controlled object.
template <class T, void (T::*Setter)(float)>
class MethodLinearController final : public LinearController {
public:
    MethodLinearController() = default;
    MethodLinearController(const MethodLinearController&) = default;

    // A controlled object of another class (only a damaged file pairs them so) is left alone.
    void apply(float value) override {
        if (auto* target = dynamic_cast<T*>(controlled)) (target->*Setter)(value);
    }
};

// While it lives, copying controlled objects and controllers maps each source to one copy, so
// shared controllers stay shared and references back to an object being copied reach its copy.
class CloneContext {
public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static CloneContext* current();

    void* copy_of(const void* source) const;
    void record(const void* source, void* copy);
    // The shared copy of a controller, cloned through its factory when not yet copied.
    Ptr<Controller> shared_copy(const Controller& source);

private:
    CloneContext* previous_;
    std::unordered_map<const void*, void*> copies_;
    std::unordered_map<const void*, Ptr<Controller>> shared_copies_;
};

// While an object stream is read, the controllers that controlled objects list and the objects that
// controllers name as controlled are owned here, one owner per object however often the stream
// refers to it. Scopes of one stream nest; the outermost owns.
class StreamReadScope {
public:
    struct State;

    explicit StreamReadScope(io::IStream& s);
    ~StreamReadScope();
    StreamReadScope(const StreamReadScope&) = delete;
    StreamReadScope& operator=(const StreamReadScope&) = delete;

    // The shared controller for an object the stream made (null for null); a record of another
    // class, or one a shared-pointer record of the stream already owns, fails the stream.
    Ptr<Controller> adopt_controller(void* object);
    // The same for the object a controller names; it lives until the outermost scope ends.
    io::Object* adopt_controlled(void* object);

private:
    void take_refused(void* object);

    io::IStream& stream_;
    State* state_;
    State* previous_;
    bool owns_;
};

}  // namespace tolva::g
