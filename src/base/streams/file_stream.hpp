// Object streams over files: IFStream reads the header when it opens, OFStream writes it. The input
// stream reads through its tolva::io::FileBuf. The output stream writes a file opened with trunc
// (the mode every writer of the program uses) through a buffer that replaces the file atomically
// when the stream closes, and only when nothing failed; other modes write in place.
#pragma once

#include "base/streams/object_stream.hpp"
#include "base/streams/replacing_buf.hpp"
#include "base/streams/stream_buf.hpp"

namespace tolva::io {

class IFStream : public IStream {
public:
    IFStream();
    IFStream(const char* path, int mode = open_mode::in, int exception_mask = kDefaultExceptions);
    ~IFStream() override;

    void open(const char* path, int mode = open_mode::in, int exception_mask = kDefaultExceptions);
    void close();
    bool is_open() const { return file_buffer_.is_open(); }
    FileBuf& file_buffer() { return file_buffer_; }

private:
    FileBuf file_buffer_;
};

class OFStream : public OStream {
public:
    OFStream();
    OFStream(const char* path, int mode = open_mode::out | open_mode::trunc, int exception_mask = kDefaultExceptions);
    ~OFStream() override;

    void open(const char* path, int mode = open_mode::out | open_mode::trunc, int exception_mask = kDefaultExceptions);
    // Finishes the file; true only when every byte is in place. A stream that failed leaves the
    // file as it was before it was opened.
    bool close();
    bool is_open() const { return replacing_ ? replacing_buffer_.is_open() : file_buffer_.is_open(); }

private:
    FileBuf file_buffer_;
    ReplacingFileBuf replacing_buffer_;
    bool replacing_ = false;
};

}  // namespace tolva::io
