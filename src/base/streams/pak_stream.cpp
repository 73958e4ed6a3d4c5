// The pak file buffer over the engine's Pak* calls, and the input object stream on it.
#include "base/streams/pak_stream.hpp"

#include <climits>

#include "engine/resources/pak.hpp"

namespace tolva::lyra {

// Reads bytes from a pak file for the object-stream layer. PakIFStream owns the buffer, and
// opening a path measures the file before any byte is read, so that bytes_left can bound stored
// lengths. No get area is ever set up, so data comes through xsgetn (sgetn) and never through
// single-character calls such as sgetc. The destructor may follow an explicit close, because close
// clears the handle it released.
PakIFStreamBuf::~PakIFStreamBuf() { close(); }

bool PakIFStreamBuf::open(const char* path) {
    close();
    file_ = PakOpen(path != nullptr ? path : "", "rb");
    if (file_ == nullptr) return false;
    // The size bounds every length read from this file.
    const int start = PakTell(file_);
    // If the measurement fails, size_ stays -1 and bytes_left answers "unknown" instead of 0.
    if (start >= 0 && PakSeek(file_, 0, SEEK_END) == 0) size_ = PakTell(file_);
    PakSeek(file_, start >= 0 ? start : 0, SEEK_SET);
    return true;
}

void PakIFStreamBuf::close() {
    if (file_ != nullptr) PakClose(file_);
    file_ = nullptr;
    size_ = -1;
}

std::int64_t PakIFStreamBuf::bytes_left() {
    if (file_ == nullptr) return 0;
    if (size_ < 0) return -1;
    const int position = PakTell(file_);
    if (position < 0) return -1;
    return position < size_ ? size_ - position : 0;
}

std::streamsize PakIFStreamBuf::xsgetn(char* data, std::streamsize count) {
    if (file_ == nullptr || count <= 0 || count > INT_MAX) return 0;
    // One element of count bytes is requested, so a result of 1 means all of it arrived: asking
    // for 10 bytes with 6 left returns 0.
    return PakRead(data, static_cast<int>(count), 1, file_) == 1 ? count : 0;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode) {
    if (file_ == nullptr || offset < LONG_MIN || offset > LONG_MAX) return pos_type(off_type(-1));
    const int origin = direction == std::ios_base::beg ? SEEK_SET : direction == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    PakSeek(file_, static_cast<long>(offset), origin);
    const int position = PakTell(file_);
    return position < 0 ? pos_type(off_type(-1)) : pos_type(off_type(position));
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

PakIFStream::PakIFStream() {
    // buffer_ is constructed after the IStream base, so its address is handed over here in the
    // body.
    init(&buffer_, nullptr);
    set_buffer(&buffer_);
}

PakIFStream::PakIFStream(const char* path) : PakIFStream() {
    if (buffer_.open(path)) read_header();
}

PakIFStream::~PakIFStream() { buffer_.close(); }

}  // namespace tolva::lyra
