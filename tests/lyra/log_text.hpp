// The program log as a test reads it back, to tell how often a message was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "base/logging/log.hpp"

namespace lyra_test {

inline std::string program_log_text() {
    tolva::LogFileBuf* buffer = tolva::default_log_stream()->log_buffer();
    buffer->pubsync();
    std::ifstream in(buffer->opened_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace lyra_test
