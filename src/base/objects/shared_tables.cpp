// The shared-pointer table of an object stream.
#include "base/objects/shared_tables.hpp"

namespace tolva::io::stream {

BoostRegistry::~BoostRegistry() {
    for (auto& [address, entry] : table_) {
        PtrRefs* counter = entry.counter.counter;
        entry.counter = {};
        // A counter made at 1/1 while writing goes to 2/2 in remember and back to 1/1 when the
        // writer's pointer ends; here the weak count reaches 0 and the record goes without
        // dispose, leaving the object to its shared owners.
        if (counter != nullptr && --counter->weak_count < 1) counter->destroy();
    }
    table_.clear();
}

std::shared_ptr<Object> BoostRegistry::find(const Object* object) const {
    auto it = table_.find(object);
    return it != table_.end() ? it->second.owner : nullptr;
}

CounterRef BoostRegistry::find_ptr(const Object* object) const {
    auto it = table_.find(object);
    // An entry without a counter counts as missing, so the caller makes one and remember fills it
    // in.
    if (it == table_.end() || it->second.counter.counter == nullptr) return {};
    it->second.counter.counter->add_ref();
    return it->second.counter;
}

void BoostRegistry::remember(const std::shared_ptr<Object>& owner, CounterRef counter) {
    Entry& entry = table_[owner.get()];
    entry.owner = owner;
    // A new entry starts with a null counter, so it passes this test too.
    if (entry.counter.object != counter.object || entry.counter.counter == nullptr) {
        if (entry.counter.counter != nullptr) entry.counter.counter->release();
        entry.counter = counter;
        if (counter.counter != nullptr) counter.counter->add_ref();
    }
}

}  // namespace tolva::io::stream
