// The buffered file stream buffer: one page-sized area that serves as the get area while reading
// and as the put area while writing, with an 8-character putback area and device seeks. Bytes pass
// unconverted (the classic locale's facet converts nothing).
#include "base/streams/stream_buf.hpp"

#include <new>

namespace tolva::io {

namespace {
using traits = std::char_traits<char>;

// The smallest multiple of the page size that holds 4096 characters.
constexpr std::size_t kAreaSize = ((4096 + kPageSize - 1) / kPageSize) * kPageSize;
}  // namespace

// Starts neutral: neither reading nor writing, with no area allocated. The first read or write
// enters one of the two modes, which share the same area and so exclude each other. Switching
// between them takes a seek, which flushes pending output and returns the buffer to neutral.
BasicFileBuf::BasicFileBuf() = default;

// Does no flushing, because a derived class may own the device and has already destroyed it by
// now. Such a class closes in its own destructor, as FileBuf does.
BasicFileBuf::~BasicFileBuf() { free_areas(); }

// Stores the pointer without taking ownership, so the device must outlive its use here. The
// remembered position and size belonged to the previous device and are dropped.
void BasicFileBuf::attach(AbstractFile* file, const char* name) {
    file_ = file;
    name_ = name != nullptr ? name : "";
    forget_device_state();
}

std::int64_t BasicFileBuf::device_position() {
    if (known_position_ >= 0) return known_position_;
    // A move of 0 from the current place (origin 1) asks for the position without changing it.
    const std::uint32_t position = file_->seek(0, 1);
    if (position == kSeekFailed) return -1;
    if ((file_->mode() & open_mode::binary) != 0) known_position_ = position;
    return position;
}

std::int64_t BasicFileBuf::device_size() {
    if (known_size_ >= 0) return known_size_;
    const std::int64_t size = file_->size();
    if ((file_->mode() & open_mode::binary) != 0) known_size_ = size;
    return size;
}

// Runs on the first read or write, which leaves setbuf its chance to supply an area before then.
// An area that is already there is kept.
bool BasicFileBuf::allocate_areas() {
    if (internal_begin_ != nullptr) return true;
    internal_begin_ = new (std::nothrow) char[kAreaSize];
    if (internal_begin_ == nullptr) return false;
    internal_end_ = internal_begin_ + kAreaSize;
    owns_internal_ = true;
    return true;
}

void BasicFileBuf::free_areas() {
    // An area supplied through setbuf belongs to the caller and is merely let go.
    if (owns_internal_) delete[] internal_begin_;
    internal_begin_ = internal_end_ = nullptr;
    owns_internal_ = false;
}

std::streambuf* BasicFileBuf::setbuf(char* buffer, std::streamsize size) {
    // Only a buffer that has never read or written takes another area.
    if (reading_ || writing_ || failed_ || internal_begin_ != nullptr) return this;
    if (buffer != nullptr && size > 0) {
        internal_begin_ = buffer;
        internal_end_ = buffer + size;
        owns_internal_ = false;
    } else if (buffer == nullptr && size == 0) {
        // A null buffer of size 0 asks for unbuffered work. With one character, the put area has
        // no room besides the spare slot, so each character put goes straight to overflow, and
        // each device read asks for one byte.
        internal_begin_ = new (std::nothrow) char[1];
        if (internal_begin_ != nullptr) {
            internal_end_ = internal_begin_ + 1;
            owns_internal_ = true;
        }
    }
    return this;
}

bool BasicFileBuf::enter_read() {
    if (!is_open() || (file_->mode() & open_mode::in) == 0 || writing_ || failed_) return false;
    if (!allocate_areas()) return false;
    // All three pointers are equal, so the get area is empty and underflow has to fill it.
    setg(internal_begin_, internal_begin_, internal_begin_);
    reading_ = true;
    return true;
}

bool BasicFileBuf::enter_write() {
    if (!is_open() || (file_->mode() & open_mode::out) == 0 || reading_ || failed_) return false;
    if (!allocate_areas()) return false;
    // The last character stays free for the one overflow is handed.
    setp(internal_begin_, internal_end_ - 1);
    writing_ = true;
    return true;
}

// With both areas null, the next get or put must go through underflow or overflow, which choose
// the mode anew. The allocated area and failed_ are left alone.
void BasicFileBuf::reset_to_neutral() {
    reading_ = writing_ = in_putback_ = false;
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
}

// Writes the pending characters, plus c unless it is end-of-file, then empties the put area. A
// short write counts as failure: the buffer leaves writing mode with failed_ set, and further
// reads and writes are refused until a seek or close clears it.
bool BasicFileBuf::flush_put_area(int_type c) {
    char* end = pptr();
    // There is room even in a full put area, because enter_write keeps the last character out of
    // it.
    if (!traits::eq_int_type(c, traits::eof())) *end++ = traits::to_char_type(c);
    const auto count = static_cast<std::uint32_t>(end - pbase());
    // Appending moves every write to the end, so after writing the position is asked again.
    forget_device_state();
    if (count > 0 && file_->write(pbase(), count) != count) {
        reading_ = writing_ = false;
        failed_ = true;
        setp(nullptr, nullptr);
        return false;
    }
    setp(internal_begin_, internal_end_ - 1);
    return true;
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
    // Entering write mode leaves the put area empty, so the character that caused it is written to
    // the device at once and buffering starts with the one after it.
    if (!writing_ && !enter_write()) return traits::eof();
    if (!flush_put_area(c)) return traits::eof();
    return traits::eq_int_type(c, traits::eof()) ? 0 : c;
}

// Flushes pending output; when reading or neutral there is nothing to do, and the read position
// stays put.
int BasicFileBuf::sync() {
    if (writing_ && traits::eq_int_type(overflow(traits::eof()), traits::eof())) return -1;
    return 0;
}

BasicFileBuf::int_type BasicFileBuf::underflow() {
    // The pushed-back characters are used up, so the get area they displaced returns. If it still
    // holds unread characters, they come before anything from the device.
    if (in_putback_) {
        setg(saved_get_[0], saved_get_[1], saved_get_[2]);
        in_putback_ = false;
        if (gptr() < egptr()) return traits::to_int_type(*gptr());
    }
    if (!reading_ && !enter_read()) return traits::eof();
    // Asked before the read: in binary mode this also fills known_position_, which can then be
    // advanced by the count read instead of being asked again.
    const std::int64_t before = device_position();
    const auto got = file_->read(internal_begin_, static_cast<std::uint32_t>(internal_end_ - internal_begin_));
    if (known_position_ >= 0 && before >= 0) known_position_ = before + got;
    setg(internal_begin_, internal_begin_, internal_begin_ + got);
    // At the end of the data the buffer stays in reading mode with an empty get area, so a later
    // call tries the device again.
    if (got == 0) return traits::eof();
    return traits::to_int_type(*gptr());
}

// Steps back inside the current get area while it can, overwriting the character there if c
// differs; this changes memory, not the file. At the start of the area it moves to putback_, which
// fills from its end towards its start and takes up to 8 characters.
BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
    if (!reading_) return traits::eof();
    const bool is_eof = traits::eq_int_type(c, traits::eof());
    if (gptr() > eback()) {
        gbump(-1);
        if (is_eof) return traits::not_eof(c);
        if (!traits::eq(traits::to_char_type(c), *gptr())) *gptr() = traits::to_char_type(c);
        return c;
    }
    if (is_eof) return traits::eof();
    if (!in_putback_) {
        // The displaced get area is saved whole, so that underflow or a seek can resume exactly
        // where reading stopped.
        saved_get_[0] = eback();
        saved_get_[1] = gptr();
        saved_get_[2] = egptr();
        // The first pushed-back character takes index 7, the next index 6, and so on down to 0,
        // after which the call fails.
        putback_[kPutbackSize - 1] = traits::to_char_type(c);
        setg(putback_ + kPutbackSize - 1, putback_ + kPutbackSize - 1, putback_ + kPutbackSize);
        in_putback_ = true;
        return c;
    }
    if (eback() == putback_) return traits::eof();
    char* start = eback() - 1;
    *start = traits::to_char_type(c);
    setg(start, start, egptr());
    return c;
}

std::streamsize BasicFileBuf::showmanyc() {
    if (!is_open() || writing_ || failed_) return -1;
    // Counts the pushed-back characters alone, which can be read without touching the device.
    if (in_putback_) return egptr() - gptr();
    const std::int64_t position = device_position();
    const std::int64_t size = device_size();
    return position >= 0 && position < size ? static_cast<std::streamsize>(size - position) : 0;
}

std::int64_t BasicFileBuf::bytes_left() {
    if (!is_open() || writing_) return -1;
    std::int64_t buffered = 0;
    if (reading_) {
        buffered = egptr() - gptr();
        // During putback the unread rest of the displaced area counts too: 2 pushed-back
        // characters, 10 saved ones and 100 bytes on the device give 112.
        if (in_putback_) buffered += saved_get_[2] - saved_get_[1];
    }
    const std::int64_t position = device_position();
    if (position < 0) return -1;
    const std::int64_t size = device_size();
    return buffered + (position < size ? size - position : 0);
}

bool BasicFileBuf::leave_write() {
    // Cleared first, so a seek is the way to use the buffer again after a failed write; the flush
    // below sets it again if it fails.
    failed_ = false;
    if (writing_ && !flush_put_area(traits::eof())) {
        failed_ = true;
        return false;
    }
    if (reading_ && in_putback_) {
        // Characters pushed back but not yet read are dropped, and the position is again that of
        // the displaced area.
        setg(saved_get_[0], saved_get_[1], saved_get_[2]);
        in_putback_ = false;
    }
    return true;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode) {
    const pos_type invalid(off_type(-1));
    if (!is_open()) return invalid;
    // A text-mode file stores line feeds as two bytes: only moves of 0 have a known meaning there.
    if (offset != 0 && (file_->mode() & open_mode::binary) == 0) return invalid;
    if (!leave_write()) return invalid;

    if (direction == std::ios_base::cur && reading_) {
        const std::int64_t device = device_position();
        if (device < 0) return invalid;
        // The device is ahead of the reader by the unread characters, measured in their stored
        // size. With the device at 4096 and 3996 bytes unread, the reader stands at 100.
        const std::uint32_t unconsumed = file_->stored_text_size(gptr(), egptr());
        const off_type here = static_cast<off_type>(device) - unconsumed;
        if (offset == 0) return pos_type(here);
        // A target inside the get area needs no device seek: from 100, an offset of 50 moves the
        // pointer and returns 150.
        if (offset >= eback() - gptr() && offset <= egptr() - gptr()) {
            gbump(static_cast<int>(offset));
            return pos_type(here + offset);
        }
        // The device moves from its own position, so the unread bytes are subtracted: from 100, an
        // offset of 5000 becomes a device move of 1004, from 4096 to 5100.
        const std::uint32_t moved = file_->seek(static_cast<std::int32_t>(offset - unconsumed), 1);
        return finish_seek(moved);
    }
    const int origin = direction == std::ios_base::beg ? 0 : direction == std::ios_base::cur ? 1 : 2;
    return finish_seek(file_->seek(static_cast<std::int32_t>(offset), origin));
}

BasicFileBuf::pos_type BasicFileBuf::finish_seek(std::uint32_t moved) {
    // Done even when the seek failed, so buffered characters are never taken for those at a
    // position that is no longer certain.
    reset_to_neutral();
    forget_device_state();
    if (moved == kSeekFailed) return pos_type(off_type(-1));
    if ((file_->mode() & open_mode::binary) != 0) known_position_ = moved;
    return pos_type(off_type(moved));
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode) {
    const pos_type invalid(off_type(-1));
    if (!is_open() || !leave_write()) return invalid;
    // Unlike seekoff, this accepts text mode, where a position obtained from an earlier query can
    // be returned to.
    const std::uint32_t moved = file_->seek(static_cast<std::int32_t>(off_type(position)), 0);
    if (moved == kSeekFailed) {
        forget_device_state();
        return invalid;
    }
    finish_seek(moved);
    return position;
}

BasicFileBuf* BasicFileBuf::close() {
    BasicFileBuf* result = is_open() ? this : nullptr;
    // The flush comes before the device is closed. If it fails, the result is null, but closing
    // and cleanup still go on.
    if (writing_ && traits::eq_int_type(overflow(traits::eof()), traits::eof())) result = nullptr;
    if (file_ == nullptr || !file_->close()) result = nullptr;
    reset_to_neutral();
    forget_device_state();
    failed_ = false;
    saved_get_[0] = saved_get_[1] = saved_get_[2] = nullptr;
    free_areas();
    return result;
}

// --- FileBuf ------------------------------------------------------------------------------------

FileBuf::FileBuf() { attach(&file_, nullptr); }

// The base class receives the address of file_ in the body, once that member has been constructed.
FileBuf::FileBuf(std::FILE* handle, int mode) {
    attach(&file_, nullptr);
    file_.attach(handle, mode);
}

FileBuf::FileBuf(const char* path, int mode) {
    attach(&file_, path);
    // A failure to open is not returned from here; is_open tells.
    file_.open(path, mode);
}

// Closes while file_ still exists, since members are destroyed before the base class destructor
// runs.
FileBuf::~FileBuf() { close(); }

FileBuf* FileBuf::open(const char* path, int mode) { return file_.open(path, mode) ? this : nullptr; }

}  // namespace tolva::io
