// The process-wide factory name map, name lookup with namespace aliases, and the factory exception.
// The map is built by the first factory and outlives every factory, since it is made first.
#include "base/objects/factory.hpp"

#include <typeindex>
#include <unordered_map>

#include "base/errors/exception.hpp"

namespace tolva {
namespace {

using FactoryMap = std::unordered_map<std::string, AbstractFactory*>;

// Keeps two process-wide tables: factories by readable name, and readable names by run-time type.
// A factory enters itself on construction and leaves on destruction, and factories of one name are
// chained through previous_ so that the newest answers. Lookups try the exact name and then its
// short-alias form, and copy_by_type_name() builds on them to clone an object whose class is known
// only as text. Both tables are function-local statics, so factories that are globals in other
// source files can use them before main() starts.
FactoryMap& factory_map() {
    static FactoryMap map;
    return map;
}

std::unordered_map<std::type_index, const char*>& readable_names() {
    static std::unordered_map<std::type_index, const char*> names;
    return names;
}

}  // namespace

AbstractFactory::AbstractFactory(std::string name) : name_(std::move(name)) {
    FactoryMap& map = factory_map();
    // try_emplace leaves an existing entry alone, so the factory it holds can be saved in
    // previous_ before this one takes the slot.
    auto [it, inserted] = map.try_emplace(name_, this);
    if (!inserted) {
        previous_ = it->second;
        it->second = this;
    }
}

AbstractFactory::AbstractFactory() = default;

AbstractFactory::~AbstractFactory() {
    if (name_.empty()) return;
    FactoryMap& map = factory_map();
    if (previous_ != nullptr) {
        map[name_] = previous_;
    } else {
        map.erase(name_);
    }
}

AbstractFactory* AbstractFactory::find(const std::string& name) { return find_factory(name); }

// Replaces each long prefix wherever it occurs, so "class tolva::graphics::Node" becomes "class
// tolva::g::Node"; the search resumes after the inserted text.
bool normalize_factory_name(std::string& name) {
    static const std::pair<std::string_view, std::string_view> aliases[] = {
        {"windows::", "win::"}, {"graphics::", "g::"}, {"mathematics::", "math::"},
        {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
    };
    bool replaced = false;
    for (const auto& [long_form, short_form] : aliases) {
        std::size_t at = 0;
        while ((at = name.find(long_form, at)) != std::string::npos) {
            name.replace(at, long_form.size(), short_form);
            at += short_form.size();
            replaced = true;
        }
    }
    return replaced;
}

AbstractFactory* find_factory(const std::string& name) {
    const FactoryMap& map = factory_map();
    // The exact spelling goes first, so a factory registered under a long name is still found.
    if (auto it = map.find(name); it != map.end()) return it->second;
    std::string normalized = name;
    if (!normalize_factory_name(normalized)) return nullptr;
    auto it = map.find(normalized);
    return it != map.end() ? it->second : nullptr;
}

AbstractFactory* find_factory(const char* name) { return find_factory(std::string(name != nullptr ? name : "")); }

namespace {

[[noreturn]] void raise_factory_exception(const std::string& name, int line) {
    raise(RaisePoint("AbstractFactory", line, "tolva::throw_factory_exception"), FactoryExc(name, 0));
}

}  // namespace

void throw_factory_exception(const std::string& name) { raise_factory_exception(name, 296); }
void throw_factory_exception(const char* name) { raise_factory_exception(name != nullptr ? name : "", 291); }

void register_readable_name(const std::type_info& type, const char* name) {
    readable_names()[std::type_index(type)] = name;
}

const char* readable_name(const std::type_info& type) {
    const auto& names = readable_names();
    auto it = names.find(std::type_index(type));
    return it != names.end() ? it->second : nullptr;
}

void* copy_by_type_name(const char* type_name, const void* source) {
    AbstractFactory* factory = find_factory(type_name);
    if (factory == nullptr) throw_factory_exception(type_name);
    void* storage = factory->allocate();
    if (storage == nullptr) throw_factory_exception(factory->name());
    // A copy constructor that throws leaves no object to destroy, so only the raw memory is given
    // back before the exception goes on.
    try {
        factory->uninitialized_copy(storage, source);
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
    return storage;
}

}  // namespace tolva
