// The engine's text helpers. The number parsers are deliberately stricter than the C library's:
// the data files rely on "12a" or " 5" being rejected rather than read in part.
#include "engine/support/strings.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string_view>
#include <vector>

namespace Lyra {

namespace {

// Text up to this many characters is formatted without touching the heap.
constexpr int kFormatStackChars = 160;
// Doubling of the heap buffer stops once it has reached this many characters.
constexpr int kFormatCapacityLimit = 1000000;

template <typename Char>
bool ParseInt(const std::basic_string<Char>& text, int& value) {
    // Cleared before the first check, so each early return leaves 0; digits gather in a local and
    // never show half parsed.
    value = 0;
    if (text.empty()) return false;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) i = 1;
    std::uint32_t result = 0;  // unsigned so that overflow wraps instead of being undefined
    std::uint32_t base = 10;
    for (; i < text.size(); ++i) {
        const Char c = text[i];
        if (c >= '0' && c <= '9') {
            result = result * base + static_cast<std::uint32_t>(c - '0');
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            result = result * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            result = result * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
        } else if ((c == 'x' || c == 'X') && i == 1 && result == 0) {
            // The switch to base 16 needs a zero before it: "0x1F" reads 0, changes base at index
            // 1, then gives 1 * 16 + 15 = 31. In "1x2" the result is already 1, so the 'x' is
            // rejected.
            base = 16;
        } else {
            return false;
        }
    }
    // Negating while still unsigned keeps the lowest int reachable: "-2147483648" would overflow a
    // signed value before its sign was applied.
    if (negative) result = 0u - result;
    value = static_cast<int>(result);
    return true;
}

template <typename Char>
int Format(Char* buffer, std::size_t size, const Char* format, va_list arguments) {
    // The two C functions report a short buffer differently: the narrow one returns the length the
    // whole text needs, the wide one a negative value. VFormat's tests for length cover both.
    if constexpr (sizeof(Char) == 1) {
        return std::vsnprintf(buffer, size, format, arguments);
    } else {
        return std::vswprintf(buffer, size, format, arguments);
    }
}

template <typename Char>
std::basic_string<Char> VFormat(const Char* format, va_list arguments) {
    if (!format) return {};
    // One more than the limit, for the terminating zero that both formatters write.
    Char fixed[kFormatStackChars + 1];
    va_list attempt;
    // A formatting call uses up its argument list, so each attempt works on a fresh copy and the
    // caller's list stays unread for the next one.
    va_copy(attempt, arguments);
    int length = Format(fixed, kFormatStackChars + 1, format, attempt);
    va_end(attempt);
    if (length >= 0 && length <= kFormatStackChars) return std::basic_string<Char>(fixed, length);

    // The wide formatter only says the text did not fit (-1), so the buffer grows by doubling.
    std::vector<Char> heap;
    int capacity = kFormatStackChars;
    // Either sign of a short buffer keeps the loop going. A narrow text of 500 characters fails at
    // 160 and 320 and fits at 640.
    while (length < 0 || length > capacity) {
        // Tested before doubling, so the last buffer may pass the limit: from 160 the sizes reach
        // 655360 and then 1310720, where growth ends. This also ends the loop for a format error,
        // which stays negative at any size.
        if (capacity >= kFormatCapacityLimit) break;
        capacity *= 2;
        heap.assign(static_cast<std::size_t>(capacity) + 1, Char{});
        va_copy(attempt, arguments);
        length = Format(heap.data(), heap.size(), format, attempt);
        va_end(attempt);
    }
    // A text that never fitted is kept cut at the largest buffer; a format error gives nothing.
    if (length < 0) return {};
    // Only narrow text arrives here with a length beyond the buffer. Without the cut the string
    // would be built from characters past the end of the heap buffer.
    if (length > capacity) length = capacity;
    return std::basic_string<Char>(heap.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::wstring StringToWString(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through unsigned char matters where char is signed: byte 0xE9 would otherwise be
        // negative and widen to a huge value instead of 0xE9.
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    return wide;
}

std::wstring ToWString(const std::string& text) { return StringToWString(text); }

std::string WStringToString(const std::wstring& text) {
    std::string narrow(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned so that a negative wchar_t, on platforms where that type is signed, becomes
        // large and fails the test below.
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c > 0xFF) return {};
        narrow[i] = static_cast<char>(c);
    }
    return narrow;
}

std::string ToString(const std::wstring& text) { return WStringToString(text); }

std::wstring WStringCopy(const std::wstring& text) { return text; }

std::wstring WStringToUpper(const std::wstring& text) {
    std::wstring upper = text;
    // Converted one character at a time under the current C locale, so the length never changes.
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return upper;
}

std::string StringToLower(const std::string& text) {
    std::string lower = text;
    // tolower is defined only for unsigned char values and EOF, so a negative char must be
    // converted first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Trim(const std::string& text) {
    const char* kSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    // Empty text and text of nothing but white space end here; substr would throw if given npos as
    // its start.
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

bool StringToInt(const std::string& text, int& value) { return ParseInt(text, value); }

bool WStringToInt(const std::wstring& text, int& value) { return ParseInt(text, value); }

bool WStringToDouble(const std::wstring& text, double& value) {
    value = 0;
    if (text.empty()) return false;
    std::size_t i = 0;
    const bool negative = text[0] == L'-';
    if (negative) i = 1;
    double result = 0;
    // Whole digits are gathered up to the first '.', where i is left for the fraction to continue
    // from.
    for (; i < text.size() && text[i] != L'.'; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        result = result * 10 + (text[i] - L'0');
    }
    if (i < text.size()) {  // past the '.'
        // Each further digit weighs a tenth of the one before: "3.25" goes from 3 to 3.2 to 3.25,
        // within double rounding. A second '.' is not a digit here and fails the parse.
        double factor = 0.1;
        for (++i; i < text.size(); ++i) {
            if (text[i] < L'0' || text[i] > L'9') return false;
            result += (text[i] - L'0') * factor;
            factor /= 10;
        }
    }
    // Stored only once every character has been accepted, so a failure halfway leaves the 0 set at
    // the top.
    value = negative ? -result : result;
    return true;
}

std::wstring CommaSeparate(int value) {
    if (value < 0) return {};
    const std::wstring digits = std::to_wstring(value);
    std::wstring grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come, this one included, are a multiple of
        // three: 1234567 gets one at i = 1 (6 left) and i = 4 (3 left). The test for i > 0 keeps
        // 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    return grouped;
}

std::string FormatString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = VFormatString(format, arguments);
    va_end(arguments);
    return text;
}

std::string VFormatString(const char* format, va_list arguments) { return VFormat(format, arguments); }

std::wstring FormatWString(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = VFormatWString(format, arguments);
    va_end(arguments);
    return text;
}

std::wstring VFormatWString(const wchar_t* format, va_list arguments) {
    return VFormat(format, arguments);
}

// Tries each start in turn: "abc" in "ababc" fails at 0 after two matching letters and at 1 at
// once, then matches at 2. An empty pattern matches at 0, except in empty text, where no start is
// tried and the result is -1.
int FindNoCase(const char* text, const char* pattern) {
    if (!text || !pattern) return -1;
    for (int start = 0; text[start] != '\0'; ++start) {
        int i = 0;
        while (pattern[i] != '\0' && text[start + i] != '\0' &&
               std::tolower(static_cast<unsigned char>(text[start + i])) ==
                   std::tolower(static_cast<unsigned char>(pattern[i]))) {
            ++i;
        }
        if (pattern[i] == '\0') return start;
    }
    return -1;
}

std::wstring DecodeXmlEntities(const std::wstring& text) {
    std::wstring decoded;
    // The result never outgrows the text, since a replacement is one character for at least the
    // two of "&;".
    decoded.reserve(text.size());
    // Once no ';' is left, none will come: searching again from every later '&' would make a text
    // of many '&' and no ';' cost the square of its length. Any ';' found is consumed with the
    // name before it, so each character is searched over once.
    bool semicolonAhead = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            decoded += text[i];
            continue;
        }
        const std::size_t semicolon = semicolonAhead ? text.find(L';', i + 1) : std::wstring::npos;
        if (semicolon == std::wstring::npos) {
            semicolonAhead = false;
            decoded += L'&';
            continue;
        }
        // The name is whatever lies before the next ';', even spaces or another '&': in "x & y
        // &lt; z" the first '&' takes " y &lt" as its name, which is unknown, and the result is "x
        // & z".
        const std::wstring_view name(text.data() + i + 1, semicolon - i - 1);
        wchar_t replacement = L'&';
        if (name == L"lt") replacement = L'<';
        else if (name == L"amp") replacement = L'&';
        else if (name == L"gt") replacement = L'>';
        else if (name == L"quot") replacement = L'"';
        else if (name == L"apos") replacement = L'\'';
        else if (name == L"nbsp") replacement = L' ';
        else if (name == L"cr") replacement = L'\n';
        decoded += replacement;
        // The loop's own increment then steps past the ';'. Decoded characters are not looked at
        // again, so "&amp;lt;" gives "&lt;" and not '<'.
        i = semicolon;
    }
    return decoded;
}

}  // namespace Lyra
