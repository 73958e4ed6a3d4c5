// Identifiers from getrandom(2), marked as random (version 4, RFC 4122 variant).
#include "platform/guid.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/random.h>

namespace platform {

// Random bytes are drawn, stamped with version and variant bits, and printed in array order as
// upper-case hex in braces, with failures passed up through a bool and an optional error text.
std::string format_guid(const GuidBytes& b) {
    // Two braces, 32 digits, four dashes and the final zero make 39.
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2], b[3],
                  b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool new_guid(GuidBytes& bytes, std::string* error) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // The call may return fewer bytes than asked, so the loop goes on from filled.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (error) *error = std::string("cannot get random bytes: ") + std::strerror(errno);
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    return true;
}

bool new_guid_text(std::string& text, std::string* error) {
    GuidBytes bytes;
    // On failure text keeps its old value.
    if (!new_guid(bytes, error)) return false;
    text = format_guid(bytes);
    return true;
}

}  // namespace platform
