// Stream buffers that object streams sit on: StreamBufEx (a buffer that can describe itself and its
// device's last error), BasicFileBuf (buffered, over a tolva::AbstractFile) and FileBuf (the same,
// owning its tolva::File). Every buffer of the program uses the classic locale, so bytes pass
// through without conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "base/errors/exception.hpp"
#include "base/files/file.hpp"

namespace tolva::io {

class StreamBufEx : public std::streambuf {
public:
    // The device's last failure, or null without a device.
    virtual const ErrorInfo* last_error() const { return nullptr; }
    // Names the buffer in error texts; empty when it has no name.
    virtual std::string description() const { return {}; }
    // Bytes between the read position and the end of the data, or -1 when unknown. Readers check
    // stored lengths against it before they allocate.
    virtual std::int64_t bytes_left() { return -1; }
};

class BasicFileBuf : public StreamBufEx {
public:
    static constexpr int kPutbackSize = 8;

    BasicFileBuf();
    ~BasicFileBuf() override;
    BasicFileBuf(const BasicFileBuf&) = delete;
    BasicFileBuf& operator=(const BasicFileBuf&) = delete;

    void attach(AbstractFile* file, const char* name);
    bool is_open() const { return file_ != nullptr && file_->is_open(); }
    // Flushes, closes the device and returns to neutral; the buffer when all of that worked.
    BasicFileBuf* close();

    const ErrorInfo* last_error() const override { return file_ != nullptr ? file_->last_error() : nullptr; }
    std::string description() const override { return name_; }
    std::int64_t bytes_left() override;

    bool reading() const { return reading_; }
    bool writing() const { return writing_; }
    bool failed() const { return failed_; }

protected:
    int_type overflow(int_type c) override;
    int_type pbackfail(int_type c) override;
    std::streamsize showmanyc() override;
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    std::streambuf* setbuf(char* buffer, std::streamsize size) override;
    int sync() override;

private:
    bool allocate_areas();
    void free_areas();
    bool enter_read();
    bool enter_write();
    // First step of every seek: flushes pending output and ends putback; false when the flush failed.
    bool leave_write();
    void reset_to_neutral();
    // Neutral again after a device seek, remembering where the device now is.
    pos_type finish_seek(std::uint32_t moved);
    bool flush_put_area(int_type c);
    // The device's position and size, remembered in binary mode so that position queries cost no
    // system call (text-mode reads deliver fewer bytes than they consume, so there they are asked).
    std::int64_t device_position();
    std::int64_t device_size();
    void forget_device_state() { known_position_ = known_size_ = -1; }

    AbstractFile* file_ = nullptr;
    bool owns_internal_ = false;
    bool reading_ = false;
    bool writing_ = false;
    bool failed_ = false;
    bool in_putback_ = false;
    char* internal_begin_ = nullptr;
    char* internal_end_ = nullptr;
    char* saved_get_[3] = {nullptr, nullptr, nullptr};
    char putback_[kPutbackSize] = {};
    std::string name_;
    std::int64_t known_position_ = -1;
    std::int64_t known_size_ = -1;
};

class FileBuf : public BasicFileBuf {
public:
    FileBuf();
    // Adopts an open C stream (not owned) with its open mode.
    FileBuf(std::FILE* handle, int mode);
    FileBuf(const char* path, int mode);
    ~FileBuf() override;

    // Opens the file; the buffer, or null when the file did not open.
    FileBuf* open(const char* path, int mode);
    File& file() { return file_; }

private:
    File file_;
};

}  // namespace tolva::io
