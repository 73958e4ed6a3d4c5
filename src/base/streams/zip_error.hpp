// The error description of a compressed stream: zlib's own message for its result code.
#pragma once

#include "base/errors/exception.hpp"

namespace tolva::io {

class ZipError : public ErrorInfo {
public:
    explicit ZipError(int code, const char* context = nullptr, const ErrorInfo* cause = nullptr)
        : ErrorInfo(context, cause), code_(code) {}

    // ": " and zlib's message for the code, then the cause and context.
    int format(char* buffer, std::size_t size) const override;
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace tolva::io
