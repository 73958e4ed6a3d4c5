// The dialog: its buttons as top-level widgets that come and go with it, answers by clicks,
// labels and colours per button mode, its preferred height, dragging within the screen's edge,
// its drawn box, and a modal yes/no question answered through the application's loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/app_fixture.hpp"
#include "engine/widgets/dialog.hpp"
#include "platform/messages.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::Color;
using Lyra::Dialog;
using Lyra::Rect;

class Answers : public Lyra::DialogListener {
public:
    void OnDialogButtonDown(int dialog, int button) override {
        log.push_back("down " + std::to_string(dialog) + " " + std::to_string(button));
    }
    void OnDialogButtonUp(int dialog, int button) override {
        log.push_back("up " + std::to_string(dialog) + " " + std::to_string(button) + " result " +
                      std::to_string(result != nullptr ? *result : 0));
    }
    std::vector<std::string> log;
    const int* result = nullptr;
};

class DialogTest : public ManagerTest {
protected:
    DialogTest() {
        dialog.mDialogListener = &answers;
        answers.result = &dialog.mResult;
        dialog.SetHeaderFont(&font);
        dialog.SetLinesFont(&font);
        dialog.SetButtonFont(&font);
        dialog.Resize(200, 100, 400, 200);
        manager.AddWidget(&dialog);
    }
    ~DialogTest() override { manager.RemoveAllWidgets(false, false); }

    BoxFont font;
    Answers answers;
    Dialog dialog{nullptr, nullptr, 7, false, L"Header", L"Some lines", L"Footer", Dialog::kButtonsYesNo};
};

TEST_F(DialogTest, ItsButtonsAreTopLevelWidgetsJustAboveItAndLeaveWithIt) {
    using List = Lyra::WidgetContainer::WidgetList;
    EXPECT_EQ(manager.mChildren, (List{&dialog, dialog.mYesButton, dialog.mNoButton}));
    // Inner width 352: two buttons of 172 with 8 between, on the bottom content edge.
    EXPECT_EQ(dialog.mYesButton->GetRect(), Rect(224, 252, 172, 24));
    EXPECT_EQ(dialog.mNoButton->GetRect(), Rect(404, 252, 172, 24));
    EXPECT_EQ(dialog.mYesButton->mLabel, L"YES");
    EXPECT_EQ(dialog.mNoButton->mLabel, L"NO");
    Lyra::Widget other;
    manager.AddWidget(&other);
    manager.BringToFront(&dialog);
    // Each button is placed just above the dialog in turn.
    EXPECT_EQ(manager.mChildren, (List{&other, &dialog, dialog.mNoButton, dialog.mYesButton}));
    manager.RemoveWidget(&dialog);
    EXPECT_EQ(manager.mChildren, (List{&other}));
    EXPECT_EQ(dialog.mYesButton->mManager, nullptr);
    manager.RemoveWidget(&other);
}

// A modal box answers Return and Escape whichever of its widgets has the focus (the crash
// report's list, a typed line): Return is the first button, Escape the second or the only one.
TEST_F(ManagerTest, AModalDialogAnswersReturnAndEscapeWhereverTheFocusIs) {
    const struct {
        int mode;
        int key;
        int result;
    } cases[] = {
        {Dialog::kButtonsYesNo, 13, 1000},    {Dialog::kButtonsYesNo, 27, 1001},
        {Dialog::kButtonsOkCancel, 13, 1000}, {Dialog::kButtonsOkCancel, 27, 1001},
        {Dialog::kButtonFooter, 13, 1000},    {Dialog::kButtonFooter, 27, 1000},
        {0, 13, Dialog::kNoResult},  // no buttons: nothing to answer with
        {Dialog::kButtonsYesNo, 32, Dialog::kNoResult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.key));
        BoxFont font;
        Answers answers;
        Dialog box(nullptr, nullptr, 3, true, L"Header", L"Lines", L"Footer", c.mode);
        box.mDialogListener = &answers;
        box.SetHeaderFont(&font);
        box.SetLinesFont(&font);
        box.SetButtonFont(&font);
        box.Resize(200, 100, 400, 200);
        Lyra::Widget inside;
        inside.Resize(10, 40, 100, 20);
        box.AddWidget(&inside);
        manager.AddWidget(&box);
        manager.PushModal(&box);
        manager.SetFocus(&inside);
        manager.KeyDown(c.key);
        EXPECT_EQ(box.mResult, c.result);
        manager.PopModal(&box);
        box.RemoveWidget(&inside);
        manager.RemoveAllWidgets(false, false);
    }
}

TEST_F(DialogTest, AClickOnAButtonSetsTheResultBeforeTheListenerHears) {
    manager.MouseMove(250, 300);
    manager.MouseDown(250, 300, 1);  // on the dialog, not a button
    manager.MouseUp(250, 300, 1);
    EXPECT_EQ(dialog.mResult, Dialog::kNoResult);
    manager.MouseMove(450, 260);
    manager.MouseDown(450, 260, 1);
    manager.MouseUp(450, 260, 1);
    EXPECT_EQ(dialog.mResult, 1001);
    EXPECT_EQ(answers.log, (std::vector<std::string>{"down 7 1001", "up 7 1001 result 1001"}));
}

TEST_F(DialogTest, DraggingMovesTheDialogAndItsButtonsAndStopsEightPixelsPastTheEdge) {
    manager.MouseMove(210, 110);
    manager.MouseDown(210, 110, 1);
    manager.MouseMove(260, 150);
    EXPECT_EQ(dialog.GetRect(), Rect(250, 140, 400, 200));
    EXPECT_EQ(dialog.mYesButton->mX, 274);
    manager.MouseMove(-300, -300);
    EXPECT_EQ(dialog.GetRect(), Rect(-8, -8, 400, 200));
    manager.MouseMove(2000, 2000);
    EXPECT_EQ(dialog.GetRect(), Rect(408, 408, 400, 200));
    manager.MouseUp(2000, 2000, 1);
    EXPECT_FALSE(dialog.mDragging);
    // A double press starts no drag.
    manager.MouseMove(500, 500);
    manager.MouseDown(500, 500, 2);
    EXPECT_FALSE(dialog.mDragging);
    manager.MouseUp(500, 500, 1);
}

TEST_F(DialogTest, PreferredHeightCountsTheTextsAndTheButtonRow) {
    // Insets 48; header 16; 10 + one wrapped line of 16; 8 + footer line 16; 8 + 24 + 8.
    EXPECT_EQ(dialog.GetPreferredHeight(400), 48 + 16 + 10 + 16 + 8 + 16 + 8 + 24 + 8);
    const struct {
        const wchar_t* header;
        const wchar_t* footer;
        int mode, height;
    } cases[] = {
        {L"Header", L"", Dialog::kButtonsOkCancel, 48 + 16 + 8 + 24 + 8},
        {L"", L"Footer", Dialog::kButtonFooter, 48 + 24 + 8},  // the footer is the button
        {L"Header", L"Footer", 0, 48 + 16 + 8 + 16},           // no buttons, no button row
    };
    for (const auto& c : cases) {
        Dialog other(nullptr, nullptr, 1, false, c.header, L"", c.footer, c.mode);
        other.SetHeaderFont(&font);
        other.SetLinesFont(&font);
        EXPECT_EQ(other.GetPreferredHeight(400), c.height) << c.mode;
    }
}

TEST(DialogLabels, EachModeLabelsItsButtonsAndPlainButtonsHaveBlackLabels) {
    Dialog footer(nullptr, nullptr, 1, false, L"", L"", L"Continue", Dialog::kButtonFooter);
    EXPECT_EQ(footer.mYesButton->mLabel, L"Continue");
    EXPECT_EQ(footer.mNoButton, nullptr);
    Dialog okCancel(nullptr, nullptr, 1, false, L"", L"", L"", Dialog::kButtonsOkCancel);
    EXPECT_EQ(okCancel.mYesButton->mLabel, L"OK");
    EXPECT_EQ(okCancel.mNoButton->mLabel, L"CANCEL");
    EXPECT_EQ(okCancel.mNoButton->GetColor(0), Color(0, 0, 0));
    Dialog none(nullptr, nullptr, 1, false, L"", L"", L"", 0);
    EXPECT_FALSE(none.HasButtons());
    // A button picture makes the labels white, and a later plain dialog is black again.
    Lyra::MemoryImage picture;
    picture.Create(30, 20);
    Dialog pictured(nullptr, &picture, 1, false, L"", L"", L"", Dialog::kButtonsYesNo);
    EXPECT_EQ(pictured.mYesButton->GetColor(0), Color(255, 255, 255));
    EXPECT_EQ(pictured.mButtonHeight, 20);
    Dialog later(nullptr, nullptr, 1, false, L"", L"", L"", Dialog::kButtonsYesNo);
    EXPECT_EQ(later.mYesButton->GetColor(1), Color(0, 0, 0));
    // Colours 3 and 4 pass on to both buttons.
    later.SetColor(Dialog::COLOR_BUTTON_TEXT_HILITE, Color(1, 2, 3));
    EXPECT_EQ(later.mNoButton->GetColor(1), Color(1, 2, 3));
}

TEST_F(DialogTest, ThePlainBoxHasAnOutlineAShadowAndCentredTexts) {
    std::vector<std::string> drawn;
    BoxFont noting(&drawn);
    dialog.SetHeaderFont(&noting);
    dialog.SetLinesFont(&noting);
    Canvas canvas(400, 200);
    Lyra::Graphics graphics(&canvas.mImage);
    graphics.SetColor(Color(0, 0, 255));
    graphics.FillRect(0, 0, 400, 200);
    dialog.Draw(&graphics);
    EXPECT_EQ(canvas.Pixel(12, 12), 0xFFFFFFu);   // outline
    EXPECT_EQ(canvas.Pixel(14, 100), 0x505050u);  // background
    EXPECT_EQ(canvas.Pixel(5, 5), 0x0000FFu);     // outside the box
    // The shadow strip darkens what lies under it by half.
    EXPECT_NEAR(static_cast<double>(canvas.Pixel(394, 100)), 0x80, 1.0);
    // The header centred on the widget, baseline at 24 + 12; lines at 50; footer at 90.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "Header@176,36");
    EXPECT_EQ(drawn.back(), "Footer@176,90");
}

TEST(DialogButtonLook, AComponentPictureIsStretchedOverTheButtonAndMovesWhenPressed) {
    Lyra::MemoryImage picture;
    picture.Create(3, 3);
    for (int i = 0; i < 9; ++i) picture.GetBits()[i] = 0xFF00C000u;
    picture.OnPixelsChanged();
    std::vector<std::string> drawn;
    BoxFont font(&drawn);
    Lyra::DialogButton button(&picture, 1000, nullptr);
    button.SetFont(&font);
    button.mLabel = L"OK";
    button.Resize(0, 0, 40, 20);
    Canvas up(40, 20);
    Lyra::Graphics upGraphics(&up.mImage);
    button.Draw(&upGraphics);
    EXPECT_NEAR(static_cast<double>(up.Pixel(0, 0) >> 8), 0xC0, 1.0);
    EXPECT_NEAR(static_cast<double>(up.Pixel(39, 19) >> 8), 0xC0, 1.0);
    button.mIsDown = true;
    button.mMouseOver = true;
    Canvas down(40, 20);
    Lyra::Graphics downGraphics(&down.mImage);
    button.Draw(&downGraphics);
    EXPECT_EQ(down.Pixel(0, 0), 0u);  // the whole box moved by (1, 1)
    EXPECT_NEAR(static_cast<double>(down.Pixel(1, 1) >> 8), 0xC0, 1.0);
    // The label centred: (40 - 16) / 2, baseline (20 + 12 - 0 - 2 - 1) / 2; the press moves the
    // context, not the coordinates the font is given.
    EXPECT_EQ(drawn, (std::vector<std::string>{"OK@12,14", "OK@12,14"}));
}

class AskingApp : public app_test::AppTest {};

TEST_F(AskingApp, AModalQuestionIsAnsweredYesByClickingThroughTheWindow) {
    app->Init();
    headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    DrainInput();
    Dialog* dialog = app->ShowDialog(3, true, L"Quit?", L"Really quit?", L"", Dialog::kButtonsYesNo);
    const Rect yes = dialog->mYesButton->GetRect();
    const std::intptr_t at = platform::make_point_lparam(yes.mX + 5, yes.mY + 5);
    namespace wm = platform::wm;
    headless().script({
        {app->mMainWindow, wm::kMouseMove, 0, at, 0},
        {app->mMainWindow, wm::kLeftButtonDown, platform::kMkLeftButton, at, 0},
        {app->mMainWindow, wm::kLeftButtonUp, 0, at, 0},
    });
    EXPECT_EQ(dialog->WaitForResult(true), 1000);
    EXPECT_EQ(app->buttonEvents, (std::vector<std::string>{"down 2003", "up 2003"}));
    EXPECT_EQ(app->GetDialogCount(), 0);
    EXPECT_EQ(app->mWidgetManager->mModalWidget, nullptr);
}

}  // namespace
}  // namespace widget_test
