// read_small_regular_file over open, fstat and read: the kind is asked of the opened descriptor,
// so a name swapped for a pipe or a folder between a look at it and the open cannot get through.
#include "platform/small_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace platform {
namespace {

std::string size_in_words(std::size_t bytes) {
    if (bytes != 0 && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes != 0 && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

SmallFile not_read(std::string problem, SmallFile::Outcome outcome = SmallFile::Outcome::not_read) {
    SmallFile file;
    file.outcome = outcome;
    file.problem = std::move(problem);
    return file;
}

// Closes the descriptor whichever way the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

SmallFile read_small_regular_file(const std::string& path, std::size_t max_bytes) {
    // O_NONBLOCK: a named pipe would otherwise hold the open until some program writes to it, and
    // the game with it. It changes nothing for a regular file's reads.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            SmallFile missing;
            missing.outcome = SmallFile::Outcome::missing;
            return missing;
        }
        return not_read(std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return not_read(std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return not_read("is a folder", SmallFile::Outcome::not_regular);
    if (!S_ISREG(info.st_mode)) return not_read("is not a regular file", SmallFile::Outcome::not_regular);

    SmallFile file;
    // One byte past the bound tells an oversized file apart without reading it whole.
    std::size_t have = 0;
    file.bytes.resize(std::min<std::size_t>(max_bytes + 1, 64 * 1024));
    for (;;) {
        if (have == file.bytes.size()) {
            if (have > max_bytes) return not_read("is larger than " + size_in_words(max_bytes));
            file.bytes.resize(std::min(max_bytes + 1, have * 2));
        }
        const ssize_t got = ::read(fd.get(), file.bytes.data() + have, file.bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return not_read(std::string("cannot be read: ") + std::strerror(errno));
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > max_bytes) return not_read("is larger than " + size_in_words(max_bytes));
    file.bytes.resize(have);
    return file;
}

}  // namespace platform
