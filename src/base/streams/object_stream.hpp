// Object streams: the binary persistence layer of saved games, profiles, results and data files.
// A stream sits on a std::streambuf, writes little-endian primitives field by field, keeps
// iostream-like state bits with an exception mask, and carries object records and blobs whose
// identities and factory references its registry encodes (base/object_registry.hpp).
#pragma once

#include <cstdint>
#include <ios>
#include <memory>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/errors/exception.hpp"
#include "base/objects/object.hpp"
#include "base/values/point2.hpp"

namespace tolva {
class AbstractFactory;
class PtrRefs;
}

namespace tolva::io {

class Registry;
class StreamBufEx;
namespace stream {
class BoostRegistry;
class KeepAliveSet;
}  // namespace stream

using u32 = std::uint32_t;

// The 17 characters every object-stream file starts with, followed by a u32 flags word.
inline constexpr char kStreamSignature[] = "tolva::io::Stream";
inline constexpr u32 kSignatureSize = 17;
// A record body length the writer could not patch.
inline constexpr u32 kUnknownLength = 0xFFFFFFFFu;
// A container count of this value says that the real count follows as a second u32.
inline constexpr u32 kCountEscape = 0xFFFFFFFEu;
// A string length of this value reads as the empty string with no bytes following.
inline constexpr u32 kNullStringLength = 0xFFFFFFFFu;

class Stream {
public:
    enum StateBits : int { badbit = 1, eofbit = 2, failbit = 4, lossbit = 8 };
    enum FlagBits : u32 { length_prefixed = 2 };
    static constexpr int kDefaultExceptions = badbit | failbit | lossbit;

    // An error of a stream: its described buffer's last error first, then cause and context.
    class Error : public ErrorInfo {
    public:
        Error(int code, const Stream* stream, const char* context = nullptr, const ErrorInfo* cause = nullptr)
            : ErrorInfo(context, cause), code_(code), stream_(stream) {}
        int format(char* buffer, std::size_t size) const override;
        int code() const { return code_; }

    private:
        int code_;
        const Stream* stream_;
    };

    Stream();
    virtual std::string description() const { return {}; }
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void init(std::streambuf* buffer, Registry* registry);
    StreamBufEx* set_buffer(StreamBufEx* buffer);
    void set_registry(Registry* registry);
    Registry& registry();
    void reset();

    int state() const { return state_; }
    int exceptions() const { return exceptions_; }
    void exceptions(int mask);
    u32 flags() const { return flags_; }
    void set_flags(u32 flags) { flags_ = flags; }
    std::streambuf* buffer() const { return buffer_; }
    StreamBufEx* described_buffer() const { return described_buffer_; }

    // Adds bits (and badbit without a buffer); raises when the state meets the mask.
    void setstate(int bits, const ErrorInfo* cause = nullptr);
    // Sets bits without raising, for marking a stream that an escaping exception left behind.
    void mark(int bits) { state_ |= bits; }
    bool ok() const { return (state_ & failbit) == 0; }
    bool good() const { return buffer_ != nullptr && (state_ & ~lossbit) == 0; }
    explicit operator bool() const { return ok(); }

    [[noreturn]] void throw_failure_(const ErrorInfo* cause);

    stream::BoostRegistry& boost_registry();
    stream::KeepAliveSet& object_map();

    // The factories a reader of this stream may use, by registered name: a file of one kind names
    // only its own classes, and any other name stands for a record the reader must not build.
    // Null accepts every registered factory.
    using FactoryFilter = bool (*)(const std::string& factory_name);
    void set_factory_filter(FactoryFilter filter) { factory_filter_ = filter; }
    bool accepts_factory(const std::string& factory_name) const {
        return factory_filter_ == nullptr || factory_filter_(factory_name);
    }

    // Bookkeeping of shared-pointer reads (base/ptr_io.hpp). The stream holds one reference on
    // every counter it created until its content is dropped, and remembers which object each counter
    // belongs to, so a corrupt stream can never pair a counter with a foreign object. Objects that a
    // pointer read loaded but no counter took (the rest of the pointer failed) stay alive while the
    // registry may still point at them, and are destroyed with the stream's content.
    void hold_counter(PtrRefs* counter, const void* object);
    // The object a counter created by this stream belongs to; null for a block it did not create.
    const void* counter_object(const void* counter) const;
    bool is_counter(const void* block) const;
    void note_loaded_by_pointer(Object* object);
    void forget_loaded_by_pointer(Object* object);
    bool is_owned(const void* object) const;
    // Whether a shared-pointer read of this stream loaded or owns the object. A caller of
    // read_object owns what it gets only when this is false: a shared key can name an object that a
    // pointer took.
    bool claimed_by_pointer(const void* object) const;

protected:
    // Whether a primitive may go ahead. The failing form also marks a stream that is not good.
    bool enter(bool failing);
    void drop_tables();
    // The buffer's position for one direction, or -1 once the stream has failed; moving it to
    // -1 is refused. An exception from the buffer marks the stream bad and failed and goes on.
    std::streampos buffer_position(std::ios_base::openmode which);
    std::streampos move_buffer(std::streampos position, std::ios_base::openmode which);

    std::string name_;
    std::streambuf* buffer_ = nullptr;
    StreamBufEx* described_buffer_ = nullptr;
    Registry* registry_ = nullptr;
    bool owns_registry_ = false;
    int state_ = badbit;
    int exceptions_ = kDefaultExceptions;
    u32 flags_ = length_prefixed;
    FactoryFilter factory_filter_ = nullptr;

private:
    std::unique_ptr<stream::BoostRegistry> boost_registry_;
    std::unique_ptr<stream::KeepAliveSet> keep_alive_;
    // One entry per counter (other = its object) and per object a pointer read met (other = its
    // counter once one took it). Counters and objects are separate allocations, so their
    // addresses never collide.
    struct PointerEntry {
        const void* other = nullptr;
        bool is_counter = false;
        bool loaded = false;
        bool owned = false;
    };
    std::vector<PtrRefs*> held_counters_;
    std::unordered_map<const void*, PointerEntry> pointer_table_;
};

class IStream : public Stream {
public:
    IStream() = default;
    explicit IStream(std::streambuf* buffer) { init(buffer, nullptr); }
    ~IStream() override;

    u32 read(void* data, u32 size);
    u32 read_some(void* data, u32 size);
    void read_string(std::string& text);

    bool read_u8(std::uint8_t& value);
    bool read_u32(u32& value);
    bool read_i32(std::int32_t& value);
    bool read_f32(float& value);
    bool read_bool(bool& value);
    bool read_point2(math::Point2<float>& point);
    // A container count, with the escape that puts the real count in a second word. Fails the
    // stream when the count exceeds the bytes left (each element takes at least one byte).
    bool read_count(u32& count);

    std::streampos tellg();
    std::streampos seekg(std::streampos position);
    // Bytes between the read position and the end, or -1 when the buffer cannot tell.
    std::int64_t bytes_left();
    // Whether that many bytes follow: 1 yes, 0 no, -1 when the buffer cannot tell.
    int holds_bytes(std::uint64_t size);
    // False only when the buffer knows that fewer bytes follow.
    bool may_hold(std::uint64_t size) { return holds_bytes(size) != 0; }

    void read_header();
    int header_size() const { return header_size_; }

    void* read_object(AbstractFactory* factory = nullptr);
    // A block read without a factory belongs to the caller, who releases it with
    // tolva::Allocator::free.
    void* read_blob(AbstractFactory* factory);
    bool skip_object();
    bool skip(u32 length);

protected:
    Registry* legacy_registry_ = nullptr;
    int header_size_ = 0;

private:
    // Bytes from the buffer; a buffer that throws marks the stream bad before the error goes on.
    std::streamsize pull(void* data, u32 size);
};

class OStream : public Stream {
public:
    OStream() = default;
    explicit OStream(std::streambuf* buffer) { init(buffer, nullptr); }

    bool write(const void* data, u32 size);
    void write_string(const char* data, u32 size);
    void write_string(const std::string& text) { write_string(text.data(), static_cast<u32>(text.size())); }

    bool write_u8(std::uint8_t value);
    bool write_u32(u32 value);
    bool write_i32(std::int32_t value) { return write_u32(static_cast<u32>(value)); }
    bool write_f32(float value);
    bool write_bool(bool value) { return write_u8(value ? 1 : 0); }
    bool write_point2(const math::Point2<float>& point);

    std::streampos tellp();
    std::streampos seekp(std::streampos position);

    void write_header();
    int header_size() const { return header_size_; }

    // `type_name` names the factory that will recreate the object; unshared writes it by value.
    void write_object(const Object* object, const char* type_name, bool unshared);
    void write_blob(const void* data, u32 size, const char* type_name, bool unshared);

protected:
    int header_size_ = 0;
};

}  // namespace tolva::io
