// The exception classes, the formatting of error-description chains and the raise point.
#include "base/errors/exception.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "base/errors/error_box.hpp"
#include "base/logging/log.hpp"

namespace tolva {

namespace {

// Turns chained error descriptions into bounded text, keeps exception messages inside the
// exception objects, and reports an exception just before it is thrown. The throw helpers pass a
// standard exception or a FactoryExc to raise(), which calls on_raise() for the optional box and
// the log entry, traps if told to, and then throws. Message text goes through copy_cut(), so long
// text is cut instead of overrunning its buffer. The switch below is process-wide and guards no
// other data, so relaxed atomic access is enough.
std::atomic<bool> g_assertion_switch{false};

// Copies text into buffer (size bytes), cut and always terminated; returns the characters copied.
int copy_cut(char* buffer, std::size_t size, const char* text, std::size_t length) {
    if (buffer == nullptr || size == 0) return 0;
    // One byte is kept for the terminator: with size 8 and length 10, 7 characters are copied.
    const std::size_t count = std::min(length, size - 1);
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

int copy_cut(char* buffer, std::size_t size, const char* text) {
    return copy_cut(buffer, size, text ? text : "", text ? std::strlen(text) : 0);
}

// The qualified name from g++'s full signature: return type, parameters, qualifiers and the
// "[with ...]" part dropped. A text that is already a plain name comes back as it is.
std::string qualified_name(const char* function) {
    std::string text(function);
    // The "[with ...]" part goes first because its template arguments may hold parentheses, which
    // the search for the last ')' would take for the parameter list.
    if (const auto with = text.find(" [with "); with != std::string::npos) text.erase(with);
    if (text.empty() || text.find('(') == std::string::npos) return text;
    // The parameter list is the last parenthesised group at depth 0.
    std::size_t close = text.rfind(')');
    int depth = 0;
    std::size_t open = std::string::npos;
    // Walking back and counting depth copes with nested parentheses: in "void f(void (*)(int))"
    // the depth returns to 0 only at the '(' after f, leaving "void f".
    for (std::size_t i = close + 1; i-- > 0;) {
        if (text[i] == ')') ++depth;
        if (text[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    // Also reached when the text has a '(' but no ')': close + 1 wraps to 0 and the loop never
    // runs.
    if (open == std::string::npos) return text;
    std::string head = text.substr(0, open);
    // The name starts after the last blank outside template brackets (the return type's end).
    int angle = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        // Blanks inside template brackets don't count: "std::map<int, long> a::f" gives "a::f",
        // not a cut after the comma.
        if (head[i] == '<') ++angle;
        if (head[i] == '>') --angle;
        if (head[i] == ' ' && angle == 0) start = i + 1;
    }
    return head.substr(start);
}

}  // namespace

std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free() below, which accepts null.
    // On failure the mangled name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = "class ";
    name += (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return name;
}

// ----- descriptions -------------------------------------------------------------------------

int ErrorInfo::format(char* buffer, std::size_t size) const { return format_base(buffer, size); }

int ErrorInfo::format_base(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    int n = cause_ ? cause_->format(buffer, size) : 0;
    // format() is virtual, so an override's return value is not relied on: clamping keeps buffer +
    // n inside the buffer and leaves room for at least the terminator.
    n = std::clamp(n, 0, static_cast<int>(size - 1));
    if (context_ != nullptr && context_[0] != '\0') {
        std::string part = " ('";
        part += context_;
        part += "')";
        n += copy_cut(buffer + n, size - static_cast<std::size_t>(n), part.data(), part.size());
    }
    return n;
}

int TextualErrorInfo::format(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = '\0';
    const int n = copy_cut(buffer, size, text_);
    // n is at most size - 1, so the rest starts on the terminator just written. No separator is
    // added: text "load: ", a cause "no space" and context "a.txt" give "load: no space
    // ('a.txt')".
    return n + format_base(buffer + n, size - static_cast<std::size_t>(n));
}

SystemErrorInfo::SystemErrorInfo(std::uint32_t code, const char* context, const ErrorInfo* cause)
    : ErrorInfo(context, cause), code_(code != 0 ? code : static_cast<std::uint32_t>(errno)) {}

int SystemErrorInfo::format(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    // Code 0 adds no text of its own; only the cause and context remain.
    std::string text = code_ != 0 ? std::generic_category().message(static_cast<int>(code_)) : std::string();
    while (text.size() > 1 && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    const int n = copy_cut(buffer, size, text.data(), text.size());
    return n + format_base(buffer + n, size - static_cast<std::size_t>(n));
}

std::ostream& operator<<(std::ostream& out, const ErrorInfo& info) {
    char buffer[4096];
    info.format(buffer, sizeof buffer);
    return out << buffer;
}

// ----- exceptions ---------------------------------------------------------------------------

Exception::Exception(const char* text) noexcept { set_message(text); }

Exception::Exception(const ErrorInfo& info) noexcept {
    // Set before formatting, since an override of format() may write nothing.
    message_[0] = '\0';
    try {
        info.format(message_, kMessageSize);
    } catch (...) {
        // A description that fails to format leaves the default message.
        message_[0] = '\0';
    }
}

Exception::Exception(const Exception& other) noexcept : std::exception(other) {
    // The message lives in the object, so copying it allocates nothing. A default text already
    // filled in by what() travels with the copy.
    std::memcpy(message_, other.message_, kMessageSize);
}

Exception& Exception::operator=(const Exception& other) noexcept {
    std::memcpy(message_, other.message_, kMessageSize);
    return *this;
}

void Exception::set_message(const char* text) noexcept { copy_cut(message_, kMessageSize, text); }

const char* Exception::what() const noexcept {
    // The default is built here and not in the constructor, where a virtual call and typeid would
    // not yet see the derived class.
    if (message_[0] == '\0') {
        try {
            default_message(message_);
        } catch (...) {
            // Building the default allocates strings and may throw; this literal needs no
            // allocation.
            copy_cut(message_, kMessageSize, "tolva::Exception");
        }
    }
    return message_;
}

void Exception::default_message(char* buffer) const {
    const std::string name = readable_type_name(typeid(*this));
    copy_cut(buffer, kMessageSize, name.data(), name.size());
}

// The substitution happens only here: a Failure built from an ErrorInfo that formats to nothing
// falls back to its type name.
io::Failure::Failure(const char* text) noexcept
    : Exception(text != nullptr && text[0] != '\0' ? text : "i/o error") {}

void FactoryExc::default_message(char* buffer) const {
    const std::string text = "Factory<" + name_ + "> not found";
    copy_cut(buffer, kMessageSize, text.data(), text.size());
}

// ----- raise point --------------------------------------------------------------------------

bool assertion_switch() { return g_assertion_switch.load(std::memory_order_relaxed); }
void set_assertion_switch(bool on) { g_assertion_switch.store(on, std::memory_order_relaxed); }

std::string raise_location(const RaisePoint& point) {
    std::string location;
    if (point.file != nullptr && point.file[0] != '\0') {
        location += point.file;
        location += '(';
        // The line number appears only along with a file: "a.cpp", 12 and "void tolva::f(int)"
        // give "a.cpp(12) : tolva::f : ".
        location += std::to_string(point.line);
        location += ") : ";
    }
    if (point.function != nullptr && point.function[0] != '\0') {
        location += qualified_name(point.function);
        location += " : ";
    }
    return location;
}

bool on_raise(const RaisePoint& point, const std::exception& exception) noexcept {
    // Continue is the answer when the switch is off or the box throws; an answer already given
    // survives a failure in logging.
    int answer = 1;
    try {
        // The box comes before the entry, and the choice after it, so that even an abort leaves
        // the exception in the log.
        if (assertion_switch()) answer = show_assertion_message(point, exception.what());
        LogEntry entry = log_exception.entry_default();
        if (entry) {
            entry << readable_type_name(typeid(exception)) << '\n'
                  << "    " << raise_location(point) << '\n'
                  << "    " << exception.what() << log_endl;
        }
    } catch (...) {
        // The raise point never throws on its own account; the exception is thrown all the same.
    }
    // Outside the try block, so the choice is carried out even when logging failed.
    return apply_assertion_choice(answer);
}

bool apply_assertion_choice(int answer) {
    if (answer == 0) return true;
    if (answer == 1) return false;
    // raise() returns if SIGABRT is ignored or its handler returns; the trap is then the second
    // attempt to stop.
    std::raise(SIGABRT);
    breakpoint_trap();
    return false;
}

void breakpoint_trap() { std::raise(SIGTRAP); }

void throw_runtime_error(const RaisePoint& point, const char* text) {
    // A null text becomes empty because std::runtime_error cannot be built from a null pointer.
    raise(point, std::runtime_error(text ? text : ""));
}
void throw_runtime_error(const RaisePoint& point, const std::string& text) {
    raise(point, std::runtime_error(text));
}
void throw_logic_error(const RaisePoint& point, const char* text) {
    raise(point, std::logic_error(text ? text : ""));
}
void throw_logic_error(const RaisePoint& point, const std::string& text) {
    raise(point, std::logic_error(text));
}
void throw_domain_error(const RaisePoint& point, const char* text) {
    raise(point, std::domain_error(text ? text : ""));
}
void throw_domain_error(const RaisePoint& point, const std::string& text) {
    raise(point, std::domain_error(text));
}
void throw_factory_exception(const RaisePoint& point, const std::string& name) {
    // No message is set, so the first what() builds it from the name.
    raise(point, FactoryExc(name, 0));
}

void throw_exception(const char* text) { throw Exception(text); }

}  // namespace tolva
