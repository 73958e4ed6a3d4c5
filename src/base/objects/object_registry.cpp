// Object keys and the two factory-reference encodings of object streams. Every name length read
// is bounded before a byte is allocated for it.
#include "base/objects/object_registry.hpp"

#include <cstdio>
#include <limits>

#include "base/objects/factory.hpp"
#include "base/streams/object_stream.hpp"
#include "base/streams/stream_log.hpp"

namespace tolva::io {
namespace {

// Turns object identity and class names into numbers on the way out and back into pointers on the
// way in. Writing an object puts down a key and, the first time or for an unshared object, a
// factory reference; reading mirrors that, and the caller handles the body. A new object is not
// recorded by the read itself: remember_object() must be called before a later key can refer to
// it. Factory ids are counted on both sides in order of appearance, so both must process the same
// names in the same order.
int append(char* buffer, std::size_t size, int written, const char* text) {
    if (buffer == nullptr || size == 0 || static_cast<std::size_t>(written) >= size) return written;
    const int n = std::snprintf(buffer + written, size - static_cast<std::size_t>(written), "%s", text);
    // snprintf returns the length it wanted, not what fitted, so the sum is capped: 50 characters
    // into a buffer of 10 give 9.
    return std::min<int>(written + std::max(n, 0), static_cast<int>(size - 1));
}

void report_invalid_id(IStream& stream, u32 id, u32 loaded) {
    stream_log(StreamLogLevel::error, "Invalid factory id (" + std::to_string(id) +
                                          ") while loading object. There are " + std::to_string(loaded) +
                                          " factories loaded at the time.");
    const InvalidFactoryIdError cause(id, loaded);
    stream.setstate(Stream::failbit, &cause);
}

}  // namespace

int InvalidFactoryIdError::format(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    const std::string text = "Invalid factory id (" + std::to_string(id_) + ") while loading object. There are " +
                             std::to_string(loaded_) + " factories loaded at this time.";
    const int written = append(buffer, size, 0, text.c_str());
    return written + ErrorInfo::format(buffer + written, size - static_cast<std::size_t>(written));
}

int InvalidFactoryNameLengthError::format(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    const std::string text = "Invalid factory name length (" + std::to_string(length_) + ").";
    const int written = append(buffer, size, 0, text.c_str());
    return written + ErrorInfo::format(buffer + written, size - static_cast<std::size_t>(written));
}

std::string escape_trace_name(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// --- BasicRegistry ------------------------------------------------------------------------------

namespace {
// How far beyond the dense keys seen so far a new key may lie and still be kept by index.
constexpr std::size_t kDenseReach = 4096;
}  // namespace

// Key 5 sits at index 3. A slot can exist without being present, because resizing fills gaps with
// empty entries. The pointer is good only until the tables next change.
const BasicRegistry::Loaded* BasicRegistry::find_loaded(u32 key) const {
    const std::size_t index = key - kFirstSharedKey;
    if (key >= kFirstSharedKey && index < dense_loaded_.size() && dense_loaded_[index].present) {
        return &dense_loaded_[index];
    }
    if (loaded_objects_.empty()) return nullptr;
    auto it = loaded_objects_.find(key);
    return it != loaded_objects_.end() ? &it->second : nullptr;
}

// Identities start again at 2, but the factory tables stay, so names already sent are still
// written as ids.
void BasicRegistry::clear_objects() {
    dense_loaded_.clear();
    loaded_objects_.clear();
    written_objects_.clear();
    next_identity_ = kFirstSharedKey;
}

void BasicRegistry::clear_factories() {
    factories_read_.clear();
    factory_ids_.clear();
}

// A null object writes 0, and an unshared one writes 1 plus its factory each time. The first
// shared object writes 2 plus its factory and returns true; writing it again gives just 2 and
// false. False also covers a failed write, so the stream's state must tell them apart. Objects are
// recognised by address and must stay alive until clear_objects().
bool BasicRegistry::write_object_key(OStream& stream, const void* object, const char* type_name, bool unshared) {
    u32 key = kNullKey;
    bool first_time = false;
    if (object != nullptr) {
        if (unshared) {
            key = kUnsharedKey;
        } else if (auto it = written_objects_.find(object); it != written_objects_.end()) {
            key = it->second;
        } else {
            // Stopping here keeps the counter from wrapping round to the reserved keys 0 and 1.
            if (next_identity_ == std::numeric_limits<u32>::max()) {
                const TextualErrorInfo cause("Too many shared objects in one stream.");
                stream.setstate(Stream::failbit, &cause);
                return false;
            }
            key = next_identity_;
            first_time = true;
        }
    }
    stream.write_u32(key);
    if (!stream.ok() || key == kNullKey || (!unshared && !first_time)) return false;
    if (!write_factory(stream, type_name)) return false;
    // The identity is used up only after key and factory are both written, so a failed attempt
    // leaves nothing that later records could refer to.
    if (!unshared) written_objects_.emplace(object, next_identity_++);
    return true;
}

// For a null key result.object stays as the caller set it; for a known key it becomes the earlier
// object, which may be null. Both return false, as does a failure.
bool BasicRegistry::read_object_key(IStream& stream, ObjectAndFactory& result, u32& key, bool blob) {
    key = kNullKey;
    u32 stored = 0;
    if (!stream.read_u32(stored) || stored == kNullKey) return false;
    key = stored;
    if (stored != kUnsharedKey) {
        if (const Loaded* loaded = find_loaded(stored)) {
            if (loaded->blob != blob && loaded->object != nullptr) {
                const TextualErrorInfo cause("Record refers to a block of another kind.");
                stream.setstate(Stream::failbit, &cause);
                return false;
            }
            result.object = loaded->object;
            return false;
        }
    }
    // The stored reference is read even when the caller chose the factory, or the stream would
    // stand in the wrong place and later ids would shift.
    const bool caller_gave_factory = result.factory != nullptr;
    AbstractFactory* named = read_factory(stream, !caller_gave_factory);
    if (!caller_gave_factory) result.factory = named;
    if (!stream.ok()) return false;
    return true;
}

void BasicRegistry::remember_object(void* object, u32 key, bool blob) {
    if (key == kUnsharedKey || key == kNullKey) return;
    const std::size_t index = key - kFirstSharedKey;
    // One key can grow the vector by at most 4096 entries beyond its size: with an empty table key
    // 4097 (index 4095) is kept by index, while key 4098 goes to the map.
    if (index < dense_loaded_.size() + kDenseReach) {
        if (index >= dense_loaded_.size()) dense_loaded_.resize(index + 1);
        dense_loaded_[index] = Loaded{object, blob, true};
        loaded_objects_.erase(key);  // a far key met before the dense ones reached it
        return;
    }
    loaded_objects_[key] = Loaded{object, blob, true};
}

void BasicRegistry::forget_object(u32 key) {
    if (key == kUnsharedKey || key == kNullKey) return;
    const std::size_t index = key - kFirstSharedKey;
    // The slot is emptied, not removed, since later keys depend on their index. The key then
    // counts as new again.
    if (index < dense_loaded_.size()) dense_loaded_[index] = Loaded{};
    loaded_objects_.erase(key);
}

bool BasicRegistry::skip_object_key(IStream& stream) {
    u32 stored = 0;
    if (!stream.read_u32(stored) || stored == kNullKey) return false;
    // The factory reference is consumed too, so that a name in it still gets its id; the body
    // stays unread.
    if (stored == kUnsharedKey || find_loaded(stored) == nullptr) read_factory(stream, false);
    return stream.ok();
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& stream, u32 length, bool report_missing) {
    if (length == 0 || length > kMaxFactoryNameLength) {
        stream_log(StreamLogLevel::error, "Invalid factory name length (" + std::to_string(length) + ").");
        const InvalidFactoryNameLengthError cause(length);
        stream.setstate(Stream::failbit, &cause);
        return nullptr;
    }
    std::string name(length, '\0');
    if (stream.read(name.data(), length) != length) {
        stream_log(StreamLogLevel::error, "Reading factory name failed.");
        return nullptr;
    }
    AbstractFactory* factory = AbstractFactory::find(name);
    // The stream is asked about the registered name, not the stored spelling, which may be an
    // alias. A refused factory is recorded as null, like an unknown one.
    if (factory != nullptr && !stream.accepts_factory(factory->name())) factory = nullptr;
    factories_read_.push_back(factory);
    if (factory == nullptr && report_missing) {
        stream_log(StreamLogLevel::warning, "`" + name + "' factory not found.");
    }
    return factory;
}

// Ids start at 1, so id 3 is entry 2. The result can be null without a stream error when that name
// had no usable factory.
AbstractFactory* BasicRegistry::factory_by_id(IStream& stream, u32 id) {
    const u32 loaded = static_cast<u32>(factories_read_.size());
    if (id >= 1 && id <= loaded) return factories_read_[id - 1];
    report_invalid_id(stream, id, loaded);
    return nullptr;
}

bool BasicRegistry::write_factory_name(OStream& stream, const std::string& name, bool leading_zero) {
    const bool written = (!leading_zero || stream.write_u32(0)) && stream.write_u32(static_cast<u32>(name.size())) &&
                         stream.write(name.data(), static_cast<u32>(name.size()));
    if (!written) {
        stream_log(StreamLogLevel::error, "Failed to write factory name.");
        return false;
    }
    // The first name gets id 1, matching its place in the reader's list; a failed write gives out
    // no id.
    factory_ids_.emplace(name, static_cast<u32>(factory_ids_.size() + 1));
    return true;
}

// --- Registry2: new names after a 0, known names as their id --------------------------------------

bool Registry2::write_factory(OStream& stream, const char* name) {
    // The first name, if 7 bytes long, goes out as 0, 7 and the bytes, and its repeats as 1.
    const std::string text = name != nullptr ? name : "";
    if (auto it = factory_ids_.find(text); it != factory_ids_.end()) {
        if (!stream.write_u32(it->second)) {
            stream_log(StreamLogLevel::error, "Failed to write factory id.");
            return false;
        }
        return true;
    }
    if (text.empty()) {
        raise(RaisePoint("Registry2", 45, "tolva::io::Registry2::write_factory"),
              Exception("Invalid attempt to store empty factory name."));
    }
    return write_factory_name(stream, text, true);
}

AbstractFactory* Registry2::read_factory(IStream& stream, bool report_missing) {
    u32 word = 0;
    if (!stream.read_u32(word)) return nullptr;
    if (word != 0) return factory_by_id(stream, word);
    u32 length = 0;
    if (!stream.read_u32(length)) {
        stream_log(StreamLogLevel::error, "Failed to read factory name length.");
        return nullptr;
    }
    return read_factory_name(stream, length, report_missing);
}

// --- Registry1: new names as their length, known names after a 0 ---------------------------------

bool Registry1::write_factory(OStream& stream, const char* name) {
    // Here the same 7-byte first name goes out as 7 and the bytes, and its repeats as 0, 1.
    const std::string text = name != nullptr ? name : "";
    if (auto it = factory_ids_.find(text); it != factory_ids_.end()) {
        if (!stream.write_u32(0) || !stream.write_u32(it->second)) {
            stream_log(StreamLogLevel::error, "Failed to write factory id.");
            return false;
        }
        return true;
    }
    // A length of 0 would be read back as the mark for an id, so an empty name cannot be encoded.
    if (text.empty()) {
        raise(RaisePoint("Registry1", 43, "tolva::io::Registry1::write_factory"),
              Failure("Invalid attempt to store empty factory name."));
    }
    return write_factory_name(stream, text, false);
}

AbstractFactory* Registry1::read_factory(IStream& stream, bool report_missing) {
    u32 word = 0;
    if (!stream.read_u32(word)) return nullptr;
    if (word != 0) return read_factory_name(stream, word, report_missing);
    u32 id = 0;
    if (!stream.read_u32(id)) {
        stream_log(StreamLogLevel::error, "Failed to read factory id.");
        return nullptr;
    }
    return factory_by_id(stream, id);
}

}  // namespace tolva::io
