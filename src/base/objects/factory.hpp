// Factories: one per serialisable class, registered process-wide under the class's readable type name
// ("class tolva::orx::logic::Way"), so object streams can recreate objects known only by a stored
// name. The names are given explicitly per class; compiler-mangled names never reach a file.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "base/objects/object.hpp"

namespace tolva {

// The readable type name of a class as stored files spell it. Give it once per class with
// TOLVA_READABLE_NAME(tolva::orx::logic::Way, "class tolva::orx::logic::Way").
template <class T>
struct TypeName;

#define TOLVA_READABLE_NAME(Type, Text)                      \
    template <>                                              \
    struct tolva::TypeName<Type> {                           \
        static constexpr const char* value = Text;          \
    }

class AbstractFactory {
public:
    // Registers under `name`, displacing (and remembering) a factory registered under it before.
    explicit AbstractFactory(std::string name);
    // An unregistered factory with an empty name; the map is not touched.
    AbstractFactory();
    // Puts the displaced factory back, or removes the name. Factories of one name must die in the
    // reverse order of their construction, which the destruction of globals gives.
    virtual ~AbstractFactory();

    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;

    // Products pass as untyped pointers. Factories whose products go into object records hand them
    // out as their tolva::io::Object* (the stream loads and destroys them through that base).
    virtual void* allocate() = 0;
    virtual void destroy_obj(void* product) = 0;
    virtual void* create_obj() = 0;
    virtual void uninitialized_copy(void* storage, const void* source) = 0;
    // Bytes of the block a product offers to a blob read; 0 when its products take no blob bytes.
    virtual std::size_t block_size() const { return 0; }

    const std::string& name() const { return name_; }
    AbstractFactory* previous() const { return previous_; }

    // Lookup with the namespace aliases of normalize_factory_name.
    static AbstractFactory* find(const std::string& name);

private:
    std::string name_;
    AbstractFactory* previous_ = nullptr;
};

AbstractFactory* find_factory(const std::string& name);
AbstractFactory* find_factory(const char* name);

// Rewrites long namespace spellings to their short forms in place; true when anything changed.
bool normalize_factory_name(std::string& name);

[[noreturn]] void throw_factory_exception(const std::string& name);
[[noreturn]] void throw_factory_exception(const char* name);

// Readable names by run-time type, so a pointer to a base class can be written under the name of
// the object's own class. Registered by every Factory<T, 3>.
void register_readable_name(const std::type_info& type, const char* name);
const char* readable_name(const std::type_info& type);  // null when none was registered

// The name an object is written under: its dynamic class's name, or T's for a null pointer.
template <class T>
const char* dynamic_type_name(const T* object) {
    if (object == nullptr) return TypeName<T>::value;
    if constexpr (std::is_polymorphic_v<T>) {
        if (typeid(*object) != typeid(T)) {
            const char* name = readable_name(typeid(*object));
            if (name == nullptr) throw_factory_exception(TypeName<T>::value);
            return name;
        }
    }
    return TypeName<T>::value;
}

// A copy of an object whose class is known only by its readable name.
void* copy_by_type_name(const char* type_name, const void* source);

template <class T, int Kind>
class Factory;

template <class T>
class Factory<T, 3> final : public AbstractFactory {
public:
    Factory() : AbstractFactory(TypeName<T>::value) { register_readable_name(typeid(T), TypeName<T>::value); }

    void* allocate() override { return ::operator new(sizeof(T), std::nothrow); }
    // Products travel as their io::Object base, through which streams load and destroy them.
    void destroy_obj(void* product) override { delete static_cast<io::Object*>(product); }
    void* create_obj() override { return static_cast<io::Object*>(new T()); }
    void uninitialized_copy(void* storage, const void* source) override {
        if (storage != nullptr) new (storage) T(*static_cast<const T*>(source));
    }
};

}  // namespace tolva
