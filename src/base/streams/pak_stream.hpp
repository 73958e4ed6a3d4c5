// Object streams read through the engine's pak file system: members of registered archives first,
// real files otherwise (the engine decides; with no pak file system published, plain files).
// The buffer is unbuffered and read-only: a request is satisfied whole or not at all.
#pragma once

#include <cstdint>

#include "base/streams/object_stream.hpp"
#include "base/streams/stream_buf.hpp"

struct PakFile;

namespace tolva::lyra {

class PakIFStreamBuf : public io::StreamBufEx {
public:
    PakIFStreamBuf() = default;
    ~PakIFStreamBuf() override;
    PakIFStreamBuf(const PakIFStreamBuf&) = delete;
    PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

    bool open(const char* path);
    bool is_open() const { return file_ != nullptr; }
    void close();

    std::int64_t bytes_left() override;

protected:
    std::streamsize xsgetn(char* data, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    // Without it the stream could tell positions but not return to them, so a headerless member
    // could not be read again from its first byte.
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    PakFile* file_ = nullptr;
    std::int64_t size_ = -1;
};

class PakIFStream : public io::IStream {
public:
    PakIFStream();
    // Opens the path and, when it opened, reads the object-stream header.
    explicit PakIFStream(const char* path);
    ~PakIFStream() override;

    bool is_open() const { return buffer_.is_open(); }

private:
    PakIFStreamBuf buffer_;
};

}  // namespace tolva::lyra
