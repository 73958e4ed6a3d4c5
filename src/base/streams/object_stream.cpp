// Object streams: state bits and raising, the header, primitives, and the frames of object records
// and blobs. Integers go to the buffer byte by byte in little-endian order, never as memory images.
#include "base/streams/object_stream.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/objects/allocator.hpp"
#include "base/objects/factory.hpp"
#include "base/objects/ptr.hpp"
#include "base/objects/object_registry.hpp"
#include "base/objects/shared_tables.hpp"
#include "base/streams/stream_buf.hpp"
#include "base/streams/stream_log.hpp"

namespace tolva::io {
namespace {

// Shifting gives the same bytes on any machine: 300 (0x0000012C) becomes 2C 01 00 00.
void encode_u32(unsigned char* bytes, u32 value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

// Each byte is widened to u32 before its shift; a plain unsigned char would promote to int, and a
// top byte of 0x80 or more would not fit there after a shift by 24.
u32 decode_u32(const unsigned char* bytes) {
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}

// Strings of unknown remaining data are read in pieces of this size, so a corrupt length costs at
// most one piece beyond the bytes that really are there.
constexpr u32 kStringPiece = 64 * 1024;

}  // namespace

// --- Stream -------------------------------------------------------------------------------------

int Stream::Error::format(char* buffer, std::size_t size) const {
    // The buffer's own error text goes first and the cause and context follow in the space that is
    // left. The subtraction relies on the first format call returning no more than size.
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    int written = 0;
    if (stream_ != nullptr && stream_->described_buffer() != nullptr) {
        if (const ErrorInfo* last = stream_->described_buffer()->last_error()) written = last->format(buffer, size);
    }
    return written + ErrorInfo::format(buffer + written, size - static_cast<std::size_t>(written));
}

Stream::Stream() = default;

Stream::~Stream() {
    drop_tables();
    if (owns_registry_) delete registry_;
}

void Stream::drop_tables() {
    // Order matters. The held counters go first: a counter that no pointer took disposes its object
    // now, while one whose object a shared-pointer owner took still has the table's count and only
    // drops to it. Then the weakly read objects and the table itself, which never dispose through a
    // counter. Last the loaded objects that nothing took at all.
    std::vector<PtrRefs*> counters;
    // Releasing a counter can run object destructors, so the list is moved to a local first and
    // the member is already empty while they run. The pointer table below is treated the same way.
    counters.swap(held_counters_);
    for (PtrRefs* counter : counters) counter->release();
    keep_alive_.reset();
    boost_registry_.reset();
    std::unordered_map<const void*, PointerEntry> table;
    table.swap(pointer_table_);
    for (const auto& [address, entry] : table) {
        // The cast back from void* holds because note_loaded_by_pointer, which sets the loaded
        // flag, uses an Object pointer as the key.
        if (entry.loaded && !entry.owned && !entry.is_counter) delete static_cast<Object*>(const_cast<void*>(address));
    }
}

// Returns the stream to its defaults on a new buffer. The described buffer is not touched here, so
// a stream over a StreamBufEx must also call set_buffer, as the file streams do. A registry passed
// in stays the caller's to delete.
void Stream::init(std::streambuf* buffer, Registry* registry) {
    drop_tables();
    if (owns_registry_) delete registry_;
    buffer_ = buffer;
    state_ = buffer == nullptr ? badbit : 0;
    exceptions_ = kDefaultExceptions;
    flags_ = length_prefixed;
    registry_ = registry;
    owns_registry_ = false;
}

StreamBufEx* Stream::set_buffer(StreamBufEx* buffer) {
    StreamBufEx* previous = described_buffer_;
    buffer_ = buffer;
    described_buffer_ = buffer;
    return previous;
}

// Setting the registry already in use changes nothing and keeps the tables. Null makes the next
// registry() call create a fresh one that the stream owns.
void Stream::set_registry(Registry* registry) {
    if (registry == registry_) return;
    drop_tables();
    if (owns_registry_) delete registry_;
    owns_registry_ = false;
    registry_ = registry;
}

Registry& Stream::registry() {
    if (registry_ == nullptr) {
        registry_ = new Registry2();
        owns_registry_ = true;
    }
    return *registry_;
}

// Only the identities and held objects go. The state bits, flags, mask and buffer stay, so a
// closed stream can still be asked whether it failed.
void Stream::reset() {
    drop_tables();
    if (registry_ != nullptr) registry_->clear();
}

void Stream::exceptions(int mask) {
    exceptions_ = mask;
    if ((state_ & exceptions_) != 0) throw_failure_(nullptr);
}

// Bits are only ever added here, and they stay set when the call raises. The default mask is 1 + 4
// + 8 = 13, so eofbit alone (2) passes quietly, while eofbit | failbit (6) meets it in failbit and
// raises.
void Stream::setstate(int bits, const ErrorInfo* cause) {
    state_ |= bits;
    if (buffer_ == nullptr) state_ |= badbit;
    if ((state_ & exceptions_) != 0) throw_failure_(cause);
}

void Stream::throw_failure_(const ErrorInfo* cause) {
    const TextualErrorInfo io_error("i/o error");
    if (cause == nullptr) cause = &io_error;
    // The text and the wrapper are declared outside the block because cause may point at them
    // until the failure is built below.
    std::string context;
    ErrorInfo wrapper;
    if (cause->context() == nullptr || cause->context()[0] == '\0') {
        context = described_buffer_ != nullptr ? described_buffer_->description() : name_;
        wrapper = ErrorInfo(context.c_str(), cause);
        cause = &wrapper;
    }
    raise(RaisePoint("stream", 75, "tolva::io::Stream::throw_failure_"), Failure(*cause));
}

// Only failbit blocks the query, so a stream that merely has eofbit from read_some can still tell
// where it is.
std::streampos Stream::buffer_position(std::ios_base::openmode which) {
    if (buffer_ == nullptr || (state_ & failbit) != 0) return std::streampos(-1);
    try {
        return buffer_->pubseekoff(0, std::ios_base::cur, which);
    } catch (...) {
        // The bits are marked without raising, because setstate could throw a failure of its own
        // in place of the buffer's exception.
        mark(badbit | failbit);
        throw;
    }
}

std::streampos Stream::move_buffer(std::streampos position, std::ios_base::openmode which) {
    // Refusing -1 lets a caller pass on the result of an earlier position query unchecked and find
    // out here that there is nowhere to go back to.
    if (buffer_ == nullptr || (state_ & failbit) != 0 || position == std::streampos(-1)) return std::streampos(-1);
    try {
        return buffer_->pubseekpos(position, which);
    } catch (...) {
        mark(badbit | failbit);
        throw;
    }
}

// Created on first use and destroyed by drop_tables, so a reference from here must not be kept
// across reset, init or a change of registry. The same holds for object_map.
stream::BoostRegistry& Stream::boost_registry() {
    if (!boost_registry_) boost_registry_ = std::make_unique<stream::BoostRegistry>();
    return *boost_registry_;
}

stream::KeepAliveSet& Stream::object_map() {
    if (!keep_alive_) keep_alive_ = std::make_unique<stream::KeepAliveSet>();
    return *keep_alive_;
}

// Takes one reference per call, which drop_tables gives back once per list entry, and links
// counter and object both ways in the table. A null object gets no entry of its own; its counter
// is still recorded.
void Stream::hold_counter(PtrRefs* counter, const void* object) {
    counter->add_ref();
    held_counters_.push_back(counter);
    // The key is the address of the PtrRefsData part, so lookups by block must use that same
    // address.
    PointerEntry& entry = pointer_table_[static_cast<const PtrRefsData*>(counter)];
    entry.other = object;
    entry.is_counter = true;
    if (object != nullptr) {
        PointerEntry& object_entry = pointer_table_[object];
        object_entry.other = static_cast<const PtrRefsData*>(counter);
        object_entry.owned = true;
    }
}

// The lookup uses find, so asking about a foreign block does not add an entry for it.
const void* Stream::counter_object(const void* counter) const {
    auto it = pointer_table_.find(counter);
    return it != pointer_table_.end() && it->second.is_counter ? it->second.other : nullptr;
}

bool Stream::is_counter(const void* block) const {
    auto it = pointer_table_.find(block);
    return it != pointer_table_.end() && it->second.is_counter;
}

void Stream::note_loaded_by_pointer(Object* object) {
    if (object != nullptr) pointer_table_[object].loaded = true;
}

// Must be called before someone else destroys a loaded object; otherwise drop_tables would delete
// it a second time.
void Stream::forget_loaded_by_pointer(Object* object) {
    if (auto it = pointer_table_.find(object); it != pointer_table_.end()) it->second.loaded = false;
}

bool Stream::is_owned(const void* object) const {
    auto it = pointer_table_.find(object);
    return it != pointer_table_.end() && !it->second.is_counter && it->second.owned;
}

// Wider than is_owned: it also covers an object that was loaded but that no counter has taken yet,
// which drop_tables will delete.
bool Stream::claimed_by_pointer(const void* object) const {
    auto it = pointer_table_.find(object);
    return it != pointer_table_.end() && !it->second.is_counter && (it->second.owned || it->second.loaded);
}

// lossbit alone does not stop a stream: state 8 goes on. With eofbit (2) a read adds failbit,
// giving 6, while a write, which passes false, is refused without new bits or an exception. False
// is returned only if setstate did not raise.
bool Stream::enter(bool failing) {
    if ((state_ & ~lossbit) != 0) {
        if (failing) setstate(buffer_ == nullptr ? (badbit | failbit) : failbit);
        return false;
    }
    if (buffer_ == nullptr) {
        setstate(badbit | failbit);
        return false;
    }
    return true;
}

// --- IStream ------------------------------------------------------------------------------------

IStream::~IStream() {
    // read_header leaves owns_registry_ false for a legacy registry, so deleting it falls to this
    // class, and the base must not be left pointing at it.
    if (registry_ == legacy_registry_) registry_ = nullptr;
    delete legacy_registry_;
}

std::streamsize IStream::pull(void* data, u32 size) {
    try {
        return buffer_->sgetn(static_cast<char*>(data), size);
    } catch (...) {
        // A buffer that throws has lost its place: the stream can never be trusted again.
        mark(badbit | failbit);
        throw;
    }
}

// All or nothing as far as the state goes: a short read fails the stream, though the bytes that
// arrived are in data and their count is returned when the mask does not raise.
u32 IStream::read(void* data, u32 size) {
    if (!enter(true)) return 0;
    const std::streamsize got = pull(data, size);
    if (got < static_cast<std::streamsize>(size)) setstate(eofbit | failbit);
    return static_cast<u32>(std::max<std::streamsize>(got, 0));
}

// A partial result is accepted here. With 4 bytes left and 10 asked for, it returns 4 and sets
// only eofbit; the next read is then refused by enter, which adds failbit.
u32 IStream::read_some(void* data, u32 size) {
    if (!enter(true)) return 0;
    const std::streamsize got = pull(data, size);
    if (got <= 0 && size > 0) {
        setstate(eofbit | failbit);
        return 0;
    }
    if (got < static_cast<std::streamsize>(size)) setstate(eofbit);
    return static_cast<u32>(got);
}

void IStream::read_string(std::string& text) {
    text.clear();
    u32 length = 0;
    if (!read_u32(length) || length == kNullStringLength) return;
    const int holds = holds_bytes(length);
    if (holds == 0) {
        // A length beyond the data is corrupt; nothing is allocated for it.
        setstate(eofbit | failbit);
        return;
    }
    u32 remaining = length;
    while (remaining > 0) {
        // A known remainder is read in one go. When the buffer cannot tell, a length of 150000 is
        // read as 65536, 65536 and 18928 bytes.
        const u32 piece = holds > 0 ? remaining : std::min(remaining, kStringPiece);
        const std::size_t old_size = text.size();
        text.resize(old_size + piece);
        const u32 got = read(text.data() + old_size, piece);
        if (got < piece) {
            // The text is cut back to the bytes that arrived, so it does not end in the zeros that
            // resize put there.
            text.resize(old_size + got);
            return;
        }
        remaining -= piece;
    }
}

bool IStream::read_u8(std::uint8_t& value) { return read(&value, 1) == 1; }

// On failure value keeps what it had, which also holds for the readers built on this one.
bool IStream::read_u32(u32& value) {
    unsigned char bytes[4];
    if (read(bytes, 4) != 4) return false;
    value = decode_u32(bytes);
    return true;
}

bool IStream::read_i32(std::int32_t& value) {
    u32 raw = 0;
    if (!read_u32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool IStream::read_f32(float& value) {
    u32 raw = 0;
    if (!read_u32(raw)) return false;
    // The bits are copied as they are, so the value written by write_f32 returns exactly, NaN
    // patterns included.
    std::memcpy(&value, &raw, sizeof value);
    return true;
}

bool IStream::read_bool(bool& value) {
    // The byte is read into an integer first because a bool must not hold anything but 0 or 1; any
    // nonzero byte counts as true.
    std::uint8_t raw = 0;
    if (!read_u8(raw)) return false;
    value = raw != 0;
    return true;
}

bool IStream::read_point2(math::Point2<float>& point) { return read_f32(point.x) && read_f32(point.y); }

bool IStream::read_count(u32& count) {
    if (!read_u32(count)) return false;
    // The bytes FE FF FF FF 05 00 00 00 give a count of 5. The second word is taken as it is, even
    // if it equals the escape value.
    if (count == kCountEscape && !read_u32(count)) return false;
    // A buffer that cannot tell lets the count through, so the caller must still stop when an
    // element fails to read.
    if (!may_hold(count)) {
        // Every element takes at least one byte: a larger count is corrupt, refused before any
        // container grows for it.
        setstate(failbit);
        return false;
    }
    return true;
}

std::streampos IStream::tellg() { return buffer_position(std::ios_base::in); }

std::streampos IStream::seekg(std::streampos position) { return move_buffer(position, std::ios_base::in); }

std::int64_t IStream::bytes_left() {
    if (buffer_ == nullptr) return 0;
    if (described_buffer_ != nullptr) return described_buffer_->bytes_left();
    // Any other buffer: measure by seeking, when it can.
    const std::streampos here = buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1)) return -1;
    const std::streampos end = buffer_->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    // The read position is put back before the end is checked, so a failed seek to the end does
    // not skip the restore.
    buffer_->pubseekpos(here, std::ios_base::in);
    if (end == std::streampos(-1)) return -1;
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(end - here));
}

int IStream::holds_bytes(std::uint64_t size) {
    if (buffer_ == nullptr) return size == 0 ? 1 : 0;
    // What the buffer already holds answers most questions without a seek.
    const std::streamsize buffered = buffer_->in_avail();
    // Only a yes can be concluded here: fewer buffered bytes than asked for may just mean that the
    // rest has not been fetched yet.
    if (buffered > 0 && static_cast<std::uint64_t>(buffered) >= size) return 1;
    const std::int64_t left = bytes_left();
    if (left < 0) return -1;
    return size <= static_cast<std::uint64_t>(left) ? 1 : 0;
}

void IStream::read_header() {
    const std::streampos start = tellg();
    if (start == std::streampos(-1)) flags_ &= ~static_cast<u32>(length_prefixed);
    // registry_ may point at the legacy registry of an earlier header, so it is detached before
    // that one is deleted.
    set_registry(nullptr);
    delete legacy_registry_;
    legacy_registry_ = nullptr;

    // The first four bytes are only a probe: their bits are forgotten whatever happens, and only a
    // stream without buffer may raise here.
    const int saved_state = state_;
    const int saved_mask = exceptions_;
    // The field is set directly because the setter would raise at once on a badbit that is already
    // there. On an empty file the probe sets eofbit | failbit (6), which this mask lets pass, and
    // the restored state forgets it.
    exceptions_ = badbit;
    unsigned char probe[4] = {};
    const bool probed = read(probe, 4) == 4;
    state_ = saved_state;
    exceptions(saved_mask);

    if (probed && std::memcmp(probe, kStreamSignature, 4) == 0) {
        char rest[kSignatureSize - 4];
        const u32 got = read_some(rest, sizeof rest);
        u32 stored_flags = 0;
        if (got == sizeof rest && std::memcmp(rest, kStreamSignature + 4, sizeof rest) == 0 && read_u32(stored_flags)) {
            // Bit value 1 of a stored flags word has no meaning and is dropped.
            flags_ = (flags_ & ~static_cast<u32>(length_prefixed)) | (stored_flags & ~1u);
            const std::streampos end = tellg();
            header_size_ = start != std::streampos(-1) && end != std::streampos(-1)
                               ? static_cast<int>(end - start)
                               : static_cast<int>(kSignatureSize + 4);
            return;
        }
    }

    // A legacy stream: no header, the other factory-reference encoding, no body lengths.
    state_ = buffer_ == nullptr ? badbit : 0;
    legacy_registry_ = new Registry1();
    registry_ = legacy_registry_;
    owns_registry_ = false;
    flags_ &= ~static_cast<u32>(length_prefixed);
    header_size_ = 0;
    // The probe bytes belong to the first legacy record, so the stream must go back to them. With
    // an unknown start that is impossible and the open fails.
    if (seekg(start) == std::streampos(-1)) {
        const TextualErrorInfo cause("Failed to open legacy stream.");
        setstate(failbit, &cause);
    }
}

// Reads one record: the key through the registry, then the body length if the stream has them,
// then the body through the object's own load. When the registry reports no body to read,
// result.object is returned as it stands. Before taking ownership, a caller asks
// claimed_by_pointer, since a shared pointer may already hold the object.
void* IStream::read_object(AbstractFactory* factory) {
    Registry& reg = registry();
    ObjectAndFactory result;
    result.factory = factory;
    u32 key = 0;
    if (!reg.read_object_key(*this, result, key)) return result.object;
    if (result.object != nullptr) throw_exception("NOT IMPLEMENTED");

    // The caller's factory takes precedence over the one the stream names.
    AbstractFactory* maker = factory != nullptr ? factory : result.factory;
    if (maker == nullptr) {
        if (!skip_object()) return nullptr;
        // The key is recorded with null before setstate, which raises under the default mask.
        // Without that mask the stream reads on, because lossbit does not stop it.
        reg.remember_object(nullptr, key);
        stream_log(StreamLogLevel::warning, "Object skipped.");
        setstate(lossbit);
        return nullptr;
    }

    u32 length = 0;
    std::streampos start(-1);
    const bool checked = (flags_ & length_prefixed) != 0;
    if (checked) {
        if (!read_u32(length)) return nullptr;
        // Taken after the length word, so only the body is counted: a start of 104 and an end of
        // 124 mean 20 bytes consumed.
        start = tellg();
    }

    void* object = nullptr;
    // Drops a half-loaded object. One that a shared pointer inside its own body already owns (a
    // cycle) stays with that owner; deleting it here would delete it twice.
    auto discard = [&] {
        try {
            reg.forget_object(key);
        } catch (...) {
            // forget_object's own failures are swallowed: the original error is the one to report.
        }
        if (object != nullptr && !is_owned(object)) {
            // The loaded mark goes before the object does, or drop_tables would delete the same
            // address again.
            forget_loaded_by_pointer(static_cast<Object*>(object));
            maker->destroy_obj(object);
        }
    };
    try {
        object = maker->create_obj();
        // Registered before its body is read, so references to it from inside (cycles) resolve.
        reg.remember_object(object, key);
        // create_obj hands out a void*, so a factory used here must return the address of the
        // Object part.
        static_cast<Object*>(object)->load(*this);
    } catch (...) {
        discard();
        throw;
    }

    if (checked && start != std::streampos(-1)) {
        const std::streampos now = tellg();
        // A load that failed without raising leaves no position, so consumed is -1 and a record
        // with a known length counts as a mismatch.
        const std::int64_t consumed = now != std::streampos(-1) ? static_cast<std::int64_t>(now - start) : -1;
        // A writer that could not go back to patch the length (a stream that tells positions but
        // cannot seek) leaves kUnknownLength there; such a record is read on trust rather than
        // refused, since nothing else was wrong with it when it was written.
        if (consumed != length && length != kUnknownLength) {
            stream_log(StreamLogLevel::untagged_error, "Object: " + maker->name() + " - " +
                                                           (consumed > length ? "loaded more than must"
                                                                              : "loaded less than must"));
            try {
                // If the mask does not raise, the object is still returned below, and the caller
                // learns of the mismatch only from the state.
                setstate(badbit | failbit);
            } catch (...) {
                // The caller never sees this object: it goes now rather than leaking.
                discard();
                throw;
            }
        }
    }
    return object;
}

// Reads a key, a size and that many raw bytes. Unlike an object, the block is registered only once
// its bytes are complete, as nothing inside it is resolved during the read.
void* IStream::read_blob(AbstractFactory* factory) {
    Registry& reg = registry();
    ObjectAndFactory result;
    result.factory = factory;
    u32 key = 0;
    if (!reg.read_object_key(*this, result, key, true)) return result.object;
    if (result.object != nullptr) throw_exception("NOT IMPLEMENTED");
    AbstractFactory* maker = factory != nullptr ? factory : result.factory;

    u32 size = 0;
    if (!read_u32(size)) return nullptr;
    if (maker != nullptr ? size > maker->block_size() : !may_hold(size)) {
        // A block must fit what its factory offers, and a free block the bytes that are there.
        const TextualErrorInfo cause("Blob size does not fit its block.");
        setstate(failbit, &cause);
        return nullptr;
    }

    void* storage = nullptr;
    try {
        // An empty blob still gets a block of one byte, so that it differs from the null that
        // means failure.
        storage = maker != nullptr ? maker->create_obj() : Allocator::allocate(std::max<u32>(size, 1));
        if (storage == nullptr) throw std::bad_alloc();
        if (read(storage, size) == size) {
            reg.remember_object(storage, key, true);
            return storage;
        }
    } catch (...) {
        mark(badbit | failbit);
        if (storage != nullptr) {
            if (maker != nullptr) maker->destroy_obj(storage);
            else Allocator::free(storage);
        }
        throw;
    }
    // Reached when the read came up short and the mask did not raise; the key was not registered,
    // so the block can be released without leaving a reference to it.
    if (maker != nullptr) maker->destroy_obj(storage);
    else Allocator::free(storage);
    return nullptr;
}

bool IStream::skip_object() {
    // Without body lengths there is no way to find where an unknown record ends, so the stream
    // fails here.
    if ((flags_ & length_prefixed) == 0) {
        stream_log(StreamLogLevel::error, "Failed to skip object.");
        setstate(failbit);
        return false;
    }
    u32 length = 0;
    if (!read_u32(length)) return false;
    return skip(length);
}

bool IStream::skip(u32 length) {
    // read_object accepts this value because load finds the end of the body by itself; skipping
    // has only the length to go by.
    if (length == kUnknownLength) {
        stream_log(StreamLogLevel::error, "Data length is not available for skipping.");
        setstate(failbit);
        return false;
    }
    std::streampos moved(-1);
    // Checked first so that the seek does not go past the end. A refusal leaves moved at -1 and
    // shares the error path of a failed seek.
    if (may_hold(length)) {
        moved = buffer_->pubseekoff(static_cast<std::streamoff>(length), std::ios_base::cur, std::ios_base::in);
    }
    if (moved == std::streampos(-1)) {
        stream_log(StreamLogLevel::error, "Seek failed while skipping data.");
        setstate(failbit);
        return false;
    }
    return true;
}

// --- OStream ------------------------------------------------------------------------------------

bool OStream::write(const void* data, u32 size) {
    // An empty write succeeds even on a failed stream, so a true result for size 0 says nothing
    // about the state.
    if (size == 0) return true;
    if (!enter(false)) return false;
    std::streamsize put = 0;
    try {
        put = buffer_->sputn(static_cast<const char*>(data), size);
    } catch (...) {
        mark(badbit | failbit);
        throw;
    }
    if (put < static_cast<std::streamsize>(size)) {
        setstate(eofbit | failbit);
        return false;
    }
    return true;
}

// The layout is the length and then the bytes, without a terminator. A size of 0xFFFFFFFF would
// read back as the empty string, so it is not usable as a length.
void OStream::write_string(const char* data, u32 size) {
    write_u32(size);
    if (good() && ok()) write(data, size);
}

bool OStream::write_u8(std::uint8_t value) { return write(&value, 1); }

bool OStream::write_u32(u32 value) {
    unsigned char bytes[4];
    encode_u32(bytes, value);
    return write(bytes, 4);
}

bool OStream::write_f32(float value) {
    u32 raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    // 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
    return write_u32(raw);
}

bool OStream::write_point2(const math::Point2<float>& point) { return write_f32(point.x) && write_f32(point.y); }

std::streampos OStream::tellp() { return buffer_position(std::ios_base::out); }

std::streampos OStream::seekp(std::streampos position) { return move_buffer(position, std::ios_base::out); }

void OStream::write_header() {
    const std::streampos start = tellp();
    // Without positions no body length could be patched later, so the header says there are none.
    if (start == std::streampos(-1)) flags_ &= ~static_cast<u32>(length_prefixed);
    write(kStreamSignature, kSignatureSize);
    // The flags follow the adjustment above, so the file states what write_object will really do
    // with lengths.
    write_u32(flags_);
    const std::streampos end = tellp();
    // Signature and flags take 17 + 4 = 21 bytes. That figure stands in when positions are
    // unknown, and 0 marks a header that failed.
    header_size_ = start != std::streampos(-1) && end != std::streampos(-1) ? static_cast<int>(end - start)
                   : ok()                                                   ? static_cast<int>(kSignatureSize + 4)
                                                                            : 0;
}

// The registry writes the key and decides whether a body follows; for a mere reference nothing
// more is written. With body lengths on, a placeholder goes out first and is patched after the
// body, since the size is known only then. Nested objects work because each one returns to its own
// end before the outer body goes on.
void OStream::write_object(const Object* object, const char* type_name, bool unshared) {
    Registry& reg = registry();
    // Asked once, so the opening and closing trace tags match even if tracing is switched during
    // the save.
    const bool tracing = stream_trace_enabled();
    if (!reg.write_object_key(*this, object, type_name, unshared)) {
        if (tracing) stream_trace("<reference/>");
        return;
    }
    if (tracing) stream_trace("<object tag=\"" + escape_trace_name(type_name) + "\">");

    auto save_body = [&] {
        try {
            object->save(*this);
        } catch (...) {
            mark(badbit | failbit);
            throw;
        }
    };
    if ((flags_ & length_prefixed) == 0) {
        save_body();
    } else {
        const std::streampos placeholder = tellp();
        write_u32(kUnknownLength);
        if (ok()) {
            save_body();
            const std::streampos end = tellp();
            if (seekp(placeholder) == std::streampos(-1)) {
                // The body is complete and the placeholder still says kUnknownLength, which
                // read_object accepts but skip refuses, so this is a loss and not a failure.
                setstate(lossbit);
            } else if (write_u32(static_cast<u32>(static_cast<std::int64_t>(end - placeholder) - 4))) {
                // If the stream cannot return to the end, the next write would land on top of the
                // body just saved, so it has to fail.
                if (seekp(end) == std::streampos(-1)) setstate(failbit);
            }
        }
    }
    if (tracing) stream_trace("</object>");
}

// The size is known in advance, so it is written directly and no seek back is needed, even on
// streams without positions.
void OStream::write_blob(const void* data, u32 size, const char* type_name, bool unshared) {
    Registry& reg = registry();
    if (!reg.write_object_key(*this, data, type_name, unshared)) return;
    write_u32(size);
    if (good()) write(data, size);
}

}  // namespace tolva::io
