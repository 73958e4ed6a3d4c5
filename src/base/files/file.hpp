// Files of the maker's code: tolva::AbstractFile (an open mode and eight operations) and
// tolva::File over the C library's streams. Failures are return values described by last_error()
// and logged on the "tolva.io" channels; nothing here throws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/errors/exception.hpp"

namespace tolva {

// std::ios_base::openmode bits as the file layer stores them in an int; 0 means closed.
namespace open_mode {
inline constexpr int in = 1;
inline constexpr int out = 2;
inline constexpr int ate = 4;
inline constexpr int app = 8;
inline constexpr int trunc = 16;
inline constexpr int binary = 32;
}  // namespace open_mode

// The library's page size: the log buffer and the file stream buffers are this big.
inline constexpr std::uint32_t kPageSize = 4096;

inline constexpr std::uint32_t kSeekFailed = 0xFFFFFFFFu;

class AbstractFile {
public:
    AbstractFile() = default;
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;
    virtual ~AbstractFile() = default;

    bool open(const char* name, int mode);
    bool close();
    bool is_open() const { return mode_ != 0; }
    int mode() const { return mode_; }

    // The bytes a text takes in the file: its length, plus one per line feed in text mode.
    std::uint32_t stored_text_size(const char* begin, const char* end) const;

    virtual std::uint32_t size() = 0;
    virtual bool flush() = 0;
    virtual std::uint32_t read(void* data, std::uint32_t size) = 0;
    virtual std::uint32_t write(const void* data, std::uint32_t size) = 0;
    // origin 0 begin, 1 current, 2 end; the new position, or kSeekFailed.
    virtual std::uint32_t seek(std::int32_t offset, int origin) = 0;
    virtual const ErrorInfo* last_error() const = 0;

protected:
    virtual bool do_open(const char* name, int mode) = 0;
    virtual bool do_close() = 0;
    void set_mode(int mode) { mode_ = mode; }

private:
    int mode_ = 0;
};

// Opening follows the classic mode table: in opens an existing file; out, out + app and in + out
// open or create without truncating; out + trunc and in + out + trunc create or truncate; ate moves
// to the end; any other mode is refused. A writer shares its file only for reading: while one File
// of this process holds a name for writing, a second writer of that name fails to open it.
class File final : public AbstractFile {
public:
    File();
    ~File() override;

    // Uses an already open stream without owning it (closing only forgets it).
    bool attach(std::FILE* handle, int mode);

    // The path the file was opened under (empty while closed).
    const std::string& name() const { return name_; }

    std::uint32_t size() override;
    bool flush() override;
    std::uint32_t read(void* data, std::uint32_t size) override;
    std::uint32_t write(const void* data, std::uint32_t size) override;
    std::uint32_t seek(std::int32_t offset, int origin) override;
    const ErrorInfo* last_error() const override { return &last_error_; }

protected:
    bool do_open(const char* name, int mode) override;
    bool do_close() override;

private:
    enum class LastOp { none, read, write };

    void fail(const char* what);
    void prepare(LastOp op);
    std::uint32_t convert_text(char* data, std::uint32_t count);
    void release_write_share();

    std::FILE* handle_ = nullptr;
    bool owns_handle_ = false;
    std::string name_;
    std::string share_key_;  // set while this file holds its name for writing
    LastOp last_op_ = LastOp::none;
    SystemErrorInfo last_error_;
};

// Whether a File of this process holds the path open for writing.
bool is_held_for_writing(const char* path);

}  // namespace tolva
