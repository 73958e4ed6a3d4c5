// Readable names of the result codes that the display, 3D and sound drivers report, for the error
// texts the engine logs and shows ("call: NAME"). A code the table lacks is shown in hexadecimal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Lyra {

struct DirectXErrorName {
    std::uint32_t mCode;
    const char* mName;
};

// The name of the code, or the code as "%x" (lower case, no prefix or leading zeros) when the
// table has none, so a success code 0 reads "0".
std::string GetDirectXErrorString(std::int32_t result);

// Every (code, name) pair the lookup knows, in the order of the table.
std::span<const DirectXErrorName> GetDirectXErrorTable();

}  // namespace Lyra
