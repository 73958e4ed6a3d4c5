// Controllers: local time, the transformation and linear controllers, their stream records, the
// controlled objects' lists, and the two scopes that keep copying and reading consistent.
#include "a3d/controller.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <typeinfo>

#include "a3d/stream_checks.hpp"
#include "a3d/type_names.hpp"
#include "base/errors/exception.hpp"
#include "base/objects/factory.hpp"
#include "base/objects/ptr_io.hpp"
#include "base/streams/object_stream.hpp"

namespace tolva::g {

using a3d_io::read_finite;

namespace {

// Oldest records have no version word: their first two bytes are the low half of a u32 flag.
constexpr std::uint16_t kFirstVersion = 0xff00;
constexpr std::uint16_t kVersionWithRange = 0xff01;
constexpr std::uint16_t kVersionWithDetached = 0xff02;
// Start and end of the range union before any interpolator widens it.
constexpr float kTransformationRangeStart = 100000.0f;

// The lookup goes by the dynamic type, so a Controller pointer yields the name of its concrete
// class. A type without a registered name raises a factory exception.
const char* stored_name(const io::Object* object) {
    if (object == nullptr) return "";
    const char* name = readable_name(typeid(*object));
    if (name == nullptr) throw_factory_exception(readable_type_name(typeid(*object)));
    return name;
}

}  // namespace

// --- Controller ---------------------------------------------------------------------------------

Controller::Controller(const Controller& other)
    : io::Object(other),
      enabled(other.enabled),
      detached(other.detached),
      mode(other.mode),
      range_begin(other.range_begin),
      range_end(other.range_end),
      time_offset(other.time_offset),
      speed(other.speed),
      start_time(other.start_time),
      local_time_(other.local_time_) {
    // A controlled object that is not being copied alongside gets no copy of its own here: it
    // would belong to nobody. The owner that appends this copy points it at itself.
    if (CloneContext* context = CloneContext::current(); context != nullptr && other.controlled != nullptr) {
        // The context stores untyped addresses that were recorded as io::Object pointers, so they
        // have to be cast back to that same type.
        controlled = static_cast<io::Object*>(context->copy_of(other.controlled));
    }
}

// With start_time 10, speed 2 and time_offset 1, the absolute time 13 gives (13 - 10) * 2 + 1 = 7
// before the range is applied.
float Controller::local_time(float t) {
    if (!enabled) return local_time_;
    float local = (t - start_time) * speed + time_offset;
    // An endless range is clamped in any mode: wrapping it would multiply infinity by a zero
    // fraction and give NaN.
    if (mode == kClamp || range_end == INFINITY) {
        if (local < range_begin) local = range_begin;
        // Tested last, so the end wins where the range is inverted. A keyless transformation range
        // of 100000 to 0 clamps to 0.
        if (range_end < local) local = range_end;
    } else {
        const float length = range_end - range_begin;
        // Guards the division below. A single key, or a range no interpolator widened, has no
        // positive length.
        if (length <= 0.0f) {
            local = range_begin;
        } else {
            const float cycles = (local - range_begin) / length;
            // Floor rather than truncation keeps the fraction in 0 to 1 for times before the range
            // too. For the range 2 to 6, local 1 gives cycles -0.25, whole -1 and fraction 0.75.
            const float whole = std::floor(cycles);
            const float fraction = cycles - whole;
            // Odd cycles run backward unless the mode is kLoop. In the range 2 to 6, local 9 is
            // cycle 1 with fraction 0.75: looping gives 2 + 3 = 5, back and forth gives 6 - 3 = 3.
            // The remainder is compared with zero, not one, because fmod of a negative odd count
            // is -1.
            const bool backward = mode != kLoop && std::fmod(whole, 2.0f) != 0.0f;
            local = backward ? range_end - length * fraction : range_begin + length * fraction;
        }
    }
    local_time_ = local;
    return local;
}

// load() reads these fields back in this order. start_time and the last local time are not part of
// the record.
void Controller::save(io::OStream& s) const {
    a3d_io::write_u16(s, kVersion);
    s.write_bool(enabled);
    s.write_bool(detached);
    s.write_object(controlled, stored_name(controlled), false);
    s.write_i32(mode);
    s.write_f32(range_begin);
    s.write_f32(range_end);
    s.write_f32(time_offset);
    s.write_f32(speed);
}

void Controller::load(io::IStream& s) {
    StreamReadScope scope(s);
    const std::uint16_t version = a3d_io::read_u16(s);
    if (version < kFirstVersion) {
        // The two bytes were the low half of the enabled word of an unversioned record.
        const std::uint16_t high = a3d_io::read_u16(s);
        // An old enabled word of 1 arrives as the halves 1 and 0. The first is below 0xff00, which
        // is how such a record is told from a versioned one.
        enabled = (version | static_cast<std::uint32_t>(high) << 16) != 0;
        detached = false;
    } else if (version == kFirstVersion) {
        // This version still stores the flag in four bytes; later ones use a single byte, so the
        // width has to follow the version or every later field shifts.
        enabled = a3d_io::read_u32(s) != 0;
        detached = false;
    } else {
        enabled = a3d_io::read_u8(s) != 0;
        detached = version >= kVersionWithDetached ? a3d_io::read_u8(s) != 0 : false;
    }
    if (!s.ok()) return;
    // The scope owns the named object. The pointer kept here is a plain reference and does not
    // keep it alive.
    controlled = scope.adopt_controlled(s.read_object());
    // Records older than 0xff01 end here, and the mode, range, offset and speed keep the values
    // they had before the load.
    if (version >= kVersionWithRange && s.ok()) {
        mode = a3d_io::read_i32(s);
        range_begin = read_finite(s, "Controller range begin");
        range_end = a3d_io::read_range_end(s, "Controller range end");
        time_offset = read_finite(s, "Controller time offset");
        speed = read_finite(s, "Controller speed");
    }
}

// --- controlled objects -------------------------------------------------------------------------

void ControlledObjMixin::remove_controller(const Controller* controller) {
    // Matches by identity. Null finds the first empty entry, and a controller that is not listed
    // changes nothing.
    auto it = std::find_if(controllers.begin(), controllers.end(),
                           [&](const Ptr<Controller>& c) { return c.get() == controller; });
    if (it != controllers.end()) controllers.erase(it);
}

// The mixin is default-built because it cannot be copied; the loop below fills its list.
ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin() {
    CloneContext* current = CloneContext::current();
    std::unique_ptr<CloneContext> temporary;
    if (current == nullptr) {
        // A lone copy opens its own context, which becomes the current one until this constructor
        // ends. A controller listed twice therefore still becomes one shared copy.
        temporary = std::make_unique<CloneContext>();
        current = temporary.get();
    }
    // Controllers copied now that name the source as controlled name this copy instead.
    current->record(static_cast<const io::Object*>(&other), static_cast<io::Object*>(this));
    for (const Ptr<Controller>& c : other.controllers) {
        // Empty entries are copied as well, so every controller keeps its place in the list.
        if (!c) {
            controllers.emplace_back();
            continue;
        }
        add_controller(current->shared_copy(*c));
    }
}

void ControlledObj::save(io::OStream& s) const {
    // The count includes empty entries, which are written as null records and come back as empty
    // entries.
    s.write_u32(static_cast<std::uint32_t>(controllers.size()));
    for (const Ptr<Controller>& c : controllers) s.write_object(c.get(), stored_name(c.get()), false);
}

void ControlledObj::load(io::IStream& s) {
    // Opened before any record is read, so the scopes that nested loads open on the same stream
    // join this one and share its owners.
    StreamReadScope scope(s);
    // Each record takes at least its 4-byte key.
    const std::uint32_t count = a3d_io::read_count(s, 4, false, "Controller");
    for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
        Ptr<Controller> c = scope.adopt_controller(s.read_object());
        // A refused object also comes back as null, so the stream is checked before null is taken
        // for a genuine empty entry.
        if (!s.ok()) return;
        if (c) {
            add_controller(c);
        } else {
            controllers.emplace_back();
        }
    }
}

// A null controller is accepted and becomes an empty entry, which update() skips.
void ControlledObj::add_controller(const Ptr<Controller>& controller) {
    if (controller) controller->controlled = this;
    controllers.push_back(controller);
}

void ControlledObj::update(float t) {
    // Goes by index and asks for the size again on each pass, because a controller's update may
    // change the list and would invalidate iterators.
    for (std::size_t i = 0; i < controllers.size();) {
        // A copy keeps the controller alive while it runs, whatever it does to the list.
        const Ptr<Controller> c = controllers[i];
        if (!c) {
            ++i;
            continue;
        }
        if (c->detached) {
            // The index stays put, since the next entry moves into this place. In a list A, B, C
            // with B detached, C is handled next at index 1.
            controllers.erase(controllers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A controller shared by several objects may still point at another one, so it is turned
        // to this object just before it runs.
        c->controlled = this;
        c->update(t);
        ++i;
    }
}

void ControlledObj::adopt_controllers() {
    for (const Ptr<Controller>& c : controllers) {
        if (c) c->controlled = this;
    }
}

// --- TransformationController -------------------------------------------------------------------

void TransformationController::update(float t) {
    // When disabled, the matrix keeps its last evaluated value.
    if (enabled) evaluate(local_time(t), matrix);
}

void TransformationController::evaluate(float local, math::Matrix4& result) const {
    // Each of the three channels falls back to its fixed value on its own when it has no
    // interpolator or an empty one.
    const math::Vector3<float> p = position_keys && !position_keys->keys.empty() ? position_keys->value(local) : position;
    math::Quaternion<float> q = rotation;
    if (rotation_keys && !rotation_keys->keys.empty()) {
        q = rotation_keys->value(local);
        // Interpolated values may drift from unit length, which the rotation built below needs.
        // The fixed rotation is used as stored.
        q.normalize();
    }
    const math::Vector3<float> s = scale_keys && !scale_keys->keys.empty() ? scale_keys->value(local) : scale;
    math::Matrix4 out = math::Matrix4::identity();
    // Undoing the pivot comes first, so scale and rotation act around the pivot's origin; the
    // position is added last and is neither scaled nor turned.
    out *= pivot.inverse();
    out.scale(math::Vector4(s.x, s.y, s.z, 1.0f));
    out.rotate(math::Matrix3::rotation(q.conjugate()));
    out.translate(p);
    result = out;
}

// Position keys over 500 to 2000 and rotation keys over 300 to 1500 give 300 to 2000. The begin
// cannot exceed 100000 nor the end fall below 0, and with no interpolators the range stays
// inverted at 100000 to 0.
void TransformationController::update_range() {
    float begin = kTransformationRangeStart;
    float end = 0.0f;
    auto widen = [&](float start, float stop) {
        begin = std::min(begin, start);
        end = std::max(end, stop);
    };
    if (position_keys) widen(position_keys->range_start, position_keys->range_end);
    if (rotation_keys) widen(rotation_keys->range_start, rotation_keys->range_end);
    if (scale_keys) widen(scale_keys->range_start, scale_keys->range_end);
    key_range_begin = begin;
    key_range_end = end;
    range_begin = begin;
    range_end = end;
}

void TransformationController::save(io::OStream& s) const {
    Controller::save(s);
    io::operator<<(s, position_keys);
    io::operator<<(s, rotation_keys);
    io::operator<<(s, scale_keys);
    a3d_io::write_floats(s, {position.x, position.y, position.z});
    a3d_io::write_floats(s, {rotation.x, rotation.y, rotation.z, rotation.w});
    a3d_io::write_floats(s, {scale.x, scale.y, scale.z});
    for (const auto& row : pivot.m) {
        for (float v : row) s.write_f32(v);
    }
}

void TransformationController::load(io::IStream& s) {
    Controller::load(s);
    io::operator>>(s, position_keys);
    io::operator>>(s, rotation_keys);
    io::operator>>(s, scale_keys);
    position.x = read_finite(s, "Node position");
    position.y = read_finite(s, "Node position");
    position.z = read_finite(s, "Node position");
    rotation.x = read_finite(s, "Node rotation");
    rotation.y = read_finite(s, "Node rotation");
    rotation.z = read_finite(s, "Node rotation");
    rotation.w = read_finite(s, "Node rotation");
    scale.x = read_finite(s, "Node scale");
    scale.y = read_finite(s, "Node scale");
    scale.z = read_finite(s, "Node scale");
    for (auto& row : pivot.m) {
        for (float& v : row) v = read_finite(s, "Node pivot");
    }
    // Replaces the range that Controller::load read with one derived from the keys. A failed
    // stream leaves the range alone.
    if (s.ok()) update_range();
}

// --- LinearController ---------------------------------------------------------------------------

void LinearController::update(float t) {
    // Nothing is applied while disabled, so the controlled object keeps the last value it was
    // given.
    if (!enabled) return;
    const float local = local_time(t);
    apply(keys && !keys->keys.empty() ? keys->value(local) : default_value);
}

// Without keys the range is left inverted, from FLT_MAX to 0. The local time is then of no
// consequence, because update() applies default_value.
void LinearController::update_range() {
    float begin = FLT_MAX;
    float end = 0.0f;
    if (keys) {
        begin = std::min(begin, keys->range_start);
        end = std::max(end, keys->range_end);
    }
    key_range_begin = begin;
    key_range_end = end;
    range_begin = begin;
    range_end = end;
}

void LinearController::save(io::OStream& s) const {
    Controller::save(s);
    // The version byte that load() reads and discards; it has to stay for the fields after it to
    // line up.
    s.write_u8(0);
    io::operator<<(s, keys);
    s.write_f32(default_value);
}

void LinearController::load(io::IStream& s) {
    Controller::load(s);
    a3d_io::read_u8(s);  // version, not interpreted
    io::operator>>(s, keys);
    default_value = read_finite(s, "Controller default value");
    if (s.ok()) update_range();
}

// --- CloneContext -------------------------------------------------------------------------------

namespace {
CloneContext* g_current_clone_context = nullptr;
}

// Contexts form a stack through previous_, so they have to end in the reverse order of their
// creation.
CloneContext::CloneContext() : previous_(g_current_clone_context) { g_current_clone_context = this; }

CloneContext::~CloneContext() { g_current_clone_context = previous_; }

CloneContext* CloneContext::current() { return g_current_clone_context; }

void* CloneContext::copy_of(const void* source) const {
    auto it = copies_.find(source);
    return it != copies_.end() ? it->second : nullptr;
}

void CloneContext::record(const void* source, void* copy) { copies_[source] = copy; }

// Each source gets one copy per context: a second request returns the same shared pointer, which
// is what keeps controllers shared among copied objects.
Ptr<Controller> CloneContext::shared_copy(const Controller& source) {
    if (auto it = shared_copies_.find(&source); it != shared_copies_.end()) return it->second;
    Ptr<Controller> result;
    if (void* raw = copy_of(static_cast<const io::Object*>(&source))) {
        result.reset(static_cast<Controller*>(static_cast<io::Object*>(raw)), nullptr);
    } else {
        // The factory is found by the source's concrete class, so the copy is not cut down to the
        // Controller base.
        const char* name = stored_name(&source);
        AbstractFactory* factory = find_factory(name);
        if (factory == nullptr) throw_factory_exception(name);
        void* storage = factory->allocate();
        if (storage == nullptr) throw_factory_exception(factory->name());
        // Recorded before it is built, so references back to the source reach the copy.
        record(static_cast<const io::Object*>(&source), storage);
        try {
            // The cast to void yields the start of the complete object, which the untyped factory
            // call needs.
            factory->uninitialized_copy(storage, dynamic_cast<const void*>(&source));
        } catch (...) {
            // The address is forgotten before the storage is freed, or later lookups would return
            // a dangling pointer. No destructor runs, because the copy was never completed.
            copies_.erase(static_cast<const io::Object*>(&source));
            ::operator delete(storage);
            throw;
        }
        // Every factory product is a single-inheritance chain over io::Object, which sits first.
        result.reset(static_cast<Controller*>(static_cast<io::Object*>(storage)), nullptr);
    }
    shared_copies_.emplace(&source, result);
    return result;
}

// --- StreamReadScope ----------------------------------------------------------------------------

struct StreamReadScope::State {
    io::IStream* stream = nullptr;
    // Keyed by the address the stream returned, so repeated references to one object find the same
    // owner.
    std::unordered_map<void*, Ptr<Controller>> controllers;
    std::unordered_map<void*, Ptr<io::Object>> controlled;
    // Objects the stream made for a place they do not fit; they go with the scope.
    std::vector<Ptr<io::Object>> refused;
};

namespace {
// Points at the state of the innermost stream being read on this thread; null when none is.
thread_local StreamReadScope::State* g_read_state = nullptr;
}

StreamReadScope::StreamReadScope(io::IStream& s) : stream_(s), state_(nullptr), previous_(g_read_state), owns_(false) {
    // The same stream joins the existing state and owns nothing. Another stream read in the middle
    // gets a state of its own, and the outer one is put back when that scope ends.
    if (g_read_state != nullptr && g_read_state->stream == &s) {
        state_ = g_read_state;
    } else {
        state_ = new State();
        state_->stream = &s;
        owns_ = true;
        g_read_state = state_;
    }
}

StreamReadScope::~StreamReadScope() {
    if (owns_) {
        // Restored before the delete, so a destructor that runs during it cannot reach the dying
        // state. Adopted controllers live on through the lists that hold them.
        g_read_state = previous_;
        delete state_;
    }
}

// An object that fits nowhere would otherwise have no owner and leak, so the scope keeps it until
// it ends.
void StreamReadScope::take_refused(void* object) {
    // One that a pointer read or this scope already owns keeps its owner.
    if (stream_.claimed_by_pointer(object) || state_->controllers.count(object) != 0 ||
        state_->controlled.count(object) != 0) {
        return;
    }
    Ptr<io::Object> owner(static_cast<io::Object*>(object));
    stream_.hold_counter(owner.refs(), object);
    state_->refused.push_back(owner);
}

Ptr<Controller> StreamReadScope::adopt_controller(void* object) {
    if (object == nullptr) return {};
    // Looked up first, because wrapping the raw pointer a second time would start a second count
    // and delete the object twice.
    if (auto it = state_->controllers.find(object); it != state_->controllers.end()) return it->second;
    auto* controller = dynamic_cast<Controller*>(static_cast<io::Object*>(object));
    // An object has one owner, so one already held by a pointer record or listed as controlled is
    // refused even if it is a controller.
    if (controller == nullptr || stream_.claimed_by_pointer(object) || state_->controlled.count(object) != 0) {
        take_refused(object);
        a3d_io::refuse(stream_, "A controller list names an object that is not a controller.");
        return {};
    }
    Ptr<Controller> shared(controller);
    // The stream takes a share too, which tells its pointer reads that this object has an owner.
    stream_.hold_counter(shared.refs(), object);
    state_->controllers.emplace(object, shared);
    return shared;
}

// Returns a plain pointer while the state keeps the owner, so a controller and the object it names
// do not keep each other alive in a cycle.
io::Object* StreamReadScope::adopt_controlled(void* object) {
    if (object == nullptr) return nullptr;
    if (state_->controlled.count(object) != 0) return static_cast<io::Object*>(object);
    auto* target = static_cast<io::Object*>(object);
    if (dynamic_cast<ControlledObj*>(target) == nullptr || stream_.claimed_by_pointer(object) ||
        state_->controllers.count(object) != 0) {
        take_refused(object);
        a3d_io::refuse(stream_, "A controller names an object that cannot be controlled.");
        return nullptr;
    }
    Ptr<io::Object> owner(target);
    stream_.hold_counter(owner.refs(), object);
    state_->controlled.emplace(object, owner);
    return target;
}

}  // namespace tolva::g
