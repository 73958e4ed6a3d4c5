// The playback dialogs "Marker List" and "Jump To Time" as the engine's own dialogs, answered by
// scripted live input while a demo plays: what they show, what an answer sets, that cancelling or
// closing changes nothing, that the demo stands still under them, and that a termination signal
// meanwhile ends the program.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "app_fixture.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "engine/widgets/list_widget.hpp"
#include "engine/widgets/scrollbar.hpp"
#include "platform/codepage.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/paths.hpp"
#include "platform/registry_store.hpp"
#include "platform/termination_signals.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace wm = platform::wm;
using platform::make_point_lparam;

// The application gets this key without the SOFTWARE prefix, while the tests open the store with
// the full path below, so both strings must keep naming the same key.
constexpr const char* kRegKey = "Tolvarin\\ZarvokDialogTest";
constexpr const char* kRegPath = "SOFTWARE\\Tolvarin\\ZarvokDialogTest";
constexpr int kDemoLength = 20000;  // 200 seconds of 10 ms updates

// Application with hooks for the tests: it notes the update count when a dialog comes and when it
// goes, and hands the dialog to a script. Equal counts mean that the demo did not advance in
// between; -1 means that the event has not happened yet.
class DialogDemoApp : public TestApp {
public:
    DialogDemoApp() {
        mRegKey = kRegKey;
        mProductVersion = "1.2.3";
    }
    void DialogAddedHook(Lyra::Dialog* dialog) override {
        updatesAtOpen = mUpdateCount;
        if (onDialog) onDialog(dialog);
    }
    void DialogRemovedHook(Lyra::Dialog*) override { updatesAtClose = mUpdateCount; }
    bool Redraw() override {
        const bool drawn = TestApp::Redraw();
        // Called after the base class has drawn, so a script can count redraws or wait for a
        // change in a widget before it sends more input.
        if (onRedraw) onRedraw();
        // A dialog the script failed to answer is closed, so that the test ends.
        if (updatesAtOpen >= 0 && updatesAtClose < 0 && ++redrawsUnanswered == 3000) {
            // The counter runs only between opening and closing, and equality with 3000 holds
            // once, so one failure is reported and one close message posted.
            ADD_FAILURE() << "the dialog was not answered";
            GetWindowSystem()->post_message(platform::Message{mMainWindow, platform::wm::kClose, 0, 0, 0});
        }
        return drawn;
    }
    std::function<void(Lyra::Dialog*)> onDialog;
    std::function<void()> onRedraw;
    int updatesAtOpen = -1;
    int updatesAtClose = -1;
    int redrawsUnanswered = 0;
};

template <typename T>
T* ChildOf(Lyra::Dialog* dialog) {
    for (Lyra::Widget* child : dialog->mChildren)
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

// The constructor writes the demo file but leaves building the application to Start, so that a
// test can replace the file or set the registry first.
class DemoDialogs : public AppTest {
protected:
    DemoDialogs() {
        const fs::path folder = test_support::current_home().tmp();
        fs::create_directories(folder);
        demoPath = (folder / "marks.dmo").string();
        // Start stops at update 600, so "gate" at 300 already lies behind, and the two later
        // markers are the ones a list can offer.
        WriteDemo({{"gate", 300}, {"bridge", 1200}, {"castle", 5000}});
        app.reset();
    }
    void WriteDemo(const std::vector<std::pair<std::string, int>>& markers) const {
        Lyra::DemoFileContents contents;
        contents.randomSeed = 5;
        contents.productVersion = "1.2.3";
        contents.markers = markers;
        contents.demoLength = kDemoLength;
        // One byte of padding: the recording ends before its first input.
        contents.records = {0};
        const auto bytes = Lyra::BuildDemoFile(contents);
        test_support::write_file(demoPath, std::string(bytes.begin(), bytes.end()));
    }
    // The widget leaves the manager while the application still exists. demoApp is null here when
    // a test has already torn it down.
    ~DemoDialogs() override {
        if (demoApp != nullptr && demoApp->mWidgetManager != nullptr)
            demoApp->mWidgetManager->RemoveWidget(&widget);
        demoApp.reset();
    }

    // Playing, past the first marker, with a widget of the program's own holding the focus.
    void Start() {
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        desktop = windows.get();
        demoApp = std::make_unique<DialogDemoApp>();
        demoApp->SetCommandLine("zarvok -play -demofile=" + demoPath);
        demoApp->SetWindowSystem(std::move(windows));
        // The display is built on the application's window system, so SetWindowSystem has to come
        // first.
        demoApp->SetDisplay(std::make_unique<platform::HeadlessDisplay>(demoApp->GetWindowSystem()));
        demoApp->Init();
        ASSERT_TRUE(demoApp->mPlayingDemo);
        headless().show_window(demoApp->mMainWindow, platform::ShowCommand::show_normal);
        widget.Resize(0, 0, 800, 600);
        demoApp->mWidgetManager->AddWidget(&widget);
        demoApp->mWidgetManager->SetFocus(&widget);
        for (int pass = 0; pass < 100000 && demoApp->mUpdateCount < 600; ++pass)
            demoApp->ProcessOneStep(nullptr);
        ASSERT_GE(demoApp->mUpdateCount, 600);
    }
    platform::Message At(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const {
        return platform::Message{demoApp->mMainWindow, msg, wparam, lparam, 0};
    }
    // A double click is a full click followed by the double-click message and a second release,
    // the order in which Windows delivers it.
    std::vector<platform::Message> Click(int x, int y, bool twice) const {
        std::vector<platform::Message> messages{
            At(wm::kMouseMove, 0, make_point_lparam(x, y)),
            At(wm::kLeftButtonDown, platform::kMkLeftButton, make_point_lparam(x, y)),
            At(wm::kLeftButtonUp, 0, make_point_lparam(x, y))};
        if (twice) {
            messages.push_back(
                At(wm::kLeftButtonDoubleClick, platform::kMkLeftButton, make_point_lparam(x, y)));
            messages.push_back(At(wm::kLeftButtonUp, 0, make_point_lparam(x, y)));
        }
        return messages;
    }
    std::vector<platform::Message> Typed(const std::string& text) const {
        std::vector<platform::Message> messages;
        for (const char c : text) messages.push_back(At(wm::kChar, static_cast<std::uintptr_t>(c)));
        return messages;
    }
    // Types a playback control and runs the loop until the dialog it opened was answered.
    void Control(char key) {
        // The loop ends when a dialog has opened, not when it has closed: the step that opens it
        // comes back after the dialog is over, and the tests look at the result right after this
        // call.
        headless().script({At(wm::kChar, static_cast<std::uintptr_t>(key))});
        for (int pass = 0; pass < 10 && demoApp->updatesAtOpen < 0; ++pass) demoApp->ProcessOneStep(nullptr);
        ASSERT_GE(demoApp->updatesAtOpen, 0) << "no dialog came up";
    }
    // c_str() cuts the stored bytes at the first zero, so a terminator kept with the value does
    // not disturb the comparison; a missing value gives "(none)", which no test expects.
    static std::string JumpTimeInRegistry() {
        const auto stored =
            platform::RegistryStore(platform::default_registry_path()).get(kRegPath, "DemoJumpTime");
        return stored ? std::string(stored->bytes.c_str()) : std::string("(none)");
    }

    std::unique_ptr<DialogDemoApp> demoApp;
    std::string demoPath;
};

TEST_F(DemoDialogs, ADoubleClickedMarkerIsTheJumpTargetAndTheDemoStandsStillMeanwhile) {
    Start();
    std::vector<std::string> lines;
    std::uint32_t openedAt = 0;
    int redraws = 0;
    demoApp->onDialog = [&](Lyra::Dialog* dialog) {
        openedAt = clock.now_ms();
        auto* list = ChildOf<Lyra::ListWidget>(dialog);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetLineCount(); ++i)
            lines.push_back(platform::wide_to_utf8(list->GetLineText(i)));
        // The lines' middles: rows of the list's height below its 4-pixel margin.
        const int x = dialog->mX + list->mX + list->mWidth / 2;
        const int firstY = dialog->mY + list->mY + 4 + list->GetRowHeight() / 2;
        const int y = firstY + list->GetRowHeight();
        // A single click on the first line chooses nothing; the double click on the second comes
        // a while later.
        headless().script(Click(x, firstY, false));
        // x and y are copied because this callback runs after the enclosing one has returned;
        // redraws belongs to the test body and may be held by reference. The comparison with 30
        // sends the double click once.
        demoApp->onRedraw = [this, x, y, &redraws] {
            if (++redraws == 30) headless().script(Click(x, y, true));
        };
    };
    Control('l');

    // The list shows the time left until the end: 20000 - 1200 = 18800 updates of 10 ms are 188
    // seconds, 00:03:08, and 20000 - 5000 leaves 150 seconds, 00:02:30.
    EXPECT_EQ(lines, (std::vector<std::string>{"bridge (00:03:08)", "castle (00:02:30)"}));
    EXPECT_EQ(demoApp->mDemoJumpTarget, 5000);
    EXPECT_GE(platform::ms_difference(clock.now_ms(), openedAt), 250);
    EXPECT_EQ(demoApp->updatesAtClose, demoApp->updatesAtOpen) << "updates ran under the dialog";
    EXPECT_EQ(demoApp->GetDialog(9110), nullptr);
    EXPECT_EQ(demoApp->mWidgetManager->mFocusWidget, &widget);
    EXPECT_TRUE(demoApp->mPlayingDemo);
    for (int pass = 0; pass < 10 && demoApp->mUpdateCount < 5000; ++pass) demoApp->ProcessOneStep(nullptr);
    EXPECT_GE(demoApp->mUpdateCount, 5000);
}

TEST_F(DemoDialogs, AMarkerListLongerThanItsPageScrollsWithItsBar) {
    std::vector<std::pair<std::string, int>> markers;
    // The markers run from 1000 to 3900, all after update 600 and before the end, so all 30 appear
    // in the list.
    for (int i = 0; i < 30; ++i) markers.emplace_back("m" + std::to_string(i), 1000 + 100 * i);
    WriteDemo(markers);
    Start();
    bool barShown = false;
    double barMaximum = 0;
    double listPosition = -1;
    demoApp->onDialog = [&](Lyra::Dialog* dialog) {
        auto* list = ChildOf<Lyra::ListWidget>(dialog);
        auto* bar = ChildOf<Lyra::ScrollbarWidget>(dialog);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(bar, nullptr);
        barShown = bar->mVisible;
        barMaximum = bar->mMaxValue;
        // Three steps of the down arrow at the bar's foot, then a double click on the top line.
        const int arrowX = dialog->mX + bar->mX + bar->mWidth / 2;
        // The arrow is taken as a square as wide as the bar, so its middle lies half a bar width
        // above the foot.
        const int arrowY = dialog->mY + bar->mY + bar->mHeight - bar->mWidth / 2;
        std::vector<platform::Message> script;
        for (int i = 0; i < 3; ++i) {
            const auto click = Click(arrowX, arrowY, false);
            script.insert(script.end(), click.begin(), click.end());
        }
        headless().script(script);
        demoApp->onRedraw = [&, list, dialog] {
            // Waits until the three clicks have moved the list, then acts once: listPosition
            // starts at -1 and blocks later redraws as soon as it is set.
            if (listPosition >= 0 || list->mPosition < 3) return;
            listPosition = list->mPosition;
            const int x = dialog->mX + list->mX + list->mWidth / 2;
            // Middle of the top visible row. With the list scrolled by three, that is marker index
            // 3, at 1000 + 3 * 100 = 1300.
            const int y = dialog->mY + list->mY + 4 + list->GetRowHeight() / 2;
            headless().script(Click(x, y, true));
        };
    };
    Control('l');
    EXPECT_TRUE(barShown);
    EXPECT_EQ(barMaximum, 30);
    EXPECT_EQ(listPosition, 3);
    EXPECT_EQ(demoApp->mDemoJumpTarget, 1300) << "the top line after three steps is the fourth marker";
}

TEST_F(DemoDialogs, AShortMarkerListHidesItsBar) {
    Start();
    // Starts as true, so the test fails if the callback does not get as far as the bar.
    bool barShown = true;
    demoApp->onDialog = [&](Lyra::Dialog* dialog) {
        auto* bar = ChildOf<Lyra::ScrollbarWidget>(dialog);
        ASSERT_NE(bar, nullptr);
        barShown = bar->mVisible;
        headless().script({At(wm::kClose)});
    };
    Control('L');
    EXPECT_FALSE(barShown);
}

TEST_F(DemoDialogs, ClosingTheMarkerListChoosesNothing) {
    Start();
    demoApp->onDialog = [this](Lyra::Dialog*) { headless().script({At(wm::kClose)}); };
    Control('L');
    EXPECT_EQ(demoApp->mDemoJumpTarget, 0);
    EXPECT_FALSE(demoApp->mShutdown) << "the close was the dialog's";
    EXPECT_EQ(demoApp->GetDialog(9110), nullptr);
    EXPECT_TRUE(demoApp->mPlayingDemo);
}

TEST_F(DemoDialogs, ATerminationSignalWhileStandingStillEndsTheDialogAndThenTheProgram) {
    struct sigaction saved {};
    // With a null new action this call just reads the present handler. Handlers are process-wide,
    // so it is put back before the last checks; otherwise later tests in the same process would
    // inherit the one installed here.
    sigaction(SIGTERM, nullptr, &saved);
    ASSERT_TRUE(platform::install_termination_signals());
    Start();
    // The signal is sent from inside the opening hook, when the dialog is up and updates stand
    // still, so it has to be noticed while the dialog waits for its answer.
    demoApp->onDialog = [](Lyra::Dialog*) { SendTerminationSignal(SIGTERM); };
    Control('L');
    EXPECT_EQ(demoApp->GetDialog(9110), nullptr);
    EXPECT_EQ(demoApp->mDemoJumpTarget, 0);
    for (int pass = 0; pass < 100 && !demoApp->mShutdown; ++pass) demoApp->ProcessOneStep(nullptr);
    sigaction(SIGTERM, &saved, nullptr);
    EXPECT_TRUE(demoApp->mShutdown);
    EXPECT_TRUE(demoApp->mClosedByUser);
}

// Ok and Return have to act alike: 1:05 is 65 seconds, plus one makes 66, so the target is 20000 -
// 6600 = 13400. Cancel and close leave the target at 0 and the stored time as it was.
TEST_F(DemoDialogs, JumpToTimeAnswersWithOkOrReturnAndCancelOrCloseChangeNothing) {
    enum Answer { ok_button, return_key, cancel_button, close_window };
    const struct {
        const char* name;
        Answer answer;
        bool jumps;
    } cases[] = {
        {"Ok", ok_button, true},
        {"Return", return_key, true},
        {"Cancel", cancel_button, false},
        {"close", close_window, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, because an accepted answer overwrites it with "1:05", and
        // before the dialog opens, because the dialog shows it as its first text.
        platform::RegistryStore(platform::default_registry_path())
            .set(kRegPath, "DemoJumpTime", platform::RegistryType::string, "2:00");
        Start();
        std::wstring shownText;
        bool allSelected = false;
        demoApp->onDialog = [&](Lyra::Dialog* dialog) {
            auto* field = ChildOf<Lyra::EditWidget>(dialog);
            ASSERT_NE(field, nullptr);
            shownText = field->mText;
            // The selection runs from 0 to the end of the text, 0 to 4 for "2:00". Without it the
            // typed characters would join the old text instead of replacing it.
            allSelected =
                field->mHighlightPos == 0 && field->mCursor == static_cast<int>(field->mText.size());
            // Typed over the selection; "0" and "5" would be jumps if they reached the demo.
            std::vector<platform::Message> script = Typed("1:05");
            // The button's position is used as window coordinates as it stands, unlike those of
            // the list and the bar, to which the tests add the dialog's position. For Return and
            // close the click is built but not sent.
            Lyra::Widget* button = c.answer == cancel_button ? dialog->mNoButton : dialog->mYesButton;
            const auto click =
                Click(button->mX + button->mWidth / 2, button->mY + button->mHeight / 2, false);
            if (c.answer == ok_button || c.answer == cancel_button)
                script.insert(script.end(), click.begin(), click.end());
            if (c.answer == return_key) script.push_back(At(wm::kKeyDown, platform::vk::kReturn));
            if (c.answer == close_window) script.push_back(At(wm::kClose));
            headless().script(script);
        };
        Control('j');

        EXPECT_EQ(shownText, L"2:00");
        EXPECT_TRUE(allSelected);
        EXPECT_EQ(demoApp->updatesAtClose, demoApp->updatesAtOpen);
        EXPECT_FALSE(demoApp->mShutdown);
        EXPECT_EQ(demoApp->mWidgetManager->mFocusWidget, &widget);
        // 65 seconds and the one they end in, before the end of the demo.
        EXPECT_EQ(demoApp->mDemoJumpTarget, c.jumps ? kDemoLength - 66 * 100 : 0);
        EXPECT_EQ(JumpTimeInRegistry(), c.jumps ? "1:05" : "2:00");
        // The next case's Start adds the same widget to a new application, so it must leave this
        // manager before the application is destroyed.
        demoApp->mWidgetManager->RemoveWidget(&widget);
        demoApp.reset();
    }
}

}  // namespace
}  // namespace app_test
