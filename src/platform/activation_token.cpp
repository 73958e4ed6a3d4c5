// The activation token's checks, and its place in the question a later start sends.
#include "platform/activation_token.hpp"

namespace platform {
namespace {

constexpr std::string_view kActivateWord = "running-copy:activate";
constexpr std::string_view kIdPart = "id=";
constexpr std::string_view kTimePart = "time=";
constexpr std::string_view kTimeMark = "_TIME";
constexpr std::size_t kLongestTimeDigits = 10;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal 32-bit number, of at most ten digits; nothing for anything else.
std::optional<std::uint32_t> decimal_time(std::string_view digits) {
    if (digits.empty() || digits.size() > kLongestTimeDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

bool is_carried_startup_id(std::string_view id) {
    if (id.empty() || id.size() > kLongestStartupId) return false;
    for (char c : id) {
        // Printable ASCII less what a start-up message would have to quote.
        if (c <= ' ' || c > '~' || c == '"' || c == '\\') return false;
    }
    return true;
}

std::uint32_t startup_id_time(std::string_view id) {
    const std::size_t mark = id.rfind(kTimeMark);
    if (mark == std::string_view::npos) return 0;
    return decimal_time(id.substr(mark + kTimeMark.size())).value_or(0);
}

std::string activation_question(const ActivationToken& token) {
    std::string question(kActivateWord);
    if (is_carried_startup_id(token.startup_id)) question.append(" ").append(kIdPart).append(token.startup_id);
    if (token.user_time != 0) question.append(" ").append(kTimePart).append(std::to_string(token.user_time));
    question.push_back('\n');
    return question;
}

std::optional<ActivationToken> read_activation_question(std::string_view line) {
    if (line.size() > kLongestActivationQuestion || line.empty() || line.back() != '\n') return std::nullopt;
    line.remove_suffix(1);
    if (line.substr(0, kActivateWord.size()) != kActivateWord) return std::nullopt;
    std::string_view rest = line.substr(kActivateWord.size());
    // Nothing, or parts each after one space: "running-copy:activated" asks something else.
    if (!rest.empty() && rest.front() != ' ') return std::nullopt;
    ActivationToken token;
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const std::size_t end = rest.find(' ');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        if (part.substr(0, kIdPart.size()) == kIdPart) {
            const std::string_view id = part.substr(kIdPart.size());
            if (is_carried_startup_id(id)) token.startup_id = std::string(id);
        } else if (part.substr(0, kTimePart.size()) == kTimePart) {
            token.user_time = decimal_time(part.substr(kTimePart.size())).value_or(0);
        }
    }
    return token;
}

}  // namespace platform
