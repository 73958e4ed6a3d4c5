// Random identifiers (player ids) in the registry's braced text form,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex, with the version-4 bits set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

using GuidBytes = std::array<std::uint8_t, 16>;

// The bytes as text, in the order they are given (bytes 0-3, 4-5, 6-7, 8-9, 10-15).
std::string format_guid(const GuidBytes& bytes);

// A new random identifier from the kernel's generator. False (with a reason) only when the
// system cannot give random bytes.
bool new_guid(GuidBytes& bytes, std::string* error = nullptr);
bool new_guid_text(std::string& text, std::string* error = nullptr);

}  // namespace platform
