// Writing and reading the registry file's text: quoting, the three value forms, and the bounds.
#include "platform/registry_text.hpp"

#include <optional>

namespace platform {
namespace {

// Turns the settings into text and back, so that what is written here reads back as the same
// values. Writing walks the keys and their values, quoting names and strings and spelling numbers
// and bytes in hex. Reading cuts the text into trimmed lines, keeps the current key section, and
// hands each value line to a LineReader, a cursor that decodes one name and one value. The first
// bad line ends the parse with an empty result and a numbered reason. Keys and names are stored
// under their ASCII-folded form, so both directions and the look-ups depend on the same folding.
constexpr std::string_view kHeader =
    "; Settings of Zarvok. Each [key] section lists its values, one a line:\n"
    ";   \"Name\"=\"text\"   \"Name\"=dword:0000002a (hex)   \"Name\"=hex:01,ff (bytes)   @ is the unnamed value\n";
constexpr char kHexDigits[] = "0123456789abcdef";

// Folds ASCII alone and ignores the locale. Bytes from 0x80 up pass unchanged, so UTF-8 sequences
// stay whole, but accented capitals do not match their small forms.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Takes an unsigned char because a signed one would make each byte from 0x80 up negative, and so
// below 0x20.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Returns 0 to 15, or -1 for anything else, which callers use both to detect the end of a number
// and to refuse a bad pair.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range, narrower for a few leads
    // Leads from 0x80 to 0xC1 fall through to 0: they are continuation bytes, or could only begin
    // an overlong form of an ASCII character.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end when a sequence is
    // cut short.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

void append_hex_byte(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

// Control characters and bytes that are not UTF-8 are escaped, so the file is plain UTF-8 text.
void append_quoted(std::string& out, std::string_view bytes) {
    out += '"';
    // The step is left to the body, since a valid UTF-8 sequence moves on by its full length and
    // everything else by one byte.
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (is_control(c)) {
            // Always two digits, so a hex digit that follows is not swallowed: byte 1 and then the
            // character 2 gives \x012, which reads back as the same two bytes.
            out += "\\x";
            append_hex_byte(out, c);
        } else if (c >= 0x80) {
            const std::size_t length = utf8_sequence_length(bytes, i);
            // Only this one byte is escaped and the next is judged afresh: the bytes E2 82 41 come
            // out as \xe2\x82A.
            if (length == 0) {
                out += "\\x";
                append_hex_byte(out, c);
            } else {
                out.append(bytes.substr(i, length));
                // The whole sequence has been copied, so the common ++i below must be skipped or
                // the byte after it would be lost.
                i += length;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void append_value(std::string& out, const RegistryValue& value) {
    switch (value.type) {
        case RegistryType::string: append_quoted(out, value.bytes); return;
        case RegistryType::dword: {
            std::uint32_t number = 0;
            // The bytes are stored lowest first: 2a 00 00 00 makes 42. The size test keeps a value
            // that is too short from being read past its end.
            for (std::size_t i = 0; i < 4 && i < value.bytes.size(); ++i) {
                number |= static_cast<std::uint32_t>(static_cast<unsigned char>(value.bytes[i])) << (8 * i);
            }
            out += "dword:";
            // From the top four bits down, always eight digits, so 42 is written as 0000002a.
            for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(number >> shift) & 0xF];
            return;
        }
        case RegistryType::binary:
            // An empty value leaves just "hex:", which hex_bytes reads back as no bytes.
            out += "hex:";
            for (std::size_t i = 0; i < value.bytes.size(); ++i) {
                if (i > 0) out += ',';
                append_hex_byte(out, static_cast<unsigned char>(value.bytes[i]));
            }
            return;
    }
}

std::string_view trimmed(std::string_view line) {
    // The carriage return counts as blank, so files saved with CRLF line ends read the same.
    // Blanks inside a quoted string are kept, because the quotes enclose them.
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    return line;
}

// Only the text is folded, so the prefix must be given in lower case; "DWORD:" then matches
// "dword:".
bool starts_with_folded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ascii_lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// Reads one line's values; every failure leaves a reason for the caller to report with the line.
class LineReader {
public:
    // Keeps a view, not a copy: the line must outlive the reader.
    explicit LineReader(std::string_view line) : line_(line) {}

    const std::string& problem() const { return problem_; }
    bool at_end() const { return at_ == line_.size(); }
    bool fail(std::string problem) {
        // The first reason stays, as it lies closest to the cause. Returning false lets callers
        // fail and return in one statement.
        if (problem_.empty()) problem_ = std::move(problem);
        return false;
    }
    // The same for readers that return an optional.
    std::nullopt_t none(std::string problem) {
        fail(std::move(problem));
        return std::nullopt;
    }

    void skip_blanks() {
        while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
    }
    bool next_is(char c) const { return at_ < line_.size() && line_[at_] == c; }
    bool take(char c) {
        if (at_ < line_.size() && line_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Moves on only when the whole word matches, so the caller can try one form after another from
    // the same place.
    bool take_folded(std::string_view word) {
        if (!starts_with_folded(line_.substr(at_), word)) return false;
        at_ += word.size();
        return true;
    }

    std::optional<std::string> quoted(std::size_t limit, const char* what) {
        if (!take('"')) return none(std::string(what) + " does not start with '\"'");
        std::string bytes;
        for (;;) {
            if (at_ == line_.size()) return none(std::string(what) + " has no closing '\"'");
            const char c = line_[at_++];
            // Tested before the limit, so a text of exactly `limit` bytes is accepted. The limit
            // counts decoded bytes: \x41 is four characters in the file but one here.
            if (c == '"') return bytes;
            if (bytes.size() == limit) return none(std::string(what) + " is too long");
            if (c == '\\') {
                if (!escape(bytes)) return std::nullopt;
            } else if (is_control(static_cast<unsigned char>(c)) && c != '\t') {
                return none(std::string(what) + " holds a control character that is not escaped");
            } else {
                bytes += c;
            }
        }
    }

    std::optional<std::uint32_t> dword() {
        std::uint32_t number = 0;
        std::size_t digits = 0;
        // Stops at the first character that is no hex digit and leaves it unread for the caller to
        // judge. Short forms are accepted: "2a" runs 0, 2, 0x2a.
        for (int digit; at_ < line_.size() && (digit = hex_value(line_[at_])) >= 0; ++at_, ++digits) {
            // Reached on the ninth digit, before its shift could push the top four bits out of the
            // number.
            if (digits == 8) return none("a dword has more than 8 hex digits");
            number = number << 4 | static_cast<std::uint32_t>(digit);
        }
        if (digits == 0) return none("a dword has no hex digits");
        return number;
    }

    std::optional<std::string> hex_bytes() {
        std::string bytes;
        skip_blanks();
        // Nothing after "hex:" is a valid empty value, but only here: after a comma the loop
        // insists on a pair, so "01," is refused.
        if (at_end()) return bytes;
        for (;;) {
            skip_blanks();
            const int high = at_ < line_.size() ? hex_value(line_[at_]) : -1;
            // Both digits are looked at before at_ moves, each with its own bounds test, so a lone
            // last digit fails cleanly instead of reading past the line.
            const int low = at_ + 1 < line_.size() ? hex_value(line_[at_ + 1]) : -1;
            if (high < 0 || low < 0) return none("binary bytes are not pairs of hex digits");
            if (bytes.size() == kMaxRegistryValueBytes) return none("a binary value is too long");
            bytes += static_cast<char>(high << 4 | low);
            at_ += 2;
            skip_blanks();
            if (at_end()) return bytes;
            if (!take(',')) return none("binary bytes are not separated by ','");
        }
    }

private:
    // Called with the backslash already taken; adds exactly one byte on success, which is why
    // quoted can test its limit beforehand.
    bool escape(std::string& bytes) {
        if (at_ == line_.size()) return fail("a '\\' ends the line");
        const char c = line_[at_++];
        switch (c) {
            case '"':
            case '\\': bytes += c; return true;
            case 'n': bytes += '\n'; return true;
            case 'r': bytes += '\r'; return true;
            case 't': bytes += '\t'; return true;
            case 'x': {
                const int high = at_ < line_.size() ? hex_value(line_[at_]) : -1;
                const int low = at_ + 1 < line_.size() ? hex_value(line_[at_ + 1]) : -1;
                if (high < 0 || low < 0) return fail("\\x is not followed by two hex digits");
                bytes += static_cast<char>(high << 4 | low);
                at_ += 2;
                return true;
            }
            default: return fail(std::string("unknown escape \\") + c);
        }
    }

    std::string_view line_;
    std::size_t at_ = 0;
    std::string problem_;
};

// Fills `out` on success; on failure `problem` holds the reason and `out` may be half filled, so
// the caller must drop it.
bool read_value_line(std::string_view line, NamedRegistryValue& out, std::string& problem) {
    LineReader reader(line);
    if (reader.take('@')) {
        // The unnamed value is the one with an empty name. A line starting with "" gives the same
        // name, and format_registry writes either back as @.
        out.name.clear();
    } else if (auto name = reader.quoted(kMaxRegistryValueNameBytes, "a value name")) {
        out.name = std::move(*name);
    } else {
        problem = reader.problem();
        return false;
    }
    reader.skip_blanks();
    if (!reader.take('=')) {
        problem = "no '=' after the value name";
        return false;
    }
    reader.skip_blanks();
    bool is_read = false;
    if (reader.take_folded("dword:")) {
        if (const auto number = reader.dword()) {
            out.value.type = RegistryType::dword;
            out.value.bytes.clear();
            // Lowest byte first, the order append_value and RegistryStore::get_dword expect.
            for (int i = 0; i < 4; ++i) out.value.bytes += static_cast<char>(*number >> (8 * i) & 0xFF);
            is_read = true;
        }
    } else if (reader.take_folded("hex:")) {
        if (auto bytes = reader.hex_bytes()) {
            out.value = {RegistryType::binary, std::move(*bytes)};
            is_read = true;
        }
    } else if (reader.next_is('"')) {
        if (auto text = reader.quoted(kMaxRegistryValueBytes, "a string value")) {
            out.value = {RegistryType::string, std::move(*text)};
            is_read = true;
        }
    } else {
        reader.fail("the value is not a quoted string, dword: or hex:");
    }
    if (!is_read) {
        // Each branch that failed has left its reason in the reader, the unknown form included.
        problem = reader.problem();
        return false;
    }
    // Needed for numbers and strings, which stop at their own end. A remark after a value, as in
    // dword:2a ; note, therefore damages the line; comments need a line of their own.
    if (!reader.at_end()) {
        problem = "something follows the value";
        return false;
    }
    return true;
}

}  // namespace

// The result is the map key for key paths and value names alike, so the parser and the store must
// both fold through here to find each other's entries.
std::string fold_registry_name(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = ascii_lower(c);
    return folded;
}

bool is_valid_registry_key_path(std::string_view path) {
    if (path.empty() || path.size() > kMaxRegistryKeyPathBytes) return false;
    // No part between backslashes may be empty: "Game\Sound" passes, while "\Game", "Game\" and a
    // doubled backslash do not.
    if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string_view::npos) return false;
    for (char c : path) {
        // Paths are written between brackets without escapes, so a newline in one would break the
        // section line in two.
        if (is_control(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Any bytes will do, even none, because names are escaped when written and the empty name has its
// own sign.
bool is_valid_registry_value_name(std::string_view name) { return name.size() <= kMaxRegistryValueNameBytes; }

bool is_valid_registry_value(const RegistryValue& value) {
    switch (value.type) {
        case RegistryType::dword: return value.bytes.size() == 4;
        case RegistryType::string:
        case RegistryType::binary: return value.bytes.size() <= kMaxRegistryValueBytes;
    }
    // Reached when the type is none of the enumerators, as after a cast; such a value is refused.
    return false;
}

std::string format_registry(const RegistryContent& content) {
    std::string text(kHeader);
    for (const auto& [folded_path, key] : content.keys) {
        // Written even for a key without values, so a key whose last value was erased is still
        // there after the next load.
        text += "\n[";
        text += key.path;
        text += "]\n";
        for (const auto& [folded_name, named] : key.values) {
            if (named.name.empty()) text += '@';
            else append_quoted(text, named.name);
            text += '=';
            append_value(text, named.value);
            text += '\n';
        }
    }
    return text;
}

bool parse_registry(std::string_view text, RegistryContent& out, std::string* error) {
    out = {};
    // Empties the result whatever was read so far, so a caller sees either the whole file or
    // nothing. `error` may be null.
    const auto damaged = [&](std::size_t line_number, const std::string& problem) {
        if (error) *error = "line " + std::to_string(line_number) + ": " + problem;
        out = {};
        return false;
    };
    if (text.size() > kMaxRegistryFileBytes) {
        return damaged(0, "the file is larger than " + std::to_string(kMaxRegistryFileBytes >> 20) + " MiB");
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark an editor added

    RegistryKey* section = nullptr;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline has no `end`, so the rest is taken whole and the loop
        // finishes; otherwise the newline goes too.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2) return damaged(line_number, "a key section does not end with ']'");
            const std::string_view path = line.substr(1, line.size() - 2);
            if (!is_valid_registry_key_path(path)) return damaged(line_number, "the key path is not valid");
            // A section that appears twice goes on with the same key, under the spelling it had
            // first.
            auto [entry, is_new] = out.keys.try_emplace(fold_registry_name(path));
            if (is_new) {
                if (out.keys.size() > kMaxRegistryKeys) return damaged(line_number, "too many keys");
                entry->second.path = path;
            }
            // Keys are added only at section lines, and each of those sets this pointer anew, so
            // no insertion into the keys comes between setting and using it.
            section = &entry->second;
            continue;
        }
        if (line.front() != '"' && line.front() != '@') {
            return damaged(line_number, "neither a [key] section, a value nor a comment");
        }
        if (!section) return damaged(line_number, "a value before any [key] section");
        NamedRegistryValue named;
        std::string problem;
        if (!read_value_line(line, named, problem)) return damaged(line_number, problem);
        // The folded copy is made before the name is moved out below; a repeated name finds its
        // entry and is not counted again.
        auto [entry, is_new] = section->values.try_emplace(fold_registry_name(named.name));
        if (is_new) {
            if (++out.value_count > kMaxRegistryValues) return damaged(line_number, "too many values");
            entry->second.name = std::move(named.name);
        }
        entry->second.value = std::move(named.value);  // a repeated name: the last line holds
    }
    return true;
}

}  // namespace platform
