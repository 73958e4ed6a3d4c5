// The text form of the settings registry: what RegistryStore keeps in memory, written as a file a
// person can read and edit, and read back with every size bounded so that a hostile file cannot
// exhaust memory. The store (registry_store.hpp) adds the file handling around it.
//
//   ; comment lines start with ';' or '#'
//   [SOFTWARE\Tolvarin\Zarvok]
//   "MusicVolume"=dword:00000055
//   "PlayerName"="Anna \"the bold\"\n"
//   "WindowPlace"=hex:0a,00,ff
//   @="the key's unnamed value"
//
// A section line names a key by its backslash path; the value lines under it are typed: a quoted
// string (escapes \" \\ \n \r \t and \xHH for any other byte), dword: with one to eight hex digits,
// or hex: with comma-separated byte pairs. Blank lines, spaces around the line and '=' and a
// trailing '\r' are ignored; anything else is damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// The classic registry's type numbers.
enum class RegistryType : std::uint32_t { string = 1, binary = 3, dword = 4 };

// Bounds of what the store holds and reads.
inline constexpr std::size_t kMaxRegistryFileBytes = 16u << 20;
inline constexpr std::size_t kMaxRegistryValueBytes = 1u << 20;
inline constexpr std::size_t kMaxRegistryKeyPathBytes = 1024;
inline constexpr std::size_t kMaxRegistryValueNameBytes = 1024;
inline constexpr std::size_t kMaxRegistryKeys = 65536;
inline constexpr std::size_t kMaxRegistryValues = 65536;  // in all keys together

struct RegistryValue {
    RegistryType type = RegistryType::string;
    // string: the text as stored (UTF-8, no terminator); dword: 4 bytes, little-endian; binary: as is.
    std::string bytes;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

struct NamedRegistryValue {
    std::string name;  // as first written; "" is the key's unnamed value
    RegistryValue value;
    friend bool operator==(const NamedRegistryValue&, const NamedRegistryValue&) = default;
};

struct RegistryKey {
    std::string path;                                  // as first written
    std::map<std::string, NamedRegistryValue> values;  // by folded name
    friend bool operator==(const RegistryKey&, const RegistryKey&) = default;
};

struct RegistryContent {
    std::map<std::string, RegistryKey> keys;  // by folded path
    std::size_t value_count = 0;
    friend bool operator==(const RegistryContent&, const RegistryContent&) = default;
};

// Keys and value names match without regard to ASCII letter case, as a registry's do.
std::string fold_registry_name(std::string_view name);

// A key path is one or more non-empty components separated by '\', at most kMaxRegistryKeyPathBytes
// long, without control characters. A value name is any bytes up to kMaxRegistryValueNameBytes.
bool is_valid_registry_key_path(std::string_view path);
bool is_valid_registry_value_name(std::string_view name);
// Whether the value fits its type (a dword is exactly 4 bytes) and kMaxRegistryValueBytes.
bool is_valid_registry_value(const RegistryValue& value);

// The file text: a comment header, then the keys and, in each, its values, both sorted by folded
// name, so the same content always gives the same bytes.
std::string format_registry(const RegistryContent& content);

// Reads a whole file. On damage returns false with "line N: what is wrong" in *error, and `out` is
// left empty; it never reads past the bounds above.
bool parse_registry(std::string_view text, RegistryContent& out, std::string* error);

}  // namespace platform
