// AtomicFile over POSIX descriptors: O_EXCL temporary files, fsync, rename(2), folder fsync.
#include "platform/atomic_file.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.hpp"
#include "platform/player_files.hpp"

namespace platform {
namespace {

std::atomic<ReplaceHook> g_replace_hook{nullptr};
std::atomic<unsigned> g_temporary_counter{0};
constexpr std::size_t kBufferSize = 64 * 1024;

std::string describe(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void set_replace_hook_for_tests(ReplaceHook hook) { g_replace_hook.store(hook); }

AtomicFile::AtomicFile(std::string_view target) : target_(resolve_path(target)) {
    if (target_.empty() || target_.back() == '/') {
        error_ = "cannot write a file without a name: \"" + target_ + "\"";
        return;
    }
    // 0666 lets the umask decide, as for any new file; an existing target keeps its own mode.
    mode_t mode = 0666;
    struct stat existing;
    const bool target_exists = stat(target_.c_str(), &existing) == 0;
    if (target_exists) mode = existing.st_mode & 07777;

    const std::size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string prefix = target_.substr(0, slash == std::string::npos ? 0 : slash + 1);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = prefix + "." + base + ".tmp-" + std::to_string(getpid()) + "-" +
                     std::to_string(g_temporary_counter.fetch_add(1));
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = describe("cannot create a temporary file for", target_);
        temporary_.clear();
        return;
    }
    if (target_exists && fchmod(fd_, mode) != 0) {
        error_ = describe("cannot give the new file the mode of", target_);
        discard();
    }
}

AtomicFile::~AtomicFile() {
    if (!committed_) discard();
}

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool AtomicFile::flush_buffer() {
    if (buffer_.empty()) return true;
    if (!write_all(fd_, buffer_.data(), buffer_.size())) {
        error_ = describe("cannot write the new content of", target_);
        discard();
        return false;
    }
    buffer_.clear();
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!ok()) return false;
    if (committed_) {
        error_ = "\"" + target_ + "\" was already committed";
        return false;
    }
    buffer_.append(static_cast<const char*>(data), size);
    return buffer_.size() < kBufferSize || flush_buffer();
}

bool AtomicFile::commit() {
    if (!ok()) return false;
    if (committed_) return true;
    if (!flush_buffer()) return false;
    if (::fsync(fd_) != 0) {
        error_ = describe("cannot sync the new content of", target_);
        discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = describe("cannot close the new content of", target_);
        discard();
        return false;
    }
    if (const ReplaceHook hook = g_replace_hook.load()) hook(temporary_, target_);
    // A copy that runs beside the game (the screensaver) puts nothing in place of the game's files.
    if (!owns_player_files()) {
        error_ = "this copy owns none of the player's files (it runs beside the game); \"" + target_ +
                 "\" was left as it is";
        discard();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = describe("cannot put the new content in place of", target_);
        discard();
        return false;
    }
    committed_ = true;
    temporary_.clear();
    // The rename is durable only once the folder is synced. Some file systems cannot sync a
    // folder (EINVAL): the content is in place all the same, so only a real I/O error counts.
    const std::string folder = folder_of(target_);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const bool synced = ::fsync(dir) == 0 || errno != EIO;
        if (!synced) error_ = describe("cannot sync the folder of", target_);
        ::close(dir);
        if (!synced) return false;
    }
    return true;
}

bool replace_file(std::string_view target, std::string_view bytes, std::string* error) {
    AtomicFile file(target);
    if (file.write(bytes) && file.commit()) return true;
    if (error) *error = file.error();
    return false;
}

}  // namespace platform
