// tolva::Ptr, the non-atomic shared pointer of the maker's code: an object pointer plus a separately
// allocated counter record. Its counter is also what object streams write to keep one identity per
// shared group (the stream operators live in base/ptr_io.hpp).
#pragma once

#include <type_traits>
#include <utility>

namespace tolva {

struct PtrRefsData {
    int use_count = 0;
    int weak_count = 0;
};

// The counter record. Both counts move together for owning pointers; the weak count keeps the record
// alive as long as anything refers to it, so the record outlives the object only between the two
// decrements of one release.
class PtrRefs : public PtrRefsData {
public:
    PtrRefs(int use, int weak) {
        use_count = use;
        weak_count = weak;
    }
    virtual void dispose() = 0;
    virtual void destroy() { delete this; }
    virtual ~PtrRefs() = default;

    PtrRefs(const PtrRefs&) = delete;
    PtrRefs& operator=(const PtrRefs&) = delete;

    bool add_ref() {
        ++use_count;
        ++weak_count;
        return true;
    }

    int release() {
        const int use = --use_count;
        if (use < 1) dispose();
        if (--weak_count < 1) destroy();
        return use;
    }

    // The record that owns a given pair of counts (the stream reads a counter as its two counts).
    static PtrRefs* from_data(PtrRefsData* data) { return static_cast<PtrRefs*>(data); }
};

template <class T>
struct CheckedDeleter {
    void operator()(T* object) const {
        static_assert(sizeof(T) > 0, "CheckedDeleter needs a complete type");
        delete object;
    }
};

template <class P, class D>
class PtrRefsImpl;

template <class T, class D>
class PtrRefsImpl<T*, D> final : public PtrRefs {
public:
    PtrRefsImpl(T* object, int use, int weak) : PtrRefs(use, weak), object_(object) {}

    void dispose() override {
        if (object_ != nullptr) {
            T* object = object_;
            object_ = nullptr;
            D()(object);
        }
    }

    T* object() const { return object_; }

private:
    T* object_;
};

template <class T>
class Ptr {
public:
    using element_type = T;

    Ptr() = default;

    // Takes ownership of a fresh object with a new counter.
    explicit Ptr(T* object) { reset(object, nullptr); }

    Ptr(const Ptr& other) : object_(other.object_), refs_(other.refs_) {
        if (refs_ != nullptr) refs_->add_ref();
    }

    Ptr(Ptr&& other) noexcept : object_(other.object_), refs_(other.refs_) {
        other.object_ = nullptr;
        other.refs_ = nullptr;
    }

    // A pointer to a base class shares the derived object's counter, which deletes the object as
    // the derived type it was made as.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ptr(const Ptr<U>& other) : object_(other.get()), refs_(other.refs()) {
        if (refs_ != nullptr) refs_->add_ref();
    }

    ~Ptr() { reset(); }

    Ptr& operator=(Ptr other) noexcept {
        swap(other);
        return *this;
    }

    void swap(Ptr& other) noexcept {
        std::swap(object_, other.object_);
        std::swap(refs_, other.refs_);
    }

    void reset() {
        PtrRefs* refs = refs_;
        object_ = nullptr;
        refs_ = nullptr;
        if (refs != nullptr) refs->release();
    }
    void release() { reset(); }

    // Holding the object already leaves everything as it is (the given counter is ignored); a null
    // object leaves the pointer empty. Without a counter a new one with both counts 1 is made.
    void reset(T* object, PtrRefs* counter) {
        if (object == object_) return;
        reset();
        if (object == nullptr) return;
        if (counter != nullptr) {
            counter->add_ref();
            object_ = object;
            refs_ = counter;
        } else {
            refs_ = new PtrRefsImpl<T*, CheckedDeleter<T>>(object, 1, 1);
            object_ = object;
        }
    }

    T* get() const { return object_; }
    PtrRefs* refs() const { return refs_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    int use_count() const { return refs_ != nullptr ? refs_->use_count : 0; }
    int weak_count() const { return refs_ != nullptr ? refs_->weak_count : 0; }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.object_ == b.object_; }

private:
    T* object_ = nullptr;
    PtrRefs* refs_ = nullptr;
};

}  // namespace tolva
