// The error and assertion boxes over the headless message boxes: text, buttons, results, the
// recent-lines ring, and the nesting guard.
#include "base/errors/error_box.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/logging/log.hpp"
#include "platform/message_box.hpp"
#include "test_support/temp_home.hpp"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;

// Puts a headless backend in place of real message boxes, then checks what the error and assertion
// boxes show and return. Each library call sends a request to the backend, which records it and
// gives a scripted answer; the tests read the record back and compare the call's result. A second
// group feeds log files to the reader that supplies the excerpt of recent lines.
class Boxes : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.set_sink([](const std::string&) {});
        platform::set_message_box_backend(&boxes);
    }
    // The platform was given the address of a member, so it has to be reset before the fixture is
    // destroyed. TearDown runs ahead of that.
    void TearDown() override { platform::set_message_box_backend(nullptr); }

    // At least one box must have been shown, since back() needs a non-empty list. The request is
    // returned by value, so it does not depend on the list it came from.
    platform::MessageBoxRequest last() const { return boxes.shown().back(); }

    platform::HeadlessMessageBoxes boxes;
};

TEST_F(Boxes, ButtonSetsAndResults) {
    // The set adds up button bits, and the result is the bit of the button pressed: 1 for cancel
    // or abort, 2 for retry, 4 for ignore. Only 3 and 7 offer a choice here; the other sets show a
    // lone OK button and give 0.
    struct Case {
        int set;
        MessageButtons shown;
        MessageAnswer pressed;
        int result;
    } cases[] = {
        {1, MessageButtons::Ok, MessageAnswer::Ok, 0},  // cancel alone is never offered
        {0, MessageButtons::Ok, MessageAnswer::None, 0},
        {3, MessageButtons::RetryCancel, MessageAnswer::Retry, 2},
        {3, MessageButtons::RetryCancel, MessageAnswer::Cancel, 1},
        {7, MessageButtons::AbortRetryIgnore, MessageAnswer::Abort, 1},
        {7, MessageButtons::AbortRetryIgnore, MessageAnswer::Ignore, 4},
        {5, MessageButtons::Ok, MessageAnswer::Ok, 0},
        {6, MessageButtons::Ok, MessageAnswer::Ok, 0},
    };
    for (const Case& c : cases) {
        boxes.script_answers({c.pressed});
        EXPECT_EQ(tolva::report_error("m", "Error", c.set, nullptr, nullptr), c.result) << c.set;
        EXPECT_EQ(last().buttons, c.shown) << c.set;
        EXPECT_EQ(last().icon, platform::MessageIcon::Error);
        EXPECT_TRUE(last().topmost);
    }
    // The answers are emptied so that none is left from the table. The check then asks for the
    // recorded request's default button, not for what the call returned.
    boxes.script_answers({});
    tolva::report_error("m", "Error", 7, nullptr, nullptr);
    EXPECT_EQ(platform::default_answer(last()), MessageAnswer::Retry) << "retry is the default of set 7";
}

TEST_F(Boxes, TextIsMessageRecentLogEntriesAndExtra) {
    // An entry has to be written first, so that the channel holds a stream whose buffer can name
    // the log's path.
    tolva::log_info.write("error box test entry") << tolva::log_endl;
    tolva::LogStream* log = tolva::log_info.stream();
    ASSERT_NE(log, nullptr) << "the info channel holds its stream after an entry";
    const std::string path = log->log_buffer()->path();

    tolva::report_error("Something broke", "Error", 0, nullptr, "extra text");
    const std::string text = last().text;
    const std::string header = "Something broke\n\nRecent log entries (\"" + path + "\"):\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    // Two line feeds and the ten characters of the extra text make 12.
    EXPECT_EQ(text.substr(text.size() - 12), "\n\nextra text") << "each line, one more line feed, the extra";
    // An empty path leaves no file to quote, so the entry is looked for only when there is one.
    if (!path.empty()) {
        EXPECT_NE(text.find("error box test entry"), std::string::npos) << text;
    }
}

TEST_F(Boxes, ExceptionsShowTheirTextUnderTheCaptionGivenWithoutTheirTypeName) {
    tolva::report_exception(std::runtime_error("disk full"), "Zarvok", 0);
    EXPECT_EQ(last().title, "Zarvok");
    // Nine characters of message and two line feeds make 11.
    EXPECT_EQ(last().text.substr(0, 11), "disk full\n\n");
    EXPECT_EQ(last().text.find(tolva::readable_type_name(typeid(std::runtime_error))), std::string::npos) << last().text;
}

TEST_F(Boxes, AssertionBoxShowsTheLocationAndMapsTheChoice) {
    // A box that ends without an answer counts as Abort, so None gives 2 as well. Retry gives 0
    // and Ignore 1, the values that apply_assertion_choice takes.
    struct Case {
        MessageAnswer pressed;
        int answer;
    } cases[] = {{MessageAnswer::Ignore, 1}, {MessageAnswer::Retry, 0}, {MessageAnswer::Abort, 2}, {MessageAnswer::None, 2}};
    const tolva::RaisePoint point("game.cpp", 42, "void f()");
    for (const Case& c : cases) {
        boxes.script_answers({c.pressed});
        EXPECT_EQ(tolva::show_assertion_message(point, "x > 0"), c.answer);
    }
    EXPECT_EQ(last().title, "Assertion failed!");
    EXPECT_EQ(last().buttons, MessageButtons::AbortRetryIgnore);
    const std::string text = last().text;
    const std::string extra =
        "File:     game.cpp\nLine:     42\nFunction: void f()\n"
        "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
        "Press 'Ignore' to continue program execution\n";
    // Only the start and the end of the text are pinned, so what stands between them may vary.
    EXPECT_EQ(text.substr(0, 7), "x > 0\n\n");
    EXPECT_EQ(text.substr(text.size() - extra.size()), extra);
}

TEST_F(Boxes, AssertionWithoutLocationListsNoFileOrLine) {
    boxes.script_answers({MessageAnswer::Ignore});
    tolva::show_assertion_message(tolva::RaisePoint("", 0, nullptr), "m");
    EXPECT_EQ(last().text.find("File:"), std::string::npos);
    EXPECT_EQ(last().text.find("Line:"), std::string::npos);
    EXPECT_EQ(last().text.find("Function:"), std::string::npos);
}

// A box that, while open, raises a second assertion on the same thread.
struct NestingBackend : platform::MessageBoxBackend {
    int boxes_shown = 0;
    // No answer is -1, so this value would show that the inner call never ran.
    int nested_answer = -1;
    MessageAnswer show_box(const platform::MessageBoxRequest&) override {
        ++boxes_shown;
        // Only the first box raises the inner assertion. Without this condition a failing nesting
        // guard would recurse without end instead of giving a wrong count.
        if (boxes_shown == 1) nested_answer = tolva::show_assertion_message(tolva::RaisePoint("b.cpp", 7, "g"), "inner");
        return MessageAnswer::Abort;
    }
};

TEST(AssertionBox, ANestedAssertionShowsNoSecondBoxAndContinues) {
    NestingBackend nesting;
    platform::set_message_box_backend(&nesting);
    const int outer = tolva::show_assertion_message(tolva::RaisePoint("a.cpp", 3, "f"), "outer");
    platform::set_message_box_backend(nullptr);
    // The inner call is told to continue without a box being shown, while the outer one still
    // receives the pressed Abort, which is 2.
    EXPECT_EQ(nesting.boxes_shown, 1);
    EXPECT_EQ(nesting.nested_answer, 1);
    EXPECT_EQ(outer, 2);
}

class RecentLines : public ::testing::Test {
protected:
    std::string path = (test_support::current_home().root() / "game.log").string();
};

TEST_F(RecentLines, ShowTheLastNineLinesOldestFirst) {
    struct Case {
        std::string file;
        std::string shown;
    } cases[] = {
        {"one\ntwo\nthree\n", "one\ntwo\nthree\n"},
        {"one\ntwo\nthree", "one\ntwo\nthree\n"},
        {"a\n\nb\n", "a\nb\n"},  // empty lines are empty slots
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", "4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
        {"    [io] indented\n[] error: x\n", "    [io] indented\n[] error: x\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        test_support::write_file(path, c.file);
        EXPECT_EQ(tolva::recent_log_lines(path), c.shown) << c.file;
    }
}

TEST_F(RecentLines, ALineLongerThan258CharactersEndsTheReading) {
    const std::string long_line(300, 'x');
    test_support::write_file(path, "first\nsecond\n" + long_line + "\nlater\n");
    // The line of 300 characters gives its first 258, and neither its remainder nor the line after
    // it is read.
    EXPECT_EQ(tolva::recent_log_lines(path), "first\nsecond\n" + std::string(258, 'x') + "\n");
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += std::to_string(i) + "\n";
    test_support::write_file(path, twelve + long_line + "\n");
    EXPECT_EQ(tolva::recent_log_lines(path), "4\n5\n6\n7\n8\n9\n10\n11\n12\n" + std::string(258, 'x') + "\n")
        << "ten lines when the reading stopped at a long line";
}

// Before this run opened the log (nothing logged yet, or held while the copy does not know whether
// it runs), the file of its name is an earlier run's: the box quotes none of it.
TEST_F(RecentLines, TheBoxQuotesTheLogOnlyOnceThisRunOpenedIt) {
    const struct {
        const char* name;
        bool holds;
        bool writes;
        const char* quoted;
    } cases[] = {
        {"nothing logged yet", false, false, ""},
        {"held", true, true, ""},
        {"written", false, true, "[now] this run\n"},
    };
    for (const auto& c : cases) {
        test_support::write_file(path, "[then] an earlier run\n");
        tolva::LogStream stream(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc);
        tolva::LogChannel info(&stream, tolva::kLogInfoBit, 0);
        // A held buffer takes the entry without opening its file, so the earlier run's line is
        // still on disk and must not be quoted.
        if (c.holds) stream.log_buffer()->hold();
        // Giving the stamp as text makes the written line predictable: [now] this run.
        if (c.writes) info.entry_for("now", 0) << "this run" << tolva::log_endl;
        // The heading with the path is expected even when no line is quoted.
        EXPECT_EQ(tolva::log_excerpt(&stream),
                  "Recent log entries (\"" + stream.log_buffer()->path() + "\"):\n" + c.quoted + "\n")
            << c.name;
    }
    // With no stream the excerpt is empty, without even the heading.
    EXPECT_EQ(tolva::log_excerpt(nullptr), "");
}

TEST_F(RecentLines, AMissingFileGivesNoLines) {
    // A file that cannot be found, or an empty path, counts as having no lines and is not an
    // error.
    EXPECT_EQ(tolva::recent_log_lines(path + ".missing"), "");
    EXPECT_EQ(tolva::recent_log_lines(""), "");
}

}  // namespace
