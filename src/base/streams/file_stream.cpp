// Opening and closing of the file object streams; an open failure names the path and carries the
// file's own error text.
#include "base/streams/file_stream.hpp"

namespace tolva::io {
namespace {

// Both the mask and the buffer must be settled before the open: a failure here goes through
// setstate, which raises under the caller's mask, so false comes back only when failbit is not in
// it.
bool open_file(IStream& stream, FileBuf& buffer, const char* path, int mode, int exception_mask) {
    stream.exceptions(exception_mask);
    if (buffer.open(path, mode) != nullptr) return true;
    const ErrorInfo cause(path, buffer.last_error());
    stream.setstate(Stream::failbit, &cause);
    return false;
}

}  // namespace

IFStream::IFStream() {
    init(&file_buffer_, nullptr);
    set_buffer(&file_buffer_);
}

// The delegated constructor has finished by the time open runs, so an exception from open still
// runs the destructor.
IFStream::IFStream(const char* path, int mode, int exception_mask) : IFStream() {
    open(path, mode, exception_mask);
}

IFStream::~IFStream() { file_buffer_.close(); }

void IFStream::open(const char* path, int mode, int exception_mask) {
    if (file_buffer_.is_open()) close();
    // Bits of an earlier file must go first, since exceptions() raises at once on a bit that is
    // already set.
    state_ = 0;
    if (open_file(*this, file_buffer_, path, mode | open_mode::in | open_mode::binary, exception_mask)) {
        read_header();
    }
}

void IFStream::close() {
    file_buffer_.close();
    reset();
    header_size_ = 0;
}

OFStream::OFStream() {
    init(&file_buffer_, nullptr);
    set_buffer(&file_buffer_);
}

OFStream::OFStream(const char* path, int mode, int exception_mask) : OFStream() {
    open(path, mode, exception_mask);
}

OFStream::~OFStream() { close(); }

void OFStream::open(const char* path, int mode, int exception_mask) {
    if (is_open()) close();
    state_ = 0;
    flags_ = length_prefixed;
    // The default out | trunc replaces the file; trunc together with in counts as editing and goes
    // through file_buffer_.
    replacing_ = (mode & open_mode::trunc) != 0 && (mode & open_mode::in) == 0;
    set_buffer(replacing_ ? static_cast<StreamBufEx*>(&replacing_buffer_) : &file_buffer_);
    exceptions(exception_mask);
    const bool opened = replacing_ ? replacing_buffer_.open(path)
                                   : file_buffer_.open(path, mode | open_mode::out | open_mode::binary) != nullptr;
    if (!opened) {
        // set_buffer above made the chosen buffer the described one, so the error text comes from
        // the buffer that failed.
        const ErrorInfo cause(path, described_buffer()->last_error());
        setstate(failbit, &cause);
        return;
    }
    write_header();
}

bool OFStream::close() {
    bool closed = false;
    if (replacing_) {
        if (ok() && (state_ & badbit) == 0) {
            closed = replacing_buffer_.commit();
        } else {
            replacing_buffer_.discard();
        }
    } else {
        // The close comes first in the condition, so the file is closed even when the stream has
        // failed.
        closed = file_buffer_.close() != nullptr && ok();
    }
    reset();
    return closed;
}

}  // namespace tolva::io
