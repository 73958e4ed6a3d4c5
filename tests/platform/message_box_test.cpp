// The headless message boxes: scripted answers, default buttons, and the log of every box.
#include "platform/message_box.hpp"

#include <gtest/gtest.h>

#include <vector>


namespace {

using platform::MessageAnswer;
using platform::MessageButtons;

// Shows boxes without a screen: an answer comes from the script while it lasts and then from the
// request's default button, and each box is written to a sink that the fixture collects in a
// string. The last two tests leave the fixture aside and check the default-button rule and the
// switch of back ends.
class HeadlessBoxes : public ::testing::Test {
protected:
    void SetUp() override { boxes.set_sink([this](const std::string& line) { log += line; }); }
    platform::HeadlessMessageBoxes boxes;
    std::string log;
};

TEST_F(HeadlessBoxes, AnswersFromTheScriptInOrderThenWithTheDefaultButton) {
    boxes.script_answers({MessageAnswer::Retry, MessageAnswer::Ignore});
    platform::MessageBoxRequest request{"Assertion failed!", "text", MessageButtons::AbortRetryIgnore};
    // Buttons count from 0 in the order of the set's name, so 1 is Retry.
    request.default_button = 1;
    EXPECT_EQ(boxes.show(request), MessageAnswer::Retry);
    EXPECT_EQ(boxes.show(request), MessageAnswer::Ignore);
    EXPECT_EQ(boxes.show(request), MessageAnswer::Retry) << "script used up: the default button";
    EXPECT_EQ(boxes.shown().size(), 3u);
}

TEST_F(HeadlessBoxes, LogsTitleButtonsTextAndAnswer) {
    boxes.show({"Error", "Some files are corrupt.", MessageButtons::Ok});
    // One box gives two log lines, the second with the answer.
    EXPECT_EQ(log, "message box \"Error\" [OK]: Some files are corrupt.\n  -> OK\n");
}

// The default button is an index into the set. An index past the end falls back to the first
// button: 7 with YesNoCancel gives Yes.
TEST(MessageBox, DefaultAnswersFollowTheButtonSets) {
    struct Case {
        MessageButtons buttons;
        std::size_t default_button;
        MessageAnswer answer;
    } cases[] = {
        {MessageButtons::Ok, 0, MessageAnswer::Ok},          {MessageButtons::OkCancel, 1, MessageAnswer::Cancel},
        {MessageButtons::RetryCancel, 0, MessageAnswer::Retry}, {MessageButtons::AbortRetryIgnore, 2, MessageAnswer::Ignore},
        {MessageButtons::YesNo, 1, MessageAnswer::No},       {MessageButtons::YesNoCancel, 7, MessageAnswer::Yes},
    };
    for (const Case& c : cases) {
        platform::MessageBoxRequest request{"t", "x", c.buttons};
        request.default_button = c.default_button;
        EXPECT_EQ(platform::default_answer(request), c.answer) << static_cast<int>(c.buttons);
    }
}

TEST(MessageBox, BoxesGoToTheInstalledBackEnd) {
    // Answers No to every request, so the result proves which back end was asked.
    struct Always : platform::MessageBoxBackend {
        int calls = 0;
        MessageAnswer show_box(const platform::MessageBoxRequest&) override {
            ++calls;
            return MessageAnswer::No;
        }
    } always;
    platform::set_message_box_backend(&always);
    const MessageAnswer answer = platform::show_message_box({"t", "x", MessageButtons::YesNo});
    // The back end is a local object held by pointer, so it must be taken out before it goes out
    // of scope. Passing null brings the headless boxes back.
    platform::set_message_box_backend(nullptr);
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_EQ(always.calls, 1);
    EXPECT_EQ(&platform::message_box_backend(), &platform::headless_message_boxes());
}

}  // namespace
