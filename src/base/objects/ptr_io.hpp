// Shared pointers in object streams. A tolva::Ptr travels as the object's record followed by a
// 4-byte counter blob named "long"; pointers that share a counter write the same counter identity,
// so a reader rebuilds one object and one counter per shared group. std::shared_ptr and
// std::weak_ptr members travel in the same form through the stream's shared-pointer table.
#pragma once

#include <memory>
#include <new>

#include "base/objects/factory.hpp"
#include "base/objects/object_registry.hpp"
#include "base/streams/object_stream.hpp"
#include "base/objects/ptr.hpp"
#include "base/objects/shared_tables.hpp"

namespace tolva {

// Recreates the counter of a Ptr<T> for an object already read. Never registered.
template <class T>
class RefsIoFactory final : public AbstractFactory {
public:
    using Record = PtrRefsImpl<T*, CheckedDeleter<T>>;

    explicit RefsIoFactory(T* object) : object_(object) {}

    void* allocate() override { return ::operator new(sizeof(Record), std::nothrow); }
    // A fresh record with both counts 0; the block the stream fills is its two counts.
    void* create_obj() override {
        created_ = new Record(object_, 0, 0);
        return static_cast<PtrRefsData*>(created_);
    }
    // Only called for a record whose stored bytes could not be read. The object belongs to the
    // stream's registry by then, so only the record goes; the object is not disposed.
    void destroy_obj(void* counts) override {
        PtrRefs* record = PtrRefs::from_data(static_cast<PtrRefsData*>(counts));
        if (record == created_) created_ = nullptr;
        delete record;
    }
    void uninitialized_copy(void*, const void*) override {
        throw_factory_exception("q::Factory::uninitialized_copy(): The factory does not support this method.");
    }
    // Only the use count is stored.
    std::size_t block_size() const override { return sizeof(int); }

    PtrRefs* created() const { return created_; }

private:
    T* object_;
    Record* created_ = nullptr;
};

namespace io {

inline constexpr const char kCounterTypeName[] = "long";

template <class T>
OStream& operator<<(OStream& s, const Ptr<T>& p) {
    const T* object = p.get();
    s.write_object(static_cast<const Object*>(object), dynamic_type_name(object), false);
    if (object == nullptr) {
        s.write_blob(nullptr, 4, kCounterTypeName, false);
        return s;
    }
    // The stored use count is always 0: the count is put back after the write, also on a throw.
    PtrRefs* counter = p.refs();
    struct Restore {
        PtrRefs* counter;
        int use;
        ~Restore() { counter->use_count = use; }
    } restore{counter, counter->use_count};
    counter->use_count = 0;
    s.write_blob(static_cast<PtrRefsData*>(counter), 4, kCounterTypeName, false);
    return s;
}

namespace detail {

inline void fail_pointer(IStream& s, const char* text) {
    const TextualErrorInfo cause(text);
    s.setstate(Stream::failbit, &cause);
}

}  // namespace detail

template <class T>
IStream& operator>>(IStream& s, Ptr<T>& p) {
    Ptr<T> result;
    void* raw = s.read_object(nullptr);
    Object* loaded = static_cast<Object*>(raw);
    T* object = loaded != nullptr ? dynamic_cast<T*>(loaded) : nullptr;
    s.note_loaded_by_pointer(loaded);
    if (loaded != nullptr && object == nullptr) {
        p = Ptr<T>();
        detail::fail_pointer(s, "Shared object of an unexpected class.");
        return s;
    }

    // An object that already has its counter must not get a second one, which would delete it
    // twice: such a record gets a counter that owns nothing and is refused below.
    const bool already_owned = loaded != nullptr && s.is_owned(loaded);
    RefsIoFactory<T> factory(already_owned ? nullptr : object);
    void* block = s.read_blob(&factory);
    if (block == nullptr) {
        // An object whose counter is missing stays with the stream; the pointer stays empty.
        if (object != nullptr && s.ok()) detail::fail_pointer(s, "Shared counter missing.");
        p = Ptr<T>();
        return s;
    }
    PtrRefs* counter = nullptr;
    if (factory.created() != nullptr && block == static_cast<PtrRefsData*>(factory.created())) {
        counter = factory.created();
        // The stored count has no meaning at run time; counts start from the pointers read.
        counter->use_count = 0;
        s.hold_counter(counter, already_owned ? nullptr : loaded);
        if (already_owned) {
            p = Ptr<T>();
            detail::fail_pointer(s, "Second shared counter for one object.");
            return s;
        }
    } else if (!s.is_counter(block) || s.counter_object(block) != loaded) {
        // A repeated key must name a counter of this stream that belongs to this very object.
        p = Ptr<T>();
        detail::fail_pointer(s, "Shared counter belongs to another object.");
        return s;
    } else {
        counter = PtrRefs::from_data(static_cast<PtrRefsData*>(block));
    }
    result.reset(object, counter);
    p = std::move(result);
    return s;
}

template <class T>
OStream& operator<<(OStream& s, const std::shared_ptr<T>& owner) {
    if (!owner) return s << Ptr<T>();
    stream::BoostRegistry& table = s.boost_registry();
    const Object* object = static_cast<const Object*>(owner.get());
    Ptr<T> ptr;
    const stream::CounterRef found = table.find_ptr(object);
    if (found.counter != nullptr) {
        ptr.reset(owner.get(), found.counter);
        found.counter->release();  // find_ptr's count; the pointer took its own
    } else {
        ptr.reset(owner.get(), nullptr);
        table.remember(std::const_pointer_cast<Object>(std::static_pointer_cast<const Object>(owner)),
                       {const_cast<Object*>(object), ptr.refs()});
    }
    return s << ptr;
}

template <class T>
IStream& operator>>(IStream& s, std::shared_ptr<T>& owner) {
    Ptr<T> ptr;
    s >> ptr;
    if (!ptr) {
        owner.reset();
        return s;
    }
    stream::BoostRegistry& table = s.boost_registry();
    Object* object = static_cast<Object*>(ptr.get());
    if (std::shared_ptr<Object> found = table.find(object)) {
        owner = std::dynamic_pointer_cast<T>(found);
    } else {
        owner = std::shared_ptr<T>(ptr.get());
        table.remember(owner, {object, ptr.refs()});
    }
    return s;
}

template <class T>
OStream& operator<<(OStream& s, const std::weak_ptr<T>& weak) {
    return s << weak.lock();
}

template <class T>
IStream& operator>>(IStream& s, std::weak_ptr<T>& weak) {
    std::shared_ptr<T> owner;
    s >> owner;
    if (owner) s.object_map().insert(owner);
    weak = owner;
    return s;
}

}  // namespace io
}  // namespace tolva
