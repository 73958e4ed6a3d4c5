// The two per-stream tables through which std::shared_ptr and std::weak_ptr members travel in the
// tolva::Ptr form: BoostRegistry pairs every object with one shared owner and one counter, so an
// object shared by several pointers is written once and has a single owner again after reading;
// the keep-alive set holds objects read only through weak pointers until the stream ends.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "base/objects/object.hpp"
#include "base/objects/ptr.hpp"

namespace tolva::io::stream {

// An untyped counter reference: the object and the counter that owns it.
struct CounterRef {
    Object* object = nullptr;
    PtrRefs* counter = nullptr;
};

class BoostRegistry {
public:
    BoostRegistry() = default;
    // Gives up only the weak half of each counter it holds: the use count it took is never returned,
    // so the counter side never disposes an object that a shared owner holds.
    virtual ~BoostRegistry();
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;

    std::shared_ptr<Object> find(const Object* object) const;
    // The counter recorded for the object, with both its counts raised by one for the caller.
    CounterRef find_ptr(const Object* object) const;
    // A new entry takes the given counter (one count for the table); an existing one keeps its own
    // and only replaces its shared owner.
    void remember(const std::shared_ptr<Object>& owner, CounterRef counter);

private:
    struct Entry {
        std::shared_ptr<Object> owner;
        CounterRef counter;
    };
    std::map<const Object*, Entry> table_;
};

class KeepAliveSet {
public:
    void insert(const std::shared_ptr<Object>& object) { objects_.insert(object); }
    std::size_t size() const { return objects_.size(); }

private:
    std::set<std::shared_ptr<Object>, std::owner_less<std::shared_ptr<Object>>> objects_;
};

}  // namespace tolva::io::stream
