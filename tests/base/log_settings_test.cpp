// The log settings file's grammar and its effect on the settings table, as a table of files. Each
// case starts like the game: a tag record made at start-up (open), then every level of the gate
// and the default closed by the program entry.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "base/errors/exception.hpp"
#include "base/logging/log_settings.hpp"

namespace {

using tolva::LogSettingsTable;

constexpr int kOpen = INT_MAX;
constexpr int kClosed = INT_MIN;

struct Limits {
    int error;
    int warning;
    int info;
    bool operator==(const Limits&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Limits& l) {
    return out << "{" << l.error << ", " << l.warning << ", " << l.info << "}";
}

// A table as the game has it when the settings file is read.
class GameStartTable {
public:
    GameStartTable() {
        table_.settings_for("exception");
        table_.lower_limits(tolva::kLogAllBits, static_cast<int>(0x80000001));
    }

    void parse(const std::string& text) {
        std::istringstream in(text);
        tolva::parse_log_settings(in, table_);
    }

    Limits limits_of(const std::string& name) {
        if (name != "!" && name != "*" && table_.find(name) == nullptr) return {-7, -7, -7};
        const tolva::LogSettings& r = table_.settings_for(name);
        return {r.limit(0), r.limit(1), r.limit(2)};
    }

    LogSettingsTable table_;
};

class LogSettingsFile : public ::testing::Test, public GameStartTable {};

TEST_F(LogSettingsFile, GrammarAndEffects) {
    constexpr Limits kAllOpen{kOpen, kOpen, kOpen};
    constexpr Limits kAllClosed{kClosed, kClosed, kClosed};
    constexpr Limits kMissing{-7, -7, -7};
    struct Case {
        const char* file;
        const char* record;
        Limits expected;
    };
    const Case cases[] = {
        // Empty files and the gate.
        {"", "!", kAllClosed},
        {"", "exception", kAllOpen},
        {"[!] +*", "!", kAllOpen},
        {"[!] +*", "*", kAllClosed},
        {"[!] *", "!", kAllOpen},
        // The default is copied into every tag at each of its values.
        {"[exception] +* [*] -*", "exception", kAllClosed},
        {"[*] -* [exception] +*", "exception", kAllOpen},
        {"[*] +3", "exception", {3, 3, 3}},
        // Keywords pick a level; a sign and a number limit it.
        {"[*] +* [t] info -3", "t", {kOpen, kOpen, 2}},
        {"[*] +* [t] i -3", "t", {kOpen, kOpen, 2}},
        {"[*] +* [t] information -3", "t", {kOpen, kOpen, 2}},
        {"[*] +* [t] errors -1", "t", {0, kOpen, kOpen}},
        {"[*] +* [t] warning -*", "t", {kOpen, -1, kOpen}},
        {"[t] +3", "t", {3, 3, 3}},
        {"[t] e +3", "t", {3, kClosed, kClosed}},
        // What resets the selection: a section, an unrecognised character, an upper-case word.
        {"[*] +* [t] e [u] -2", "u", {1, 1, 1}},
        {"[*] +* [t] e : -2", "t", {1, 1, 1}},
        {"[*] +* [t] E -2", "t", {1, 1, 1}},
        {"[*] +* [t] xe -2", "t", {1, kOpen, kOpen}},
        // ... and what does not: blanks, line breaks, "=", comments.
        {"[*] +* [t] e\n\n = -2", "t", {1, kOpen, kOpen}},
        {"[*] +* [t] e ; a comment\n -2", "t", {1, kOpen, kOpen}},
        {"[*] +* [t] w // a comment\n -2", "t", {kOpen, 1, kOpen}},
        {"[*] +*\r\n[t] w ; a comment\r\n -2\r\n", "t", {kOpen, 1, kOpen}},
        // A number without sign or "=" is no value.
        {"[*] +* [t] e 5", "t", kAllOpen},
        // Value forms.
        {"[*] +* [t] =0", "t", {0, 0, 0}},
        {"[*] +* [t] = - 4", "t", {3, 3, 3}},
        {"[*] +* [t] = -*", "t", {-1, -1, -1}},
        {"[t] =*", "t", kAllOpen},
        {"[*] +* [t] =x", "t", {0, 0, 0}},
        {"[*] +* [t] - 7", "t", {6, 6, 6}},
        {"[*] +* [t] -x", "t", {-1, -1, -1}},
        {"[t] +99999999999", "t", kAllOpen},
        // The smallest int, and a number beyond it, keep everything below INT_MAX: no change.
        {"[*] +* [t] -2147483648", "t", kAllOpen},
        {"[*] +* [t] =-99999999999", "t", kAllOpen},
        {"[*] +* [t] -2147483646", "t", {2147483645, 2147483645, 2147483645}},
        {"[t] +", "t", kAllClosed},
        // Section names.
        {"[\"tag x\"] +5", "tag x", {5, 5, 5}},
        {"['tag x' ] +5", "tag x", {5, 5, 5}},
        {"[ a ] +5", "a ", {5, 5, 5}},
        {"[\n a] +5", "a", {5, 5, 5}},
        {"[a\\]b] +5", "a]b", {5, 5, 5}},
        {"[x\\ty] +5", "x\ty", {5, 5, 5}},
        {"[x\\qy] +5", "xqy", {5, 5, 5}},
        // Values before any section go to the empty tag.
        {"+5", "", {5, 5, 5}},
        // Directives and comments.
        {"#include whatever [t] +5\n[u] +5", "t", kMissing},
        {"#include whatever [t] +5\n[u] +5", "u", {5, 5, 5}},
        {"#\n[t] +5\n[u] +5", "t", kMissing},
        {"#\n[t] +5\n[u] +5", "u", {5, 5, 5}},
        {"; [t] +5", "t", kMissing},
        {"// [t] +5", "t", kMissing},
    };
    for (const Case& c : cases) {
        GameStartTable fresh;
        fresh.parse(c.file);
        EXPECT_EQ(fresh.limits_of(c.record), c.expected) << "file: " << c.file << "  record: " << c.record;
    }
}

TEST_F(LogSettingsFile, SignBeforeEqualsStopsReadingAndKeepsWhatWasApplied) {
    try {
        parse("[!] +*\n[t] + = 5\n[u] +5");
        FAIL() << "did not throw";
    } catch (const tolva::Exception& e) {
        EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
    }
    EXPECT_EQ(limits_of("!"), (Limits{kOpen, kOpen, kOpen}));
    EXPECT_EQ(table_.find("u"), nullptr);
}

TEST(LogSettingsValue, TextToNumber) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"+*", INT_MAX}, {"-*", -INT_MAX}, {"*", 0},          {"-3", -3},
                          {"+12", 12},     {"7", 7},         {"+99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(tolva::log_settings_value(c.text), c.value) << c.text;
}

TEST(LogSettingsToken, KindsAndTexts) {
    std::istringstream in("[sec] error warn info * -3 =+7 ; note\n#pragma x\nZ");
    using K = tolva::LogSettingsTokenKind;
    const std::pair<K, std::string> expected[] = {
        {K::section, "sec"}, {K::error_keyword, "error"}, {K::warning_keyword, "warn"},
        {K::info_keyword, "info"}, {K::value, "+*"}, {K::value, "-3"}, {K::value, "+7"},
        {K::comment, " note"}, {K::directive, "pragma x"}, {K::other, "Z"}, {K::end, ""},
    };
    for (const auto& [kind, text] : expected) {
        const tolva::LogSettingsToken token = tolva::read_log_settings_token(in);
        EXPECT_EQ(token.kind, kind) << text;
        EXPECT_EQ(token.text, text);
    }
}

}  // namespace
