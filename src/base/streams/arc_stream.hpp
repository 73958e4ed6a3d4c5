// Input object streams for files that may live inside an archive. The process-wide archive-format
// manager decides how a path becomes a readable buffer; no archive format is ever registered in
// this program, so it opens the path as a plain file.
#pragma once

#include <memory>

#include "base/streams/object_stream.hpp"
#include "base/streams/stream_buf.hpp"

namespace tolva::io {

class ArcFormatsManager {
public:
    // The one manager, built on first use.
    static ArcFormatsManager& instance();

    // A new buffer for the path that the caller owns, or null when the path cannot be opened.
    StreamBufEx* open(const char* path);

private:
    ArcFormatsManager() = default;
};

class IArcStream : public IStream {
public:
    // A stream without buffer: its state is badbit until it is opened.
    IArcStream();
    ~IArcStream() override;

    // The mode is not used. A path that cannot be opened leaves badbit (raising when the mask asks,
    // with the path as context).
    void open(const char* path, int mode = open_mode::in, int exception_mask = kDefaultExceptions);

private:
    std::unique_ptr<StreamBufEx> buffer_;
};

}  // namespace tolva::io
