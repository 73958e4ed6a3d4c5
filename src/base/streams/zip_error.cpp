// zlib's message texts in error descriptions.
#include "base/streams/zip_error.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace tolva::io {

// Writes zlib's message first, then has ErrorInfo::format append the rest behind it, and returns
// the combined length.
int ZipError::format(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    const int n = std::snprintf(buffer, size, ": %s", zError(code_));
    // snprintf returns the untruncated length, so it is capped at the size - 1 characters that
    // fit.
    const int written = std::clamp(n, 0, static_cast<int>(size - 1));
    return written + ErrorInfo::format(buffer + written, size - static_cast<std::size_t>(written));
}

}  // namespace tolva::io
