// The text field inside an application (whose headless desktop holds the clipboard): typing,
// movement and selection keys, undo and redo, copy, cut and paste, password masking, limits,
// the listener's vetoes, word selection and dragging with the mouse, scrolling, blinking and the
// two drawing passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/app_fixture.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "platform/headless/headless_window_system.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::EditWidget;

constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kHome = 36;
constexpr int kBackspace = 8;
constexpr int kDelete = 46;

class Vetoes : public Lyra::EditListener {
public:
    void EditTextEntered(int, const std::wstring& text) override { entered.push_back(text); }
    bool AcceptKey(int, int key) override {
        keys.push_back(key);
        return true;
    }
    bool AcceptChar(int, wchar_t ch) override { return !(noDigits && ch >= L'0' && ch <= L'9'); }
    bool AcceptText(int, const std::wstring& text) override { return text.size() <= maxText; }

    std::vector<std::wstring> entered;
    std::vector<int> keys;
    bool noDigits = false;
    std::size_t maxText = 1000;
};

class EditTest : public ::testing::Test {
protected:
    EditTest() {
        auto desktop = std::make_unique<platform::HeadlessWindowSystem>();
        headless = desktop.get();
        app = std::make_unique<app_test::TestApp>();
        app->SetWindowSystem(std::move(desktop));
        manager = app->mWidgetManager.get();
        manager->SetLogicalArea(Lyra::Rect(0, 0, 800, 600), Lyra::Rect(0, 0, 800, 600));
        edit.SetFont(&font, nullptr);
        edit.Resize(100, 100, 408, 24);  // 400 pixels for text: 50 characters
        manager->AddWidget(&edit);
        manager->SetFocus(&edit);
    }
    ~EditTest() override { manager->RemoveAllWidgets(false, false); }

    void Type(const std::wstring& text) {
        for (const wchar_t ch : text) manager->CharInput(ch);
    }
    void Key(int key) {
        manager->KeyDown(key);
        manager->KeyUp(key);
    }
    // A key with a modifier held.
    void Chord(int modifier, int key) {
        manager->KeyDown(modifier);
        Key(key);
        manager->KeyUp(modifier);
    }
    std::pair<int, int> Selection() const { return {edit.mCursor, edit.mHighlightPos}; }

    platform::HeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<app_test::TestApp> app;
    Lyra::WidgetManager* manager = nullptr;
    BoxFont font;
    Vetoes vetoes;
    EditWidget edit{5, &vetoes};
};

TEST_F(EditTest, TypingIsOneUndoStepAndASecondUndoRedoes) {
    Type(L"abc");
    EXPECT_EQ(edit.mText, L"abc");
    Type(L"\x1A");
    EXPECT_EQ(edit.mText, L"");
    Type(L"\x1A");
    EXPECT_EQ(edit.mText, L"abc");
    EXPECT_EQ(edit.mCursor, 3);
}

TEST_F(EditTest, AFieldWithoutAListenerTakesKeysCharactersAndReturn) {
    EditWidget bare{6, nullptr};
    bare.SetFont(&font, nullptr);
    bare.Resize(100, 200, 408, 24);
    manager->AddWidget(&bare);
    manager->SetFocus(&bare);
    Type(L"ab");
    Key(kHome);
    Key(kDelete);
    Type(L"\r");  // entered: told to nobody
    EXPECT_EQ(bare.mText, L"b");
    manager->RemoveWidget(&bare);
}

TEST_F(EditTest, LetterKeysArriveAsCharactersOnlyOtherKeysAreHandled) {
    Type(L"xyz");
    vetoes.keys.clear();
    Key(65);  // "A": its character comes separately
    Key(89);
    Key(kHome);
    Key(90);  // "Z" is handled as a key, and carries no character
    EXPECT_EQ(vetoes.keys, (std::vector<int>{kHome, 90}));
    EXPECT_EQ(edit.mText, L"xyz");
    EXPECT_EQ(edit.mCursor, 0);
    Key(kBackspace);  // at the start nothing goes
    EXPECT_EQ(edit.mText, L"xyz");
    EXPECT_EQ(edit.mCursor, 0);
    Key(kDelete);
    Key(kDelete);
    EXPECT_EQ(edit.mText, L"z");
    Type(L"\x1A");  // both deletions at one place were one step
    EXPECT_EQ(edit.mText, L"xyz");
    Key(13);
    EXPECT_EQ(vetoes.entered, (std::vector<std::wstring>{L"xyz"}));
}

// A system font measures even the characters it cannot show (as a box), so the field itself must
// keep keys without a character and control characters out of the text.
TEST_F(EditTest, KeysWithoutACharacterAndControlCharactersTypeNothing) {
    class EveryCharacterFont : public BoxFont {
    public:
        int StringWidth(const std::wstring& text) override { return static_cast<int>(text.size()) * 8; }
        Lyra::Font* Duplicate() override { return new EveryCharacterFont(*this); }
    } measuring;
    edit.SetFont(&measuring, nullptr);
    Type(L"ab");
    for (int key : {27, 9, 112, 38, 40}) Key(key);  // Escape, Tab, F1, up, down
    Type(std::wstring(L"\x1B\x7F\t") + L'\0');
    EXPECT_EQ(edit.mText, L"ab");
    EXPECT_EQ(edit.mCursor, 2);
}

TEST_F(EditTest, ShiftSelectsAndPlainMovementCollapsesTheSelection) {
    Type(L"hello");
    Key(kLeft);
    Chord(kShift, kHome);
    EXPECT_EQ(Selection(), (std::pair<int, int>{0, 4}));
    Key(kRight);  // collapses to the right end
    EXPECT_EQ(Selection(), (std::pair<int, int>{4, -1}));
    Chord(kShift, kLeft);
    Chord(kShift, kLeft);
    EXPECT_EQ(Selection(), (std::pair<int, int>{2, 4}));
    Key(kLeft);  // collapses to the left end
    EXPECT_EQ(Selection(), (std::pair<int, int>{2, -1}));
}

TEST_F(EditTest, ControlArrowsJumpByWords) {
    edit.SetText(L"abc def", true);
    const struct {
        int from, key, to;
    } cases[] = {{0, kRight, 4}, {7, kLeft, 4}, {4, kLeft, 0}, {2, kRight, 4}};
    for (const auto& c : cases) {
        edit.mCursor = c.from;
        edit.mHighlightPos = -1;
        Chord(kCtrl, c.key);
        EXPECT_EQ(edit.mCursor, c.to) << c.from << " " << c.key;
    }
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheApplicationsClipboard) {
    Type(L"one two");
    Chord(kShift, kLeft);
    Chord(kShift, kLeft);
    Chord(kShift, kLeft);
    Type(L"\x03");  // copy keeps the selection
    EXPECT_EQ(headless->clipboard_text(), "two");
    EXPECT_EQ(Selection(), (std::pair<int, int>{4, 7}));
    Type(L"\x18");  // cut
    EXPECT_EQ(edit.mText, L"one ");
    headless->set_clipboard_text("xy\rz");
    Type(L"\x16");  // only what comes before the line break, and only what the font can show
    EXPECT_EQ(edit.mText, L"one xy");
    EXPECT_EQ(edit.mCursor, 6);
    Type(L"\x1A");
    EXPECT_EQ(edit.mText, L"one ");
    // A pasted text replaces the selection; vetoed characters are left out.
    vetoes.noDigits = true;
    headless->set_clipboard_text("a1b");
    edit.SetText(L"zz", true);
    Type(L"\x16");
    EXPECT_EQ(edit.mText, L"ab");
    headless->set_clipboard_text("");
    Type(L"\x16");
    EXPECT_EQ(edit.mText, L"ab");
}

TEST_F(EditTest, AMaskedFieldShowsAndCopiesOnlyItsMask) {
    std::vector<std::string> drawn;
    BoxFont noting(&drawn);
    edit.SetFont(&noting, nullptr);
    edit.mPasswordChar = L'*';
    Type(L"secret");
    EXPECT_EQ(edit.GetShownText(), L"******");
    Chord(kShift, kLeft);
    Chord(kShift, kLeft);
    Type(L"\x03");
    EXPECT_EQ(headless->clipboard_text(), "**");
    Canvas canvas(408, 24);
    Lyra::Graphics graphics(&canvas.mImage);
    edit.Draw(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"******@4,16", "******@4,16"}));
}

TEST_F(EditTest, LimitsCutTheTextFromItsEnd) {
    edit.mMaxChars = 12;
    Type(L"abcdefghijklm");
    EXPECT_EQ(edit.mText, L"abcdefghijkl");
    edit.SetText(L"", true);
    edit.mMaxChars = -1;
    edit.mMaxPixels = 20;  // two 8-pixel characters
    Type(L"abc");
    EXPECT_EQ(edit.mText, L"ab");
    // A width-limit font with its own limit wins over the field's.
    BoxFont limit;
    edit.SetText(L"", true);
    edit.AddWidthLimitFont(&limit, 33);
    Type(L"abcdef");
    EXPECT_EQ(edit.mText, L"abcd");
}

TEST_F(EditTest, TheListenerVetoesCharactersAndWholeTexts) {
    vetoes.noDigits = true;
    Type(L"a1b");
    EXPECT_EQ(edit.mText, L"ab");
    vetoes.maxText = 2;
    Type(L"c");
    EXPECT_EQ(edit.mText, L"ab");
    EXPECT_EQ(edit.mCursor, 2);
    Type(L"\x1A");  // the refused key left no undo step: this undoes the typing
    EXPECT_EQ(edit.mText, L"");
}

TEST_F(EditTest, SetTextSelectsEverythingSoTypingReplacesIt) {
    edit.SetText(L"old", true);
    EXPECT_EQ(Selection(), (std::pair<int, int>{3, 0}));
    Type(L"n");
    EXPECT_EQ(edit.mText, L"n");
}

TEST_F(EditTest, ADoublePressSelectsTheWordUnderTheMouseAndADragSelectsFromThePress) {
    edit.SetText(L"hello world", true);
    manager->MouseMove(160, 110);  // local x 60: between "w" and "o"
    manager->MouseDown(160, 110, 2);
    EXPECT_EQ(Selection(), (std::pair<int, int>{11, 6}));
    manager->MouseUp(160, 110, 1);
    EXPECT_EQ(Selection(), (std::pair<int, int>{11, 6}));
    manager->MouseDown(120, 110, 1);  // local x 20: after "he"
    manager->MouseMove(150, 110);
    manager->MouseUp(150, 110, 1);
    EXPECT_EQ(Selection(), (std::pair<int, int>{6, 2}));
    // A click without a drag leaves no selection.
    manager->MouseDown(150, 110, 1);
    manager->MouseUp(150, 110, 1);
    EXPECT_EQ(Selection(), (std::pair<int, int>{6, -1}));
    EXPECT_EQ(app->GetCursorKind(), 3);
}

TEST_F(EditTest, TheFieldScrollsToTheCursorAndPlacesClicksInTheShownText) {
    edit.Resize(100, 100, 88, 24);  // 80 pixels: 10 characters
    Type(L"abcdefghijklmnop");
    EXPECT_GT(edit.mLeftPos, 6);
    const int leftPos = edit.mLeftPos;
    // Before the middle of the first shown character: the cursor lands before it, in view.
    EXPECT_EQ(edit.PositionAt(0, 0), leftPos);
    EXPECT_EQ(edit.PositionAt(13, 0), leftPos + 1);
    Key(kHome);
    EXPECT_EQ(edit.mLeftPos, 0);
}

TEST_F(EditTest, TheCursorBlinksWhileFocused) {
    EXPECT_TRUE(edit.mShowingCursor);
    std::vector<int> flips;
    bool last = edit.mShowingCursor;
    for (int i = 1; i <= 90; ++i) {
        manager->UpdateFrame();
        if (edit.mShowingCursor != last) flips.push_back(i);
        last = edit.mShowingCursor;
    }
    EXPECT_EQ(flips, (std::vector<int>{41, 82}));
    manager->SetFocus(nullptr);
    EXPECT_FALSE(edit.mShowingCursor);
}

TEST_F(EditTest, TheSecondPassDrawsTheSelectionBarWithTheTextInverted) {
    edit.SetText(L"abcd", true);
    edit.mCursor = 3;
    edit.mHighlightPos = 1;
    Canvas canvas(408, 24);
    Lyra::Graphics graphics(&canvas.mImage);
    edit.Draw(&graphics);
    // Characters at x 4 + 8i, boxes 6 wide from y 4; the bar covers x 12 to 27.
    EXPECT_EQ(canvas.Pixel(5, 8), 0x000000u);   // "a", unselected text
    EXPECT_EQ(canvas.Pixel(10, 8), 0xFFFFFFu);  // background between characters
    EXPECT_EQ(canvas.Pixel(13, 8), 0xFFFFFFu);  // "b", selected: white on the bar
    EXPECT_EQ(canvas.Pixel(19, 8), 0x000000u);  // the bar between "b" and "c"
    EXPECT_EQ(canvas.Pixel(29, 8), 0x000000u);  // "d", past the bar
    EXPECT_EQ(canvas.Pixel(19, 2), 0xFFFFFFu);  // the bar is only a line high
    EXPECT_EQ(canvas.Pixel(0, 0), 0x000000u);   // the outline
}

}  // namespace
}  // namespace widget_test
