// tolva::File over unbuffered C streams, so every write reaches the system at once as the classic
// file handles did. The classic sharing rule (a writer lets others only read) is kept within the
// process by a table of the names held for writing.
#include "base/files/file.hpp"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "base/logging/log.hpp"
#include "platform/paths.hpp"

namespace tolva {

// Without the binary bit the text "a\nb\n" counts as 6, with it as 4. A closed file has mode 0 and
// so counts as text.
std::uint32_t AbstractFile::stored_text_size(const char* begin, const char* end) const {
    std::uint32_t size = static_cast<std::uint32_t>(end - begin);
    if ((mode_ & open_mode::binary) == 0)
        for (const char* p = begin; p != end; ++p)
            if (*p == '\n') ++size;
    return size;
}

// The mode is stored only after do_open() succeeds, so a failed open leaves is_open() as it was.
bool AbstractFile::open(const char* name, int mode) {
    if (!do_open(name, mode)) return false;
    mode_ = mode;
    return true;
}

bool AbstractFile::close() {
    if (mode_ == 0 || !do_close()) return false;
    mode_ = 0;
    return true;
}

namespace {

// Allocated once and never destroyed, so a File closed during static destruction can still lock
// it.
std::mutex& write_share_lock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::set<std::string>& names_held_for_writing() {
    static auto* names = new std::set<std::string>();
    return *names;
}

// Different spellings of one path must give one key, so links and ".." are resolved. The weak form
// also accepts a file that does not exist yet; if it fails, the absolute path serves instead.
std::string share_key_of(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).string() : canonical.string();
}

// Testing and taking are one insert under the lock, so of two threads opening the same name only
// one gets true.
bool take_write_share(const std::string& key) {
    std::lock_guard<std::mutex> guard(write_share_lock());
    return names_held_for_writing().insert(key).second;
}

void give_back_write_share(const std::string& key) {
    std::lock_guard<std::mutex> guard(write_share_lock());
    names_held_for_writing().erase(key);
}

}  // namespace

bool is_held_for_writing(const char* path) {
    if (path == nullptr) return false;
    // The key is worked out before locking, which keeps file system calls outside the lock. The
    // answer may be outdated as soon as the lock is released.
    const std::string key = share_key_of(platform::resolve_path(path));
    std::lock_guard<std::mutex> guard(write_share_lock());
    return names_held_for_writing().count(key) != 0;
}

File::File() : last_error_(0) {}

// Closing has to happen here: once the base destructor runs, do_close() of this class can no
// longer be reached.
File::~File() {
    close();
    release_write_share();
}

void File::release_write_share() {
    if (!share_key_.empty()) give_back_write_share(share_key_);
    share_key_.clear();
}

void File::fail(const char* what) {
    // errno is read before anything else can change it. read() and write() zero it before their C
    // call, so an old code is not reported; a failure that sets none becomes EIO.
    last_error_.set_code(errno != 0 ? static_cast<std::uint32_t>(errno) : static_cast<std::uint32_t>(EIO));
    io::log_error.entry_default() << what << *last_error() << log_endl;
}

bool File::do_open(const char* name, int mode) {
    if (handle_ != nullptr || name == nullptr) return false;
    // ate and binary do not affect the choice of C mode: in | out | binary is 35 and leaves 3, in
    // | out. ate is applied after opening, and text conversion is left to read().
    const int base = mode & ~(open_mode::ate | open_mode::binary);
    using namespace open_mode;
    // Which C modes create the classic table's effects: "r+b" opens an existing file without
    // truncating (with "w+b" to create a missing one), "w+b"/"wb" create or truncate.
    const char* first_try = nullptr;
    bool creates_missing = false;
    if (base == in) {
        first_try = "rb";
    } else if (base == out || base == (out | app) || base == (in | out)) {
        first_try = "r+b";
        creates_missing = true;
    } else if (base == (out | trunc)) {
        first_try = "wb";
    } else if (base == (in | out | trunc)) {
        first_try = "w+b";
    } else {
        return false;
    }

    const std::string path = platform::resolve_path(name);
    const bool writes = (base & out) != 0;
    std::string key;
    errno = 0;
    if (writes) {
        key = share_key_of(path);
        // Checked before opening, so a file in use is neither truncated nor replaced.
        if (!take_write_share(key)) {
            errno = EBUSY;
            // An empty key on a writing open means the share was refused: it skips fopen below and
            // keeps the failure path from giving back a share that another File holds.
            key.clear();
        }
    }
    std::FILE* handle = nullptr;
    if (!writes || !key.empty()) {
        handle = std::fopen(path.c_str(), first_try);
        // "w+b" truncates, so it is tried only when "r+b" reported the file missing. Any other
        // error, such as denied access, leaves the file untouched.
        if (handle == nullptr && creates_missing && errno == ENOENT) handle = std::fopen(path.c_str(), "w+b");
    }
    if (handle != nullptr) {
        // Buffering may be changed only before the first other operation on the stream, so this
        // precedes the seek for ate.
        std::setvbuf(handle, nullptr, _IONBF, 0);
        if ((mode & ate) != 0 && std::fseek(handle, 0, SEEK_END) != 0) {
            // fclose may overwrite errno, so the seek's code is saved and put back for the report
            // below.
            const int error = errno;
            std::fclose(handle);
            handle = nullptr;
            errno = error;
        }
    }
    if (handle == nullptr) {
        last_error_.set_code(errno != 0 ? static_cast<std::uint32_t>(errno) : static_cast<std::uint32_t>(EIO));
        if (!key.empty()) give_back_write_share(key);
        // A failed open that includes in is logged as a warning, a write-only one as an error.
        const LogChannel& channel = (mode & in) != 0 ? io::log_warning : io::log_error;
        channel.entry((mode & in) != 0 ? 1 : channel.verbosity())
            << "'" << name << "' open failed: " << *last_error() << log_endl;
        return false;
    }
    // Members change only from here on, so a failed open leaves the object ready for another try.
    handle_ = handle;
    owns_handle_ = true;
    name_ = path;
    share_key_ = key;
    last_op_ = LastOp::none;
    io::log_info.entry(5) << "'" << name << "' file opened." << log_endl;
    return true;
}

// Takes no write share, so is_held_for_writing() does not know of an attached stream. A mode of 0
// would make the File count as closed.
bool File::attach(std::FILE* handle, int mode) {
    if (handle_ != nullptr || handle == nullptr) return false;
    handle_ = handle;
    owns_handle_ = false;
    name_.clear();
    last_op_ = LastOp::none;
    set_mode(mode);
    return true;
}

bool File::do_close() {
    if (handle_ == nullptr) return false;
    bool is_closed = true;
    // fclose ends the stream even when it reports failure, so the handle is dropped either way.
    // The share is released only afterwards, when the next writer can no longer overlap with this
    // stream.
    if (owns_handle_) is_closed = std::fclose(handle_) == 0;
    handle_ = nullptr;
    name_.clear();
    release_write_share();
    return is_closed;
}

// The C library needs a seek between reading and writing on one stream.
void File::prepare(LastOp op) {
    if (last_op_ != LastOp::none && last_op_ != op) std::fseek(handle_, 0, SEEK_CUR);
    last_op_ = op;
}

std::uint32_t File::size() {
    if (handle_ == nullptr) return 0;
    // Passing none forces the seek after either a read or a write. The position is then noted, the
    // end measured and the position restored.
    prepare(LastOp::none);
    last_op_ = LastOp::none;
    const long position = std::ftell(handle_);
    if (position < 0 || std::fseek(handle_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(handle_);
    std::fseek(handle_, position, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint32_t>(end);
}

bool File::flush() {
    if (handle_ == nullptr) return false;
    if (std::fflush(handle_) != 0) {
        fail("flush failed: ");
        return false;
    }
    return true;
}

std::uint32_t File::read(void* data, std::uint32_t size) {
    if (handle_ == nullptr || data == nullptr || size == 0) return 0;
    prepare(LastOp::read);
    errno = 0;
    const std::size_t count = std::fread(data, 1, size, handle_);
    // A short count alone is no failure: at the end of the file the bytes that were there are
    // returned. On a stream error they are dropped and the result is 0.
    if (count < size && std::ferror(handle_)) {
        std::clearerr(handle_);
        fail("reading failed: ");
        return 0;
    }
    std::clearerr(handle_);
    if ((mode() & open_mode::binary) == 0)
        return convert_text(static_cast<char*>(data), static_cast<std::uint32_t>(count));
    return static_cast<std::uint32_t>(count);
}

// Converts in place, which works because kept never passes i. "a\r\nb" becomes "a\nb" and 3 is
// returned; a '\r' without a following '\n' stays.
std::uint32_t File::convert_text(char* data, std::uint32_t count) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char c = data[i];
        // With 10 bytes read and Ctrl-Z at index 4, the seek goes back 6 bytes, onto the Ctrl-Z
        // itself.
        if (c == 26) {
            // Ctrl-Z ends the text; the next read starts on it and stops there again.
            std::fseek(handle_, -static_cast<long>(count - i), SEEK_CUR);
            return kept;
        }
        if (c == '\r') {
            if (i + 1 < count) {
                if (data[i + 1] == '\n') continue;
            } else {
                // A "\r\n" pair may be split between two reads, so the byte after the block is
                // looked at and put back by the seek. The '\r' is dropped here and the next read
                // delivers the '\n'.
                const int next = std::fgetc(handle_);
                if (next != EOF) {
                    std::fseek(handle_, -1, SEEK_CUR);
                    if (next == '\n') continue;
                } else {
                    std::clearerr(handle_);
                }
            }
        }
        data[kept++] = c;
    }
    return kept;
}

std::uint32_t File::write(const void* data, std::uint32_t size) {
    if (handle_ == nullptr || data == nullptr) return 0;
    prepare(LastOp::write);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t written = 0;
    // A partial write goes on with the rest; a pass that writes nothing ends the loop, and the
    // caller gets the count so far.
    while (written < size) {
        // The stream was not opened in a C append mode, so appending means moving to the end
        // before each pass, whatever seek() did before.
        if ((mode() & open_mode::app) != 0) std::fseek(handle_, 0, SEEK_END);
        errno = 0;
        const std::size_t count = std::fwrite(bytes + written, 1, size - written, handle_);
        written += static_cast<std::uint32_t>(count);
        if (count == 0) {
            std::clearerr(handle_);
            fail("writing failed: ");
            break;
        }
    }
    return written;
}

std::uint32_t File::seek(std::int32_t offset, int origin) {
    if (handle_ == nullptr) return kSeekFailed;
    if (origin < 0 || origin > 2) return kSeekFailed;
    if (origin == 0 && offset < 0) return kSeekFailed;
    // For a size of 100, offset -100 is accepted and -101 refused before the position moves. The
    // sum is 64-bit, so it cannot overflow.
    if (origin == 2 && static_cast<std::int64_t>(size()) + offset < 0) return kSeekFailed;
    // The seek below itself permits switching between reading and writing, so prepare() need not
    // add another.
    last_op_ = LastOp::none;
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    errno = 0;
    if (std::fseek(handle_, offset, kWhence[origin]) != 0) {
        last_error_.set_code(errno != 0 ? static_cast<std::uint32_t>(errno) : static_cast<std::uint32_t>(EINVAL));
        return kSeekFailed;
    }
    const long position = std::ftell(handle_);
    return position < 0 ? kSeekFailed : static_cast<std::uint32_t>(position & 0xFFFFFFFF);
}

}  // namespace tolva
