// Message boxes as SDL sees them: buttons left to right with Enter and Escape on the right ones,
// and SDL's answers (a button id, or -1 for a closed box) as our answers.
#include "platform/sdl/message_box_buttons.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageBoxRequest;

// Writes each button as id:label plus its key marks, with one space between buttons, so a single
// string comparison checks order, ids, labels and both default keys at once.
std::string describe(const std::vector<SDL_MessageBoxButtonData>& buttons) {
    std::string text;
    for (const SDL_MessageBoxButtonData& button : buttons) {
        if (!text.empty()) text += " ";
        text += std::to_string(button.buttonid) + ":" + button.text;
        // The flags are separate bits and one button may carry both, so each is tested on its own.
        // Enter is written before Escape, and the expected strings rely on that order.
        if (button.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) text += "[enter]";
        if (button.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) text += "[escape]";
    }
    return text;
}

// Every box answers Escape: Cancel, else No, else the default button.
TEST(SdlMessageBoxButtons, ButtonsKeepTheirOrderWithEnterOnTheDefaultAndEscapeOnCancel) {
    struct Case {
        MessageButtons buttons;
        // A zero-based index into the buttons from left to right. Index 9 in a box of three falls
        // back to button 0.
        std::size_t default_button;
        const char* expected;
    } cases[] = {
        {MessageButtons::Ok, 0, "0:OK[enter][escape]"},
        {MessageButtons::OkCancel, 1, "0:OK 1:Cancel[enter][escape]"},
        {MessageButtons::YesNo, 0, "0:Yes[enter] 1:No[escape]"},
        {MessageButtons::YesNoCancel, 1, "0:Yes 1:No[enter] 2:Cancel[escape]"},
        {MessageButtons::AbortRetryIgnore, 9, "0:Abort[enter][escape] 1:Retry 2:Ignore"},  // out of range: the first
        {MessageButtons::AbortRetryIgnore, 1, "0:Abort 1:Retry[enter][escape] 2:Ignore"},
        {MessageButtons::RetryCancel, 0, "0:Retry[enter] 1:Cancel[escape]"},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request{"t", "x", c.buttons};
        request.default_button = c.default_button;
        EXPECT_EQ(describe(platform::sdl::sdl_box_buttons(request)), c.expected);
    }
}

// A reported id is the button's position from the left, so 2 in a Yes, No, Cancel box is Cancel.
// The id -1 takes the answer Escape would give: Cancel, else No, else the only button. An id past
// the end, such as 5 in a box of two, gives None and does not fall back to the first button as the
// default index does.
TEST(SdlMessageBoxButtons, ReportedIdsAnswerWithTheirButtonAndAClosedBoxAsEscape) {
    struct Case {
        MessageButtons buttons;
        int button_id;
        MessageAnswer answer;
    } cases[] = {
        {MessageButtons::YesNoCancel, 0, MessageAnswer::Yes},   {MessageButtons::YesNoCancel, 2, MessageAnswer::Cancel},
        {MessageButtons::YesNoCancel, -1, MessageAnswer::Cancel}, {MessageButtons::Ok, -1, MessageAnswer::Ok},
        {MessageButtons::YesNo, -1, MessageAnswer::No},       {MessageButtons::AbortRetryIgnore, 2, MessageAnswer::Ignore},
        {MessageButtons::OkCancel, 5, MessageAnswer::None},
    };
    for (const Case& c : cases) {
        const MessageBoxRequest request{"t", "x", c.buttons};
        EXPECT_EQ(platform::sdl::answer_for_button_id(request, c.button_id), c.answer) << c.button_id;
    }
}

// SDL has no question icon, so Question shares the information flag. None leaves just the button
// order bit.
TEST(SdlMessageBoxButtons, IconsBecomeSdlFlagsAndButtonsRunLeftToRight) {
    using platform::MessageIcon;
    EXPECT_EQ(platform::sdl::sdl_box_flags(MessageIcon::Error), Uint32{SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT});
    EXPECT_EQ(platform::sdl::sdl_box_flags(MessageIcon::Warning), Uint32{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT});
    EXPECT_EQ(platform::sdl::sdl_box_flags(MessageIcon::Question), Uint32{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT});
    EXPECT_EQ(platform::sdl::sdl_box_flags(MessageIcon::None), Uint32{SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT});
}

}  // namespace
