// Dialogs kept by id, their answers as button ids, message boxes answered from the headless
// script, the popup bracket, and web addresses opened once while the browser comes up.
#include <gtest/gtest.h>

#include <vector>

#include "app_fixture.hpp"
#include "engine/widgets/dialog.hpp"
#include "platform/open_url.hpp"

namespace app_test {
namespace {

using Lyra::Dialog;

class AppDialogs : public AppTest {
protected:
    AppDialogs() { app->Init(); }

    // Gives the dialog no size of its own, so the application chooses its place and size.
    Dialog* Show(int id, bool modal = false) {
        return app->ShowDialog(id, modal, L"Header", L"Lines", L"Footer", Dialog::kButtonsOkCancel);
    }
};

TEST_F(AppDialogs, ShowingADialogUnderAUsedIdReplacesTheOldOne) {
    Dialog* first = Show(5);
    Dialog* second = Show(5);
    EXPECT_NE(first, second);
    EXPECT_EQ(app->GetDialogCount(), 1);
    EXPECT_EQ(app->GetDialog(5), second);
    EXPECT_FALSE(app->mWidgetManager->HasWidget(first));
    EXPECT_TRUE(app->mWidgetManager->HasWidget(second));
    // The replaced dialog leaves the widget tree at once, but its deletion is queued until
    // ProcessDeferredDeletes. After that call the first pointer dangles and must not be used.
    ASSERT_EQ(app->mDeferredDeletes.size(), 1u);
    EXPECT_EQ(app->mDeferredDeletes.front().second, first);
    app->ProcessDeferredDeletes();
    EXPECT_TRUE(app->mDeferredDeletes.empty());
}

TEST_F(AppDialogs, AnUnsizedDialogTakesHalfThePlayfieldAFifthOfTheWayDown) {
    Dialog* dialog = Show(1);
    // With an 800 x 600 playfield, the width is 800 / 2 = 400, x is (800 - 400) / 2 = 200 to
    // centre it, and y is 600 / 5 = 120. The height is whatever the dialog asks for at that width.
    EXPECT_EQ(dialog->mWidth, 400);
    EXPECT_EQ(dialog->mX, 200);
    EXPECT_EQ(dialog->mY, 120);
    EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(400));
    // A dialog that comes sized keeps its place.
    Dialog* sized = app->MakeDialog(2, false, L"", L"", L"", 0);
    // Sized before being added, since adding is the step that would otherwise place it.
    sized->Resize(10, 20, 300, 100);
    app->AddDialog(sized);
    EXPECT_EQ(sized->GetRect(), Lyra::Rect(10, 20, 300, 100));
}

TEST_F(AppDialogs, AModalDialogHoldsTheModalStateUntilClosed) {
    Dialog* dialog = Show(3, true);
    EXPECT_EQ(app->mWidgetManager->mModalWidget, dialog);
    EXPECT_TRUE(app->CloseDialog(3));
    EXPECT_EQ(app->mWidgetManager->mModalWidget, nullptr);
    EXPECT_TRUE(app->mWidgetManager->mModalStack.empty());
}

TEST_F(AppDialogs, ClosingWithoutRemovalOnlyForgetsTheDialog) {
    Dialog* dialog = Show(4);
    // With both flags false the dialog is neither taken out of the widget tree nor queued for
    // deletion, so the caller is left owning it.
    EXPECT_TRUE(app->CloseDialogEx(4, false, false));
    EXPECT_EQ(app->GetDialogCount(), 0);
    EXPECT_EQ(app->GetDialog(4), nullptr);
    EXPECT_TRUE(app->mWidgetManager->HasWidget(dialog));
    EXPECT_TRUE(app->mDeferredDeletes.empty());
    // Removal has to come before the delete, or the widget manager would keep a pointer to freed
    // memory.
    app->mWidgetManager->RemoveWidget(dialog);
    delete dialog;
}

TEST_F(AppDialogs, ClosingAnUnknownIdChangesNothing) {
    Show(1);
    EXPECT_FALSE(app->CloseDialog(99));
    EXPECT_EQ(app->GetDialogCount(), 1);
    EXPECT_TRUE(app->mDeferredDeletes.empty());
}

TEST_F(AppDialogs, DialogAnswersReachTheApplicationAsButtonIds) {
    Dialog* dialog = Show(5);
    dialog->OnButtonDown(1000);
    dialog->OnButtonUp(1000);
    dialog->OnButtonUp(1001);
    dialog->OnButtonUp(1002);
    // The application sees the dialog's id plus an offset for the button: for dialog 5, button
    // 1000 becomes 2000 + 5 and button 1001 becomes 3000 + 5. Button 1002 is not reported and
    // leaves the result at 1001.
    EXPECT_EQ(app->buttonEvents, (std::vector<std::string>{"down 2005", "up 2005", "up 3005"}));
    EXPECT_EQ(dialog->mResult, 1001);
}

class AnsweringDialog : public Dialog {
public:
    AnsweringDialog() : Dialog(nullptr, nullptr, 8, true, L"Sure?", L"", L"", kButtonsYesNo) {}
    // The answer comes while the loop runs, as a click would.
    void Update() override {
        Dialog::Update();
        // Testing for equality gives the answer on a single update; a later update would not press
        // the button again.
        if (mUpdateCount == 3) OnButtonUp(Lyra::DialogListener::kYesButton);
    }
};

TEST_F(AppDialogs, WaitingForAResultRunsTheLoopAndClosesTheDialog) {
    auto* dialog = new AnsweringDialog;
    app->AddDialog(dialog);
    // Returns 1000, the Yes button, once the third update has answered. The dialog is closed by
    // then, so the pointer is not used again.
    EXPECT_EQ(dialog->WaitForResult(true), 1000);
    EXPECT_EQ(app->GetDialogCount(), 0);
    EXPECT_EQ(app->mWidgetManager->mModalWidget, nullptr);

    // Outside the widget tree one step runs and there is no result.
    Dialog loose(nullptr, nullptr, 9, false, L"", L"", L"", 0);
    EXPECT_EQ(loose.WaitForResult(false), Dialog::kNoResult);
}

TEST_F(AppDialogs, MessageBoxesAreAnsweredFromTheScript) {
    // Answers are handed out in order: No goes to the first box, Yes to the second.
    boxes.script_answers({platform::MessageAnswer::No, platform::MessageAnswer::Yes});
    EXPECT_EQ(app->MessageBoxWide(L"Keep it?\r\nReally?", L"Question", Lyra::MB_YESNO | Lyra::MB_ICONQUESTION),
              Lyra::IDNO);
    EXPECT_EQ(app->MessageBoxNarrow("Again?", "Question", Lyra::MB_YESNO), Lyra::IDYES);
    const auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Question");
    // The backend receives narrow text with the carriage return dropped, so "\r\n" arrives as a
    // single "\n".
    EXPECT_EQ(shown[0].text, "Keep it?\nReally?");
    EXPECT_EQ(shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(shown[0].icon, platform::MessageIcon::Question);
}

TEST_F(AppDialogs, ErrorBoxesCarryTheApplicationsTitleAndStopOnceShutdownBegan) {
    app->mTitle = L"Zarvok test";
    app->ShowErrorNarrow("Broken");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Zarvok test");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MessageIcon::Error);
    app->Shutdown();
    app->ShowErrorWide(L"After");
    // Still the one box from before Shutdown; the second error added none.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(AppDialogs, InScreensaverModeBoxesAreLoggedNotShown) {
    app->mIsScreenSaver = true;
    // The answer is IDOK even for a Yes/No box, so a caller that compares with IDYES takes it as
    // not confirmed.
    EXPECT_EQ(app->MessageBoxNarrow("text", "caption", Lyra::MB_YESNO), Lyra::IDOK);
    app->ShowErrorNarrow("error");
    EXPECT_TRUE(boxes.shown().empty());
}

// Notes what the application looks like while a box is up.
class ObservingBoxes : public platform::MessageBoxBackend {
public:
    explicit ObservingBoxes(Lyra::LyraAppBase& app) : mApp(app) {}
    std::vector<bool> inPopup;

private:
    platform::MessageAnswer show_box(const platform::MessageBoxRequest&) override {
        // The flag has to be sampled while the box is up, because it is cleared again by the time
        // the message box call returns.
        inPopup.push_back(mApp.mInPopup);
        return platform::MessageAnswer::Ok;
    }

    Lyra::LyraAppBase& mApp;
};

TEST_F(AppDialogs, APopupInFullScreenStopsInputAndLeavesNoLagOrHeldKeys) {
    ObservingBoxes observer(*app);
    app->SetMessageBoxBackend(&observer);
    // A windowed box comes first for contrast: it must leave mInPopup false, which is the first of
    // the two recorded values.
    app->MessageBoxNarrow("windowed", "", Lyra::MB_OK);
    app->SetScreenMode(false);
    // A held Shift, a held Ctrl and 150 of lag are planted here so that the checks after the box
    // can tell whether the popup cleared them.
    app->mWidgetManager->mKeyDown[platform::vk::kShift] = true;
    app->mCtrlDown = true;
    app->mLag = 150.0;
    app->MessageBoxNarrow("full screen", "", Lyra::MB_OK);
    EXPECT_EQ(observer.inPopup, (std::vector<bool>{false, true}));
    EXPECT_FALSE(app->mInPopup);
    EXPECT_FALSE(app->mWidgetManager->mKeyDown[platform::vk::kShift]);
    EXPECT_FALSE(app->mCtrlDown);
    EXPECT_EQ(app->mLag, 0.0);
    // The observer is a local that dies with this test, so the application is pointed back at the
    // fixture's boxes before its teardown.
    app->SetMessageBoxBackend(&boxes);
}

class UrlOpening : public AppTest {
protected:
    UrlOpening() {
        // The launcher is set for the whole process and captures this fixture, so the destructor
        // must take it out again or later tests would call into a dead object. The address is the
        // last argument of the command, and launches decides whether opening succeeds.
        platform::set_url_launcher_for_tests([this](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return launches;
        });
    }
    ~UrlOpening() override { platform::set_url_launcher_for_tests({}); }

    std::vector<std::string> launched;
    bool launches = true;
};

TEST_F(UrlOpening, TheSameAddressIsOpenedOnceWhileWaiting) {
    app->Init();
    EXPECT_TRUE(app->OpenUrl("https://example.org/a", false));
    // The repeated call reports success without a second launch, because the first address is
    // still being waited for. A different address is launched even during the wait.
    EXPECT_TRUE(app->OpenUrl("https://example.org/a", false));
    EXPECT_EQ(launched, std::vector<std::string>{"https://example.org/a"});
    EXPECT_TRUE(app->OpenUrl("https://example.org/b", false));
    EXPECT_EQ(launched.size(), 2u);
}

TEST_F(UrlOpening, AnAddressThatDoesNotOpenFailsAndStopsWaiting) {
    app->Init();
    launches = false;
    EXPECT_FALSE(app->OpenUrl("https://example.org/a", false));
    EXPECT_FALSE(app->mWaitingForUrl);
    EXPECT_FALSE(app->OpenUrl("file:///etc/passwd", false));
    // The file address never got as far as the launcher; the one launch is the failed https
    // address.
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(UrlOpening, LosingTheFocusToTheBrowserCountsAsSuccess) {
    StartWithWidget();
    EXPECT_TRUE(app->OpenUrl("https://example.org/", true));
    // An activation message with a wparam of 0 tells the window that its application has lost the
    // focus.
    headless().script({platform::Message{app->mMainWindow, platform::wm::kActivateApp, 0, 0, 0}});
    DrainInput();
    EXPECT_FALSE(app->mWaitingForUrl);
    // Asked to quit once the address opened.
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(UrlOpening, AnOpeningThatNeverTakesTheFocusFailsAfterTwelveSeconds) {
    StartWithWidget();
    app->mRunning = true;
    EXPECT_TRUE(app->OpenUrl("https://example.org/", true));
    // 11 seconds is inside the twelve-second limit and 11 + 2 = 13 is past it, so the test does
    // not depend on the exact moment of giving up.
    RunFor(11000);
    EXPECT_TRUE(app->mWaitingForUrl);
    RunFor(2000);
    EXPECT_FALSE(app->mWaitingForUrl);
    // Quitting was asked for with the address, but a failed opening must leave the application
    // running.
    EXPECT_FALSE(app->mShutdown);
}

}  // namespace
}  // namespace app_test
