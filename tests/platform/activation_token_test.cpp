// The activation token in a later start's question: what is written, what is read back, and what a
// damaged or foreign question gives; and the time a launcher's start-up id names.
#include "platform/activation_token.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::ActivationToken;

// The id ends in a _TIME part, yet the case that sends it with time 0 expects time 0 back: writing
// and reading leave the id's own number alone, and startup_id_time is what looks inside it.
const std::string kLaunchersId = "xfce4-panel-1234-host-zarvok-0_TIME987654";
// Exactly at the limit, so one more character makes the first length that is refused. The
// parentheses pick the count-and-fill constructor; braces would be taken as a list of characters.
const std::string kLongestId(platform::kLongestStartupId, 'i');

TEST(ActivationToken, TheQuestionCarriesWhatCanBeCarriedAndReadsBackAsSent) {
    const struct {
        const char* name;
        ActivationToken token;
        std::string question;
        // Kept apart from the token sent, because a dropped id makes the two differ: {"a b", 7}
        // goes out as time=7 alone and comes back as {"", 7}.
        ActivationToken read_back;
    } cases[] = {
        {"none", {}, "running-copy:activate\n", {}},
        {"id", {kLaunchersId, 0}, "running-copy:activate id=" + kLaunchersId + "\n", {kLaunchersId, 0}},
        {"time", {"", 123456}, "running-copy:activate time=123456\n", {"", 123456}},
        {"id and time", {kLaunchersId, 987654}, "running-copy:activate id=" + kLaunchersId + " time=987654\n",
         {kLaunchersId, 987654}},
        {"largest time", {"", 4294967295u}, "running-copy:activate time=4294967295\n", {"", 4294967295u}},
        {"longest id", {kLongestId, 7}, "running-copy:activate id=" + kLongestId + " time=7\n", {kLongestId, 7}},
        // An id that cannot be carried is left out; the time still goes.
        {"too long an id", {kLongestId + "i", 7}, "running-copy:activate time=7\n", {"", 7}},
        {"id with a space", {"a b", 7}, "running-copy:activate time=7\n", {"", 7}},
        {"id with a line's end", {"a\nb", 0}, "running-copy:activate\n", {}},
        {"id with a quote", {"a\"b", 0}, "running-copy:activate\n", {}},
        {"id with a backslash", {"a\\b", 0}, "running-copy:activate\n", {}},
        {"id past ASCII", {"caf\xC3\xA9", 0}, "running-copy:activate\n", {}},
    };
    for (const auto& c : cases) {
        const std::string question = platform::activation_question(c.token);
        EXPECT_EQ(question, c.question) << c.name;
        // The reader gives nothing for a line over this length, so a writer that passed it would
        // lose the whole activation and not just the token.
        EXPECT_LE(question.size(), platform::kLongestActivationQuestion) << c.name;
        // The reader is fed what the writer really made. Wrapping the expected token in an
        // optional makes the "none" case demand an empty token, not the absence of one.
        EXPECT_EQ(platform::read_activation_question(question), std::optional<ActivationToken>(c.read_back)) << c.name;
    }
}

TEST(ActivationToken, AQuestionFromAnywhereGivesWhatItRightlyHoldsOrNothing) {
    // Nothing means the line is no activation question at all. It differs from an empty token,
    // which is a valid question that carries neither id nor time.
    const std::optional<ActivationToken> nothing;
    const struct {
        const char* name;
        std::string line;
        // A bad part is dropped by itself and the rest still counts: "id= time=3" gives {"", 3}.
        // Times are also judged by their digits: 00000000001 is only 1, but its eleven digits are
        // one more than 4294967295 has.
        std::optional<ActivationToken> token;
    } cases[] = {
        // A start of an older version asks without a token.
        {"old style", "running-copy:activate\n", ActivationToken{}},
        {"parts in either order", "running-copy:activate time=5 id=abc\n", ActivationToken{"abc", 5}},
        {"unknown part", "running-copy:activate colour=red time=5\n", ActivationToken{"", 5}},
        {"time past 32 bits", "running-copy:activate time=4294967296\n", ActivationToken{}},
        {"time of eleven digits", "running-copy:activate time=00000000001\n", ActivationToken{}},
        {"time not a number", "running-copy:activate time=12a\n", ActivationToken{}},
        {"negative time", "running-copy:activate time=-1\n", ActivationToken{}},
        {"empty id", "running-copy:activate id= time=3\n", ActivationToken{"", 3}},
        {"id with a control character", "running-copy:activate id=a\tb time=3\n", ActivationToken{"", 3}},
        {"id too long", "running-copy:activate id=" + kLongestId + "x time=3\n", ActivationToken{"", 3}},
        {"no line's end", "running-copy:activate", nothing},
        {"another question", "running-copy:activated\n", nothing},
        {"another word", "hello\n", nothing},
        {"empty", "", nothing},
        {"too long a line",
         "running-copy:activate time=1" + std::string(platform::kLongestActivationQuestion, ' ') + "\n", nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::read_activation_question(c.line), c.token) << c.name;
    }
}

TEST(ActivationToken, AStartupIdNamesTheTimeInItsLastTimePart) {
    const struct {
        const char* id;
        // 0 stands for no usable time. The digits must run to the end of the id, so _TIME12x gives
        // 0, and where there are two such parts the later one counts, so _TIME1_TIME42 gives 42.
        std::uint32_t time;
    } cases[] = {
        {"xfce4-panel-1234-host-zarvok-0_TIME987654", 987654},
        {"launcher_TIME1_TIME42", 42},
        {"_TIME4294967295", 4294967295u},
        {"_TIME4294967296", 0},
        {"launcher-1234", 0},
        {"launcher_TIME", 0},
        {"launcher_TIME12x", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::startup_id_time(c.id), c.time) << c.id;
}

}  // namespace
