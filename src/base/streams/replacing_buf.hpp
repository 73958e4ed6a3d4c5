// The buffer of object-stream files written anew: the bytes collect in memory (so record lengths
// can be patched by seeking back) and replace the file whole and atomically on commit, so a save
// that fails half-way leaves the previous file untouched.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "base/errors/exception.hpp"
#include "base/streams/stream_buf.hpp"

namespace platform {
class AtomicFile;
}

namespace tolva::io {

class ReplacingFileBuf : public StreamBufEx {
public:
    ReplacingFileBuf();
    ~ReplacingFileBuf() override;

    // Starts a temporary file beside the target; false (with last_error) when that is impossible.
    bool open(const char* path);
    bool is_open() const { return file_ != nullptr; }
    // Puts the collected bytes in place of the target; false when they could not be.
    bool commit();
    // Forgets the collected bytes; the target stays as it was.
    void discard();

    const ErrorInfo* last_error() const override { return error_text_.empty() ? nullptr : &error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    std::unique_ptr<platform::AtomicFile> file_;
    std::stringbuf bytes_{std::ios_base::in | std::ios_base::out};
    std::string error_text_;
    TextualErrorInfo error_{nullptr};
};

}  // namespace tolva::io
