// The two dialogs of demo playback, "Marker List" and "Jump To Time", as the engine's own modal
// dialogs in the application's window. The demo stands still under them: no update runs, the
// player's live input reaches the dialog instead of the demo controls, and afterwards the demo
// finds its focus and mouse as they were. Leans on the shared dialog wait and the widgets.
#include <memory>

#include "engine/app/dialog_wait.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "engine/widgets/list_widget.hpp"
#include "engine/widgets/scrollbar.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/codepage.hpp"

namespace Lyra {
namespace {

constexpr int kMarkerListId = 9110;
constexpr int kMarkerLinesId = 9111;
constexpr int kJumpTimeId = 9112;
constexpr int kJumpTimeFieldId = 9113;
constexpr int kMarkerScrollId = 9114;
constexpr int kScrollbarWidth = 16;
constexpr int kMaxJumpTimeChars = 500;
constexpr int kListRowHeight = 20;

// While a dialog is up the played demo is halted: live input goes to the widgets (a playing demo
// would drop it and read typed digits as jumps), and what the demo's widgets had is put back.
class DemoStandsStill {
public:
    explicit DemoStandsStill(LyraAppBase& app)
        : mApp(app),
          mWasPlaying(app.mPlayingDemo),
          mFocus(app.mWidgetManager->mFocusWidget),
          mHadAppFocus(app.mWidgetManager->mAppHasFocus) {
        mApp.mPlayingDemo = false;
        // The recorded run may have been in the background; the live window is the one in front,
        // or the dialog's buttons would not take a click. Set without the focus calls, which would
        // reach the demo's widgets.
        mApp.mWidgetManager->mAppHasFocus = true;
    }
    ~DemoStandsStill() {
        mApp.mPlayingDemo = mWasPlaying;
        WidgetManager& widgets = *mApp.mWidgetManager;
        widgets.mAppHasFocus = mHadAppFocus;
        // The live mouse moved over the dialog; the demo's own mouse is where it left it.
        if (mWasPlaying) widgets.MouseMove(mApp.mDemoMouseX, mApp.mDemoMouseY);
        widgets.SetFocus(mFocus);
    }
    DemoStandsStill(const DemoStandsStill&) = delete;
    DemoStandsStill& operator=(const DemoStandsStill&) = delete;

private:
    LyraAppBase& mApp;
    bool mWasPlaying;
    Widget* mFocus;
    bool mHadAppFocus;
};

// A double click on a line chooses it and answers the dialog.
class MarkerChoice : public ListListener {
public:
    explicit MarkerChoice(Dialog& dialog) : mDialog(dialog) {}
    void ListLineClicked(int, int lineIndex, int clickCount) override {
        if (clickCount != 2 || lineIndex < 0) return;
        mChosen = lineIndex;
        mDialog.mResult = DialogListener::kYesButton;
    }
    int mChosen = -1;

private:
    Dialog& mDialog;
};

// Return in the field presses the default button, "Ok".
class JumpTimeField : public EditListener {
public:
    explicit JumpTimeField(Dialog& dialog) : mDialog(dialog) {}
    void EditTextEntered(int, const std::wstring&) override { mDialog.mResult = DialogListener::kYesButton; }

private:
    Dialog& mDialog;
};

// Where the dialog's own widgets begin: below its heading, leaving out its button row.
int ContentTop(Dialog& dialog) {
    const int buttonRow = dialog.HasButtons() ? 8 + dialog.mButtonHeight + 8 : 0;
    return dialog.GetPreferredHeight(dialog.mWidth) - buttonRow - dialog.mContentInsets.mBottom -
           dialog.mBackgroundInsets.mBottom + dialog.mSpaceAfterHeader;
}

// Takes a child widget out of a dialog that is done; like the dialog, it is deleted later.
void CloseWithChild(LyraAppBase& app, Dialog* dialog, Widget* child) {
    dialog->RemoveWidget(child);
    app.DeferDelete(child);
    if (app.GetDialog(dialog->mId) == dialog) app.CloseDialog(dialog->mId);
}

}  // namespace

int LyraAppBase::ChooseDemoMarker(const std::vector<std::string>& lines) {
    if (mWidgetManager == nullptr) return -1;
    DemoStandsStill halted(*this);
    Dialog* dialog = MakeDialog(kMarkerListId, true, L"Marker List", L"", L"", 0);
    const int width = 300;
    const int height = 320;
    dialog->Resize(15, 16, width, height);
    const int top = ContentTop(*dialog);
    MarkerChoice choice(*dialog);
    auto* list = new ListWidget(kMarkerLinesId, dialog->mLinesFont, &choice);
    list->mItemHeight = kListRowHeight;
    // A long recording can hold more markers than the list shows: the bar appears when it must.
    auto* bar = new ScrollbarWidget(kMarkerScrollId, list);
    list->mScrollbar = bar;
    const int side = dialog->mContentInsets.mLeft + dialog->mBackgroundInsets.mLeft;
    const int listWidth = width - 2 * side - kScrollbarWidth;
    const int listHeight = height - top - side;
    bar->ResizeScrollbar(side + listWidth, top, kScrollbarWidth, listHeight);
    bar->SetInvisibleIfNoScroll(true);
    list->Resize(side, top, listWidth, listHeight);
    for (const std::string& line : lines) list->AddLine(platform::utf8_to_wide(line), false);
    dialog->AddWidget(list);
    dialog->AddWidget(bar);
    AddDialogWithId(kMarkerListId, dialog);

    const int answer = WaitForDialogAnswer(*this, dialog, UnderDialog::stands_still);
    // The listener goes out of scope here; the list must not call it again. List and bar are
    // deleted later, each on its own, so neither may reach the other meanwhile.
    list->mListener = nullptr;
    list->mScrollbar = nullptr;
    bar->mListener = nullptr;
    dialog->RemoveWidget(bar);
    DeferDelete(bar);
    CloseWithChild(*this, dialog, list);
    return answer == DialogListener::kYesButton ? choice.mChosen : -1;
}

bool LyraAppBase::AskDemoJumpTime(std::string& text) {
    if (mWidgetManager == nullptr) return false;
    DemoStandsStill halted(*this);
    Dialog* dialog = MakeDialog(kJumpTimeId, true, L"Jump To Time", L"", L"", Dialog::kButtonsOkCancel);
    dialog->mYesButton->mLabel = L"Ok";
    dialog->mNoButton->mLabel = L"Cancel";
    const int width = 300;
    const int fieldHeight = 24;
    dialog->Resize(15, 16, width,
                   dialog->GetPreferredHeight(width) + fieldHeight + dialog->mSpaceAfterHeader);
    JumpTimeField listener(*dialog);
    auto* field = new EditWidget(kJumpTimeFieldId, &listener);
    field->mMaxChars = kMaxJumpTimeChars;
    const int side = dialog->mContentInsets.mLeft + dialog->mBackgroundInsets.mLeft;
    field->Resize(side, ContentTop(*dialog), width - 2 * side, fieldHeight);
    // The last time entered, selected, so that typing replaces it.
    const std::wstring shown = platform::utf8_to_wide(text);
    field->SetText(shown, true);
    field->mHighlightPos = 0;
    field->mCursor = static_cast<int>(shown.size());
    dialog->AddWidget(field);
    AddDialogWithId(kJumpTimeId, dialog);
    mWidgetManager->SetFocus(field);

    const int answer = WaitForDialogAnswer(*this, dialog, UnderDialog::stands_still);
    field->mListener = nullptr;
    if (answer == DialogListener::kYesButton) text = platform::wide_to_utf8(field->mText);
    CloseWithChild(*this, dialog, field);
    return answer == DialogListener::kYesButton;
}

}  // namespace Lyra
