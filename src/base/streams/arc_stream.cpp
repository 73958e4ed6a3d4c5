// The archive-format manager and the archive input stream.
#include "base/streams/arc_stream.hpp"

#include "base/timing/profile_timer.hpp"

namespace tolva::io {

ArcFormatsManager& ArcFormatsManager::instance() {
    static ArcFormatsManager manager;
    return manager;
}

StreamBufEx* ArcFormatsManager::open(const char* path) {
    ProfileTimer timer("ArcFormatsManager::open");
    auto buffer = std::make_unique<FileBuf>();
    if (buffer->open(path, open_mode::in | open_mode::binary) == nullptr) return nullptr;
    return buffer.release();
}

IArcStream::IArcStream() { init(nullptr, nullptr); }

IArcStream::~IArcStream() {
    // The stream part must not keep a buffer that is about to go.
    set_buffer(nullptr);
}

void IArcStream::open(const char* path, int, int exception_mask) {
    std::unique_ptr<StreamBufEx> opened(ArcFormatsManager::instance().open(path));
    set_buffer(opened.get());
    buffer_ = std::move(opened);  // the previous buffer goes now
    reset();
    header_size_ = 0;

    // The new mask decides at once, so a caller that asked for no exceptions gets none.
    const TextualErrorInfo where("i/o error", path);
    state_ = buffer_ ? 0 : badbit;
    exceptions_ = exception_mask;
    if ((state_ & exceptions_) != 0) throw_failure_(&where);
    if (!buffer_) {
        setstate(failbit, &where);
        return;
    }
    read_header();
}

}  // namespace tolva::io
