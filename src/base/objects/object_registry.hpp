// The registry of an object stream: which objects are written in full and which as a reference to
// an earlier record, and how the factory that recreates each object is named. Registry2 serves every
// stream with a header; Registry1 reads (and can write) the headerless legacy encoding.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/errors/exception.hpp"

namespace tolva {
class AbstractFactory;
}

namespace tolva::io {

class IStream;
class OStream;
using u32 = std::uint32_t;

// Object keys: 0 a null object, 1 an object written by value, any other value a shared identity.
inline constexpr u32 kNullKey = 0;
inline constexpr u32 kUnsharedKey = 1;
inline constexpr u32 kFirstSharedKey = 2;
// The longest factory name a reader accepts.
inline constexpr u32 kMaxFactoryNameLength = 4096;

struct ObjectAndFactory {
    void* object = nullptr;
    AbstractFactory* factory = nullptr;
};

class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(u32 id, u32 loaded) : id_(id), loaded_(loaded) {}
    int format(char* buffer, std::size_t size) const override;

private:
    u32 id_;
    u32 loaded_;
};

class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(u32 length) : length_(length) {}
    int format(char* buffer, std::size_t size) const override;

private:
    u32 length_;
};

class Registry {
public:
    virtual ~Registry() = default;
    virtual void clear() {
        clear_objects();
        clear_factories();
    }
    virtual void clear_objects() = 0;
    virtual void clear_factories() = 0;
    // True exactly when the caller must write the body.
    virtual bool write_object_key(OStream& stream, const void* object, const char* type_name, bool unshared) = 0;
    // True exactly when the caller must read a body. Objects and blobs share one key space; a
    // repeated key that names the other kind fails the stream instead of handing out the wrong thing.
    virtual bool read_object_key(IStream& stream, ObjectAndFactory& result, u32& key, bool blob = false) = 0;
    virtual void remember_object(void* object, u32 key, bool blob = false) = 0;
    virtual void forget_object(u32 key) = 0;
    virtual bool skip_object_key(IStream& stream) = 0;

    int key_width() const { return 4; }
};

class BasicRegistry : public Registry {
public:
    void clear_objects() override;
    void clear_factories() override;
    bool write_object_key(OStream& stream, const void* object, const char* type_name, bool unshared) override;
    bool read_object_key(IStream& stream, ObjectAndFactory& result, u32& key, bool blob = false) override;
    void remember_object(void* object, u32 key, bool blob = false) override;
    void forget_object(u32 key) override;
    bool skip_object_key(IStream& stream) override;

    virtual bool write_factory(OStream& stream, const char* name) = 0;
    virtual AbstractFactory* read_factory(IStream& stream, bool report_missing) = 0;

    std::size_t factories_read() const { return factories_read_.size(); }

protected:
    // A stored name of length n: checked, looked up, and appended to the factories read (even when
    // no factory answers) so later ids stay aligned with the writer's numbering.
    AbstractFactory* read_factory_name(IStream& stream, u32 length, bool report_missing);
    AbstractFactory* factory_by_id(IStream& stream, u32 id);
    // Writes a new name's length and bytes, then gives it the next id.
    bool write_factory_name(OStream& stream, const std::string& name, bool leading_zero);

    struct Loaded {
        void* object = nullptr;
        bool blob = false;
        bool present = false;
    };
    const Loaded* find_loaded(u32 key) const;
    // Identities written by this program are dense (2, 3, 4, ...), so they are kept by index; a key
    // far beyond the ones seen (only a foreign or corrupt stream has those) goes to the map.
    std::vector<Loaded> dense_loaded_;
    std::unordered_map<u32, Loaded> loaded_objects_;
    std::vector<AbstractFactory*> factories_read_;
    // Shared objects already written, with the identity each was given. Identities come from this
    // per-stream sequence (objects and counters alike), never from addresses, so they are unique
    // whatever the width of a pointer.
    std::unordered_map<const void*, u32> written_objects_;
    u32 next_identity_ = kFirstSharedKey;
    std::unordered_map<std::string, u32> factory_ids_;
};

class Registry1 final : public BasicRegistry {
public:
    bool write_factory(OStream& stream, const char* name) override;
    AbstractFactory* read_factory(IStream& stream, bool report_missing) override;
};

class Registry2 final : public BasicRegistry {
public:
    bool write_factory(OStream& stream, const char* name) override;
    AbstractFactory* read_factory(IStream& stream, bool report_missing) override;
};

// The type name as the object trace writes it: "<" as "&lt;", then ">" as "&gt;".
std::string escape_trace_name(const std::string& name);

}  // namespace tolva::io
