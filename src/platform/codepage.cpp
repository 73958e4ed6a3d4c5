// Code-page conversion over iconv. Wide text travels to and from iconv as UTF-32LE, so nothing
// depends on how the C library spells wchar_t.
#include "platform/codepage.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace platform {
namespace {

// The names handed to iconv, apart from those that code_page_name shows to people. UTF-16LE states
// its byte order, so iconv puts no byte order mark in front of the output. The return after the
// switch serves a value outside the enum.
const char* iconv_name(CodePage page) {
    switch (page) {
        case CodePage::Utf8: return "UTF-8";
        case CodePage::Utf16Le: return "UTF-16LE";
        case CodePage::Windows1251: return "CP1251";
    }
    return "UTF-8";
}

// Surrogates (0xD800 to 0xDFFF) are halves of UTF-16 pairs and no characters by themselves;
// 0x10FFFF is the last code point.
bool is_character(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

std::string hex_of(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Owns one iconv handle for its lifetime; a copy would close the same handle twice, so copying is
// deleted. Ask valid() before run(), because opening fails for a character set that iconv does not
// know.
class Converter {
public:
    Converter(CodePage from, CodePage to) : Converter(iconv_name(from), iconv_name(to)) {}
    // iconv_open takes the target first and the source second, the reverse of this constructor's
    // order.
    Converter(const char* from, const char* to) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can. Returns 0 when all input is converted, otherwise the errno
    // that stopped it with *consumed the bytes used before the failing sequence.
    int run(std::string_view in, std::string& out, std::size_t* consumed) {
        char* in_ptr = const_cast<char*>(in.data());
        std::size_t in_left = in.size();
        char buffer[4096];
        int failure = 0;
        while (in_left > 0) {
            char* out_ptr = buffer;
            std::size_t out_left = sizeof buffer;
            const std::size_t result = iconv(handle_, &in_ptr, &in_left, &out_ptr, &out_left);
            out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
            // E2BIG only says that the 4096-byte buffer is full. Its content is already appended
            // and iconv has moved in_ptr and in_left on, so the next round continues with an empty
            // buffer. Other errors end the loop, with in_left still counting the failing sequence.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                failure = errno;
                break;
            }
        }
        if (failure == 0) {
            char* out_ptr = buffer;
            std::size_t out_left = sizeof buffer;
            // A call without input writes the closing bytes that a character set with shift states
            // may need, and puts the handle back in its initial state.
            iconv(handle_, nullptr, nullptr, &out_ptr, &out_left);
            out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
        } else {
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // ready for the next call
        }
        *consumed = in.size() - in_left;
        return failure;
    }

private:
    iconv_t handle_;
};

void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Each element becomes four bytes, lowest first, whatever the machine's byte order: U+0416 gives
// 16 04 00 00.
std::string to_utf32le(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 4);
    for (wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
    }
    return bytes;
}

// The inverse of to_utf32le for one character. The caller makes sure that four bytes exist from
// offset on.
char32_t utf32le_at(std::string_view bytes, std::size_t offset) {
    std::uint32_t c = 0;
    for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return c;
}

// Checks every element before iconv sees it, so its error can name the offending character.
bool check_characters(std::wstring_view text, std::string* error) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(static_cast<std::uint32_t>(text[i]));
        if (!is_character(c)) {
            set_error(error, "text holds " + hex_of(c) + " at " + std::to_string(i) + ", which is no character");
            return false;
        }
    }
    return true;
}

// Shared body of encode (replacement is null) and encode_with_replacement. Each run converts up to
// the first character the code page cannot hold, then the replacement goes out and the next run
// starts behind that character. With "a", U+4E2D, "b" to windows-1251, the first run writes "a"
// and stops with consumed at 4, the replacement is appended, 8 bytes are dropped from rest, and
// the second run writes "b".
bool encode_impl(std::wstring_view text, CodePage to, const std::function<std::string(char32_t)>* replacement,
                 std::string& out, std::string* error) {
    out.clear();
    if (!check_characters(text, error)) return false;
    Converter converter("UTF-32LE", iconv_name(to));
    if (!converter.valid()) {
        set_error(error, std::string("the code page ") + code_page_name(to) + " is not available");
        return false;
    }
    const std::string wide = to_utf32le(text);
    std::string_view rest(wide);
    for (;;) {
        std::size_t consumed = 0;
        const int failure = converter.run(rest, out, &consumed);
        if (failure == 0) return true;
        if (failure != EILSEQ || !replacement) {
            const char32_t c = consumed + 4 <= rest.size() ? utf32le_at(rest, consumed) : 0;
            // The position counts characters of the whole text, not of rest: the bytes already
            // dropped plus those consumed in this run, divided by four.
            set_error(error, std::string("the code page ") + code_page_name(to) + " cannot hold " + hex_of(c) +
                                 " at " + std::to_string((wide.size() - rest.size() + consumed) / 4));
            out.clear();
            return false;
        }
        // The replacement's bytes go out as they are, without conversion, so they must already be
        // in the target code page.
        out += (*replacement)(utf32le_at(rest, consumed));
        rest.remove_prefix(consumed + 4);
    }
}

}  // namespace

const char* code_page_name(CodePage page) {
    switch (page) {
        case CodePage::Utf8: return "UTF-8";
        case CodePage::Utf16Le: return "UTF-16LE";
        case CodePage::Windows1251: return "windows-1251";
    }
    return "UTF-8";
}

bool code_page_from_name(std::string_view name, CodePage& page) {
    std::string lower(name);
    // Only ASCII letters are lowered, by hand, so the result does not depend on the process's
    // locale. When no name matches, page keeps its old value.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "utf-8" || lower == "utf8") page = CodePage::Utf8;
    else if (lower == "utf-16le" || lower == "utf-16") page = CodePage::Utf16Le;
    else if (lower == "windows-1251" || lower == "cp1251") page = CodePage::Windows1251;
    else return false;
    return true;
}

bool decode(std::string_view bytes, CodePage from, std::wstring& out, std::string* error) {
    out.clear();
    Converter converter(iconv_name(from), "UTF-32LE");
    if (!converter.valid()) {
        set_error(error, std::string("the code page ") + code_page_name(from) + " is not available");
        return false;
    }
    std::string wide;
    std::size_t consumed = 0;
    // EINVAL means that the input ends inside a sequence, other errors that the bytes are wrong.
    // UTF-8 bytes 41 D0 are reported as incomplete at byte 1, where the unfinished sequence
    // starts. Here out stays empty on failure, unlike in decode_named.
    if (const int failure = converter.run(bytes, wide, &consumed)) {
        set_error(error, std::string(failure == EINVAL ? "incomplete " : "invalid ") + code_page_name(from) +
                             " text at byte " + std::to_string(consumed));
        return false;
    }
    out.reserve(wide.size() / 4);
    for (std::size_t i = 0; i + 4 <= wide.size(); i += 4) out.push_back(static_cast<wchar_t>(utf32le_at(wide, i)));
    return true;
}

bool decode_named(std::string_view bytes, std::string_view charset, std::wstring& out, std::string* error) {
    out.clear();
    // A declared name comes from the file: only the letters of a character-set name reach iconv,
    // so no option suffix ("//IGNORE") or path can be smuggled in.
    const bool plain_name = !charset.empty() && charset.size() <= 40 &&
                            charset.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                      "0123456789-_.:") == std::string_view::npos;
    const std::string name(charset);
    Converter converter(plain_name ? name.c_str() : "", "UTF-32LE");
    if (!plain_name || !converter.valid()) {
        set_error(error, "the character set \"" + name + "\" is not known");
        return false;
    }
    std::string wide;
    std::size_t consumed = 0;
    const int failure = converter.run(bytes, wide, &consumed);
    // The converted part is copied out before the failure is looked at, so the caller keeps the
    // text in front of the bad byte.
    out.reserve(wide.size() / 4);
    for (std::size_t i = 0; i + 4 <= wide.size(); i += 4) out.push_back(static_cast<wchar_t>(utf32le_at(wide, i)));
    if (failure != 0) {
        set_error(error, std::string(failure == EINVAL ? "incomplete " : "invalid ") + name + " text at byte " +
                             std::to_string(consumed));
        return false;
    }
    return true;
}

bool encode(std::wstring_view text, CodePage to, std::string& out, std::string* error) {
    return encode_impl(text, to, nullptr, out, error);
}

bool encode_with_replacement(std::wstring_view text, CodePage to,
                             const std::function<std::string(char32_t)>& replacement, std::string& out,
                             std::string* error) {
    return encode_impl(text, to, &replacement, out, error);
}

bool can_encode(char32_t character, CodePage page) {
    if (!is_character(character)) return false;
    // UTF-8 and UTF-16LE hold every character that passed the check above, so only windows-1251
    // needs a trial conversion. That trial opens a converter on each call, which counts in a loop
    // over long text.
    if (page != CodePage::Windows1251) return true;
    std::string ignored;
    const wchar_t one = static_cast<wchar_t>(character);
    return encode(std::wstring_view(&one, 1), page, ignored);
}

bool recode(std::string_view bytes, CodePage from, CodePage to, std::string& out, std::string* error) {
    std::wstring wide;
    if (!decode(bytes, from, wide, error)) {
        // decode empties only the wide text, so the output is cleared here; encode clears it
        // itself on its own failures.
        out.clear();
        return false;
    }
    return encode(wide, to, out, error);
}

std::wstring utf8_to_wide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits tell how many bytes follow: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three. A continuation byte without a lead, or 0xF8 and above,
        // gives -1 and counts as invalid.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        // The last byte of the sequence must lie inside the input, so a character cut off at the
        // end is invalid and the loop below does not read past it.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest value that needs each length, indexed by the number of extra bytes. C0 80
        // decodes to 0 with one extra byte, below 0x80, and is refused as overlong.
        static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (valid && (c < kSmallest[static_cast<std::size_t>(extra)] || !is_character(c))) valid = false;  // overlong or surrogate
        if (!valid) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            // Only one byte is skipped, so that a good character right behind the damage survives:
            // D0 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string wide_to_utf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        const auto c = static_cast<char32_t>(static_cast<std::uint32_t>(w));
        if (!is_character(c)) continue;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: U+0416 gives D0 96. The longer forms below add 6 bits
            // with each further byte, as U+20AC gives E2 82 AC.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
