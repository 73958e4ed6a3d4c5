// Whole-file replacement that never leaves a half-written file: the new content goes to a
// temporary file in the target's folder, is flushed to the disk and then renamed over the target,
// so a crash at any moment leaves either the old file or the new one, whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes a new version of one file. Nothing of the target changes until commit(); a writer that
// is destroyed without a successful commit removes its temporary file and leaves the target alone.
class AtomicFile {
public:
    // Starts the temporary file beside `target` (resolved as resolve_path does). The folder must
    // exist. On failure ok() is false and error() says why.
    explicit AtomicFile(std::string_view target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }

    // Appends bytes. Returns false (and keeps the first error) once anything has failed.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Flushes, syncs, renames over the target and syncs the folder. True only when the new
    // content is in place; a failed commit leaves the old target whole.
    bool commit();

private:
    bool flush_buffer();
    void discard();

    std::string target_;
    std::string temporary_;
    std::string buffer_;
    std::string error_;
    int fd_ = -1;
    bool committed_ = false;
};

// Replaces the whole file with `bytes`. True when the new content is in place; otherwise false
// with a readable reason in *error (when given), and the old file is untouched.
bool replace_file(std::string_view target, std::string_view bytes, std::string* error = nullptr);

// Test seam: called after the temporary file is written and synced, just before the rename, with
// the temporary path and the target path. Null (the default) calls nothing.
using ReplaceHook = void (*)(const std::string& temporary, const std::string& target);
void set_replace_hook_for_tests(ReplaceHook hook);

}  // namespace platform
