// The log settings file: its tokens, their values and how they change the settings table, and the
// one load per process that the first log entry request triggers.
#include "base/logging/log_settings.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "base/errors/exception.hpp"
#include "base/files/file_system.hpp"
#include "base/logging/log_internal.hpp"

namespace tolva {

namespace {

using Kind = LogSettingsTokenKind;
using Traits = std::istream::traits_type;

// These tests take an int so that the end-of-file value peek() returns can be passed in; it
// matches none of them, which ends the loops below.
bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void skip_blanks(std::istream& in) {
    while (is_blank(in.peek())) in.get();
}

void skip_spaces(std::istream& in) {
    while (is_space(in.peek())) in.get();
}

// Stops before the first character that is not a digit and leaves it in the stream for the next
// token.
std::string read_digits(std::istream& in) {
    std::string digits;
    while (is_digit(in.peek())) digits += static_cast<char>(in.get());
    return digits;
}

std::string rest_of_line(std::istream& in) {
    std::string text;
    // The line break is consumed but not stored; a '\r' before it stays in the text.
    for (int c = in.get(); c != Traits::eof() && c != '\n'; c = in.get()) text += static_cast<char>(c);
    return text;
}

// Reads a section name up to the closing character; a backslash escapes the next character.
// Returns the character that ended the name (eof at the end of the file).
int read_name(std::istream& in, std::string& name, int first, int closing_quote) {
    for (int c = first; c != Traits::eof(); c = in.get()) {
        // An unescaped ']' ends even a quoted name, so the caller must look at which character
        // came back.
        if (c == ']' || (closing_quote != 0 && c == closing_quote)) return c;
        if (c == '\\') {
            c = in.get();
            if (c == Traits::eof()) return c;
            switch (c) {
                case 'a': c = 7; break;
                case 'b': c = 8; break;
                case 'f': c = 12; break;
                case 'n': c = 10; break;
                case 'r': c = 13; break;
                case 't': c = 9; break;
                case 'v': c = 11; break;
                default: break;
            }
        }
        // An escaped character arrives here without the end test above, so "\]" puts a bracket
        // into the name.
        name += static_cast<char>(c);
    }
    return Traits::eof();
}

LogSettingsToken read_section(std::istream& in) {
    LogSettingsToken token{Kind::section, {}};
    skip_spaces(in);
    const int first = in.get();
    if (first == '"' || first == '\'') {
        const int end = read_name(in, token.text, in.get(), first);
        // For ["net"] the name ends at the second quote and the bracket is still to be taken. A
        // name ended by ']' has used its bracket up already.
        if (end == first) {
            skip_blanks(in);
            in.get();  // the closing bracket
        }
        return token;
    }
    // The character in hand is passed on as the first of the name, so "[]" ends at once with an
    // empty name. Blanks before the bracket stay in the name.
    read_name(in, token.text, first, 0);
    return token;
}

LogSettingsToken read_signed(std::istream& in, char sign) {
    skip_blanks(in);
    const int c = in.peek();
    LogSettingsToken token{Kind::value, std::string(1, sign)};
    if (c == Traits::eof()) {
        // A sign with nothing after it becomes a token that changes no limit.
        token.kind = Kind::other;
        return token;
    }
    if (c == '=') throw_exception("NOT IMPLEMENTED");
    if (is_digit(c)) {
        token.text.append(read_digits(in));
        return token;
    }
    // "*" is taken; any other character is read again as the next token.
    if (c == '*') in.get();
    // In "+e" the sign alone becomes "+*", and the 'e' then starts a keyword token.
    token.text.push_back('*');
    return token;
}

LogSettingsToken read_assigned(std::istream& in) {
    skip_blanks(in);
    std::string sign;
    if (in.peek() == '+' || in.peek() == '-') {
        sign = std::string(1, static_cast<char>(in.get()));
        skip_blanks(in);
    }
    const int c = in.peek();
    if (c == '*') {
        in.get();
        return {Kind::value, sign == "-" ? "-*" : "+*"};
    }
    // Blanks around the sign are dropped: "= - 3" gives "-3", and "=5" gives "5".
    if (is_digit(c)) return {Kind::value, sign + read_digits(in)};
    // With neither sign, digits nor star the text is a bare "*", which log_settings_value() turns
    // into 0, unlike "=*", which gives "+*".
    return {Kind::value, sign.empty() ? std::string("*") : sign + "*"};
}

void apply_value(LogSettings& record, int levels_bits, int value) {
    for (int level = 0; level < 3; ++level) {
        if ((levels_bits & (1 << level)) == 0) continue;
        const int limit = record.limit(level);
        if (value > 0) {
            // A positive value only raises: 5 turns a limit of 2 into 5 and leaves 7 alone.
            record.set_limit(level, std::max(limit, value));
        } else if (value == -INT_MAX) {
            // Tested before the other negatives, since the general rule would turn this marker for
            // "-*" into a bound of INT_MAX - 1 instead of -1.
            record.set_limit(level, std::min(limit, -1));
        } else if (value < 0) {
            // "-N" keeps verbosities below N. Worked in a wider type: -INT_MIN does not fit an int,
            // and "-2147483648" (or any larger number, clamped to INT_MIN) keeps everything below
            // INT_MAX, that is, changes nothing.
            const long long kept_below = -static_cast<long long>(value) - 1;
            // For "-3" kept_below is 2: a limit of 5 drops to 2, a limit of 1 stays. The smaller
            // of the two fits an int because limit is one.
            record.set_limit(level, static_cast<int>(std::min<long long>(limit, kept_below)));
        } else {
            // Zero replaces the limit whatever it was, up or down.
            record.set_limit(level, 0);
        }
    }
}

int levels_selected_by(Kind last) {
    switch (last) {
        case Kind::error_keyword: return kLogErrorBit;
        case Kind::warning_keyword: return kLogWarningBit;
        case Kind::info_keyword: return kLogInfoBit;
        // With no level keyword directly before the value, it goes to all three levels.
        default: return kLogAllBits;
    }
}

}  // namespace

// Takes at least one character unless the stream is at its end, so the parsing loop always moves
// forward.
LogSettingsToken read_log_settings_token(std::istream& in) {
    skip_spaces(in);
    const int c = in.get();
    if (c == Traits::eof()) return {Kind::end, {}};
    switch (c) {
        case '[': return read_section(in);
        case ';': return {Kind::comment, rest_of_line(in)};
        case '/':
            if (in.peek() == '/') {
                in.get();
                return {Kind::comment, rest_of_line(in)};
            }
            return {Kind::other, "/"};
        case '#': {
            // The word is looked for after any blanks and line breaks, so a lone "#" swallows the
            // next line.
            skip_spaces(in);
            std::string text;
            while (is_letter(in.peek())) text += static_cast<char>(in.get());
            text += rest_of_line(in);
            return {Kind::directive, text};
        }
        case '*': return {Kind::value, "+*"};
        case '+':
        case '-': return read_signed(in, static_cast<char>(c));
        case '=': return read_assigned(in);
        case 'e':
        case 'w':
        case 'i': {
            std::string word(1, static_cast<char>(c));
            while (is_letter(in.peek())) word += static_cast<char>(in.get());
            // Only the first letter decides: "e", "err" and "error" select the same level.
            const Kind kind = c == 'e' ? Kind::error_keyword : c == 'w' ? Kind::warning_keyword : Kind::info_keyword;
            return {kind, word};
        }
        // Capitals and bare digits land here one character at a time. "Error+3" yields five such
        // tokens, so the value then applies to all levels.
        default: return {Kind::other, std::string(1, static_cast<char>(c))};
    }
}

int log_settings_value(const std::string& text) {
    if (text == "+*") return INT_MAX;
    if (text == "-*") return -INT_MAX;
    errno = 0;
    // strtoll accepts the leading sign, returns 0 where no digits follow and saturates on
    // overflow, so the clamp below sees a usable number.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void parse_log_settings(std::istream& in, LogSettingsTable& table) {
    std::string section;
    Kind selection = Kind::other;
    for (;;) {
        const LogSettingsToken token = read_log_settings_token(in);
        switch (token.kind) {
            case Kind::end: return;
            case Kind::section:
                section = token.text;
                {
                    // The lock is taken for each change of the table and not while the stream is
                    // read.
                    std::lock_guard<std::recursive_mutex> guard(log_lock());
                    table.settings_for(section);
                }
                selection = Kind::section;
                break;
            case Kind::value: {
                std::lock_guard<std::recursive_mutex> guard(log_lock());
                LogSettings& record = table.settings_for(section);
                // In "e+3 -1" the first value changes errors only; by the second, selection is
                // Kind::value, so it changes every level.
                apply_value(record, levels_selected_by(selection), log_settings_value(token.text));
                // Values for all channels overwrite what single tags were given before.
                if (section == "*") table.copy_default_to_tags();
                table.refresh_quick_limits(table.is_loaded());
                selection = Kind::value;
                break;
            }
            // A comment leaves the selection standing, so a keyword and its value may have one
            // between them.
            case Kind::comment: break;
            default: selection = token.kind; break;
        }
    }
}

void parse_log_settings(std::istream& in) { parse_log_settings(in, log_settings_table()); }

const FixedPath& log_settings_file_name() {
    // Built once, on the first call; the reference and its c_str() stay valid for later callers.
    static const FixedPath name = [] {
        FixedPath path = program_base_name();
        path.append(".log.ini");
        return path;
    }();
    return name;
}

namespace {
// Set only after the table is complete. The release store pairs with the acquire loads, so a
// thread that sees true also sees the loaded limits.
std::atomic<bool> g_settings_loaded{false};
// Lets an entry request made during the load, on the loading thread, return at once. Without it
// that thread would lock the non-recursive load mutex a second time.
thread_local bool t_loading_settings = false;

std::mutex& settings_load_lock() {
    // Never destroyed, so entries logged while static objects are torn down can still lock it.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::string read_whole(File& file) {
    std::string text;
    char chunk[kPageSize];
    for (;;) {
        const std::uint32_t count = file.read(chunk, sizeof chunk);
        if (count == 0) break;
        text.append(chunk, count);
    }
    return text;
}
}  // namespace

void load_log_settings() {
    if (g_settings_loaded.load(std::memory_order_acquire) || t_loading_settings) return;
    std::lock_guard<std::mutex> once(settings_load_lock());
    // Threads that waited for the lock while another one loaded find the work done here and do not
    // load again.
    if (g_settings_loaded.load(std::memory_order_acquire)) return;
    t_loading_settings = true;
    LogSettingsTable& table = log_settings_table();
    // Nothing is logged while the file is read (opening it writes "tolva.io" entries).
    table.gate().suspend_count.fetch_add(1);
    // The fault's text is kept for later, because nothing can be logged while the gate is
    // suspended.
    std::string error;
    try {
        File file;
        // When no file can be opened the table keeps its values, and the load still counts as
        // done.
        if (open_in_fallback_folders(file, log_settings_file_name().c_str(), open_mode::in)) {
            std::istringstream in(read_whole(file));
            parse_log_settings(in, table);
        }
    } catch (const std::exception& failure) {
        error = failure.what();
    } catch (...) {
        error = "unknown failure";
    }
    // Reached on every path, since both handlers above swallow the failure; a skipped decrement
    // would leave the gate suspended.
    table.gate().suspend_count.fetch_sub(1);
    {
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        table.refresh_quick_limits(true);
    }
    t_loading_settings = false;
    // Must come before the report below: its entry request may call back into this function while
    // the load mutex is still held, and the flag makes that call return before locking.
    g_settings_loaded.store(true, std::memory_order_release);
    // A bad file never fails the entry request that loaded it; what it set before the fault stays.
    if (!error.empty())
        io::log_error.entry_default() << "log settings file '" << log_settings_file_name().c_str()
                                      << "' not applied past a fault: " << error << log_endl;
}

}  // namespace tolva
