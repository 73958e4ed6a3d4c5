// The maker's exceptions, the chainable error descriptions their messages are built from, and the
// raise point that every throw site calls just before it throws, so that each failure is logged on
// the "exception" channel with its type, source location and message.
#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <typeinfo>
#include <utility>

namespace tolva {

// The readable name of a type as the game's files and logs spell it: "class " and the qualified
// name, e.g. "class tolva::io::Failure" (g++ gives no class/struct distinction, so "class" it is).
std::string readable_type_name(const std::type_info& type);

// ---------------------------------------------------------------------------------------------
// Error descriptions: small value objects linked by their cause pointers; nothing is owned.

class ErrorInfo {
public:
    explicit ErrorInfo(const char* context = nullptr, const ErrorInfo* cause = nullptr)
        : context_(context), cause_(cause) {}
    virtual ~ErrorInfo() = default;

    // Writes the description (the cause's first, then " ('context')"), always terminated when size
    // is not 0, and returns the number of characters written.
    virtual int format(char* buffer, std::size_t size) const;

    const char* context() const { return context_; }
    const ErrorInfo* cause() const { return cause_; }

protected:
    // The cause and context part that every kind appends after its own text.
    int format_base(char* buffer, std::size_t size) const;

private:
    const char* context_;
    const ErrorInfo* cause_;
};

class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(const char* text, const char* context = nullptr,
                              const ErrorInfo* cause = nullptr)
        : ErrorInfo(context, cause), text_(text) {}

    int format(char* buffer, std::size_t size) const override;
    const char* text() const { return text_; }

private:
    const char* text_;
};

// An operating-system error number (errno here). A code of 0 takes the calling thread's errno at
// construction.
class SystemErrorInfo : public ErrorInfo {
public:
    explicit SystemErrorInfo(std::uint32_t code = 0, const char* context = nullptr,
                             const ErrorInfo* cause = nullptr);

    int format(char* buffer, std::size_t size) const override;
    std::uint32_t code() const { return code_; }
    void set_code(std::uint32_t code) { code_ = code; }

private:
    std::uint32_t code_;
};

// Formats the description into a 4096-byte buffer and writes that text.
std::ostream& operator<<(std::ostream& out, const ErrorInfo& info);

// ---------------------------------------------------------------------------------------------
// Exceptions

class Exception : public std::exception {
public:
    static constexpr std::size_t kMessageSize = 2048;

    Exception() noexcept { message_[0] = '\0'; }
    // A null or empty text leaves the message empty, so what() gives the default message.
    explicit Exception(const char* text) noexcept;
    explicit Exception(const std::string& text) noexcept : Exception(text.c_str()) {}
    explicit Exception(const ErrorInfo& info) noexcept;
    Exception(const Exception& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    ~Exception() override = default;

    // The message; an empty one is filled once from default_message() and kept.
    const char* what() const noexcept override;

protected:
    // The text used when no message was given: the dynamic type's readable name.
    virtual void default_message(char* buffer) const;

    void set_message(const char* text) noexcept;

private:
    mutable char message_[kMessageSize];
};

namespace io {

// The exception of streams and registries. An empty text becomes "i/o error".
class Failure : public Exception {
public:
    Failure() noexcept : Failure(static_cast<const char*>(nullptr)) {}
    explicit Failure(const char* text) noexcept;
    explicit Failure(const std::string& text) noexcept : Failure(text.c_str()) {}
    explicit Failure(const ErrorInfo& info) noexcept : Exception(info) {}
};

}  // namespace io

// A factory name that is not registered; what() is "Factory<name> not found".
class FactoryExc : public Exception {
public:
    FactoryExc(std::string name, int code) : name_(std::move(name)), code_(code) {}
    FactoryExc(const char* name, int code) : FactoryExc(std::string(name ? name : ""), code) {}

    const std::string& name() const { return name_; }
    int code() const { return code_; }

protected:
    void default_message(char* buffer) const override;

private:
    std::string name_;
    int code_;
};

// ---------------------------------------------------------------------------------------------
// The raise point

// Where a throw happens. Only stores what it is given; any of the texts may be null.
struct RaisePoint {
    RaisePoint(const char* file_, int line_, const char* function_)
        : file(file_), line(line_), function(function_) {}

    const char* file;
    int line;
    const char* function;
};

// The raise point of the calling site. The function text is g++'s full signature; the log keeps
// only the qualified name of it.
#define TOLVA_RAISE_POINT ::tolva::RaisePoint(__FILE__, __LINE__, __PRETTY_FUNCTION__)

// The process-wide assertion switch (off at start): when on, the raise point first shows the
// assertion box so the person at the keyboard can debug, continue or stop.
bool assertion_switch();
void set_assertion_switch(bool on);

// Logs the exception about to be thrown on the "exception" channel (type, location, message).
// True means the caller must break into the debugger before throwing. Never throws.
bool on_raise(const RaisePoint& point, const std::exception& exception) noexcept;

// The assertion box's answer as the raise point's result: 0 (debug) true, 1 (continue) false,
// anything else stops the program with SIGABRT.
bool apply_assertion_choice(int answer);

// A breakpoint trap: stops in a debugger; without one it reaches the crash handler.
void breakpoint_trap();

// The location as the log writes it: file "(" line ") : " and then function " : ", each part only
// when given; a full g++ signature is cut to its qualified name.
std::string raise_location(const RaisePoint& point);

// The pattern of every throw site: pass the raise point, trap when told to, then throw.
template <class E>
[[noreturn]] void raise(const RaisePoint& point, const E& exception) {
    if (on_raise(point, exception)) breakpoint_trap();
    throw exception;
}

[[noreturn]] void throw_runtime_error(const RaisePoint& point, const char* text);
[[noreturn]] void throw_runtime_error(const RaisePoint& point, const std::string& text);
[[noreturn]] void throw_logic_error(const RaisePoint& point, const char* text);
[[noreturn]] void throw_logic_error(const RaisePoint& point, const std::string& text);
[[noreturn]] void throw_domain_error(const RaisePoint& point, const char* text);
[[noreturn]] void throw_domain_error(const RaisePoint& point, const std::string& text);
// Throws tolva::FactoryExc for the name through the raise point.
[[noreturn]] void throw_factory_exception(const RaisePoint& point, const std::string& name);

// Throws a tolva::Exception with the text without passing the raise point (nothing is logged).
[[noreturn]] void throw_exception(const char* text);

}  // namespace tolva
