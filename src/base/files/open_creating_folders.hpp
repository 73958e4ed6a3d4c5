// Opening an output object stream where its folders may not exist yet, as the writers of the
// profiles, best results and statistics do.
#pragma once

#include "base/streams/file_stream.hpp"

namespace tolva::io {

// Makes the missing folders of the path; only when that worked, opens the stream with the mode and
// exception mask. Otherwise the stream stays closed and unchanged. True when the stream is open.
bool open_creating_folders(OFStream& stream, const char* path, int mode, int exception_mask);

}  // namespace tolva::io
