// The text field's key handling (editing, movement, selection, clipboard, undo), its limits,
// cursor placement and word selection under the mouse, horizontal scrolling, cursor blinking and
// its two-pass drawing (text, then the selection or cursor bar over it).
#include "engine/widgets/edit_widget.hpp"

#include <algorithm>
#include <memory>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/strings.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/sys_font.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

namespace {
// One red, green, blue row per colour index, in index order. An index added to NUM_COLORS without
// a row here would be zero-filled and start out black.
constexpr int kDefaultColors[EditWidget::NUM_COLORS][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
};
// Key codes as KeyDown receives them. Shift and Control also serve as indices into the manager's
// mKeyDown table.
constexpr int kShiftKey = 16;
constexpr int kControlKey = 17;
constexpr int kBackspaceKey = 8;
constexpr int kReturnKey = 13;
constexpr int kEndKey = 35;
constexpr int kHomeKey = 36;
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
constexpr int kDeleteKey = 46;
// Letter keys whose characters arrive as typed characters instead.
constexpr int kFirstLetterKey = 65;
constexpr int kLastSkippedKey = 89;
// Control characters that Ctrl plus a letter types, numbered by the letter's place in the
// alphabet: C is 3, V is 22, X is 24 and Z is 26.
constexpr wchar_t kCopyChar = 3;
constexpr wchar_t kPasteChar = 22;
constexpr wchar_t kCutChar = 24;
constexpr wchar_t kUndoChar = 26;
// Space between the field's edge and its text.
constexpr int kMargin = 4;
// How far inside the playfield the system caret stays.
constexpr int kCaretInset = 10;

// A field made without a listener takes every key, character and text, and tells nobody.
EditListener& AcceptEverything() {
    // Built at the first call and shared by the fields made without a listener, so it must hold no
    // state of a single field. It lets the handlers call mListener without a null check.
    static EditListener listener;
    return listener;
}
}  // namespace

// The listener is not owned: the destructor leaves it alone, so it has to stay alive as long as
// the field can receive input.
EditWidget::EditWidget(int id, EditListener* listener)
    : mId(id), mListener(listener != nullptr ? listener : &AcceptEverything()) {
    SetColors(kDefaultColors, NUM_COLORS);
}

// The font and the width limit fonts are the field's own duplicates, so they are deleted here.
EditWidget::~EditWidget() {
    delete mFont;
    ClearWidthLimitFonts();
}

// A field that is not yet in a manager falls back to the global application. The result can still
// be null, which callers that use its members must check.
LyraAppBase* EditWidget::App() const {
    return mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gApplication;
}

// Creates the default font on first use; later calls return the same one until SetFont replaces
// it.
Font* EditWidget::EnsureFont() {
    // Keys may come before the first draw; they are measured with the same default font.
    if (mFont == nullptr) mFont = new SysFont(App(), "Arial Unicode MS", 10, 0, false, false, false);
    return mFont;
}

// Width of the characters from `from` up to but not including `to`; an empty or reversed range is
// 0. In a non-empty range `from` must not exceed the text's length, or substr throws.
int EditWidget::TextWidth(const std::wstring& text, int from, int to) {
    if (to <= from) return 0;
    return EnsureFont()->StringWidth(
        text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

// The mask has one character per character of mText, so "abc" masked with '*' is "***" and a
// position means the same in both strings. The reference is to a member and follows later changes
// of the text.
const std::wstring& EditWidget::GetShownText() {
    if (mPasswordChar == 0) return mText;
    if (mShownText.size() != mText.size()) mShownText.assign(mText.size(), mPasswordChar);
    return mShownText;
}

// An opaque background covers what lies beneath, so redrawing the field is enough. A translucent
// one lets other widgets show through, and they have to be redrawn as well.
void EditWidget::Invalidate() {
    if (GetColor(COLOR_BKG).mAlpha == 255) {
        Widget::Invalidate();
    } else {
        InvalidateWithOverlaps();
    }
}

void EditWidget::Update() {
    Widget::Update();
    if (!mHasFocus) return;
    LyraAppBase* app = App();
    if (app != nullptr && app->mTabletPC) PlaceSystemCaret();
    // The count must exceed the delay, so with a delay of 40 the cursor flips on every 41st
    // update.
    if (++mBlinkCount > mBlinkDelay) {
        Invalidate();
        mBlinkCount = 0;
        mShowingCursor = !mShowingCursor;
    }
}

// A narrower field may leave the cursor outside the visible part, so the scroll position is worked
// out again.
void EditWidget::Resize(int x, int y, int width, int height) {
    Widget::Resize(x, y, width, height);
    ScrollToCursor(false);
}

bool EditWidget::WantsFocus() {
    return true;
}

// Clamps the field's position to the playfield less the inset: at a width of 800, an x of -5
// becomes 10 and 795 becomes 790. The far edge is applied last and so wins when the playfield is
// too small for both.
Point EditWidget::PlaceSystemCaret() {
    const Point absolute = GetAbsolutePosition();
    LyraAppBase* app = App();
    const int width = app != nullptr ? app->mWidth : 0;
    const int height = app != nullptr ? app->mHeight : 0;
    Point caret = absolute;
    if (caret.mX < kCaretInset) caret.mX = kCaretInset;
    if (caret.mX > width - kCaretInset) caret.mX = width - kCaretInset;
    if (caret.mY < kCaretInset) caret.mY = kCaretInset;
    if (caret.mY > height - kCaretInset) caret.mY = height - kCaretInset;
    // The desktops this program runs on have no system caret to move; the widget draws its own
    // cursor, so the place is only worked out.
    return caret;
}

void EditWidget::GotFocus() {
    Widget::GotFocus();
    // Restarting the blink here shows the cursor at once instead of in whatever phase was left
    // over.
    mShowingCursor = true;
    mBlinkCount = 0;
    Invalidate();
}

void EditWidget::LostFocus() {
    Widget::LostFocus();
    // Update stops blinking without focus, so the cursor must be hidden here or it could stay on
    // in its last phase.
    mShowingCursor = false;
    Invalidate();
}

void EditWidget::CharInput(wchar_t character) {
    // Key code 0 matches none of the key branches in HandleKey, so a typed character is judged by
    // its value alone.
    HandleKey(0, character);
    Widget::CharInput(character);
}

void EditWidget::KeyDown(int keyCode) {
    const bool letterKey = keyCode >= kFirstLetterKey && keyCode <= kLastSkippedKey;
    // The listener can refuse a key before it has any effect. Character 0 sends keys that have no
    // branch of their own to HandleKey's control character case, which types nothing.
    if (!letterKey && mListener->AcceptKey(mId, keyCode)) HandleKey(keyCode, 0);
    Widget::KeyDown(keyCode);
}

void EditWidget::MouseEnter() {
    if (LyraAppBase* app = mManager != nullptr ? mManager->mApp : nullptr) app->SetCursorKind(3);
}

void EditWidget::MouseLeave() {
    if (LyraAppBase* app = mManager != nullptr ? mManager->mApp : nullptr) app->SetCursorKind(0);
}

void EditWidget::MouseDown(int x, int y, int, int clicks) {
    // A press drops the old selection first; otherwise the moved cursor would stretch it from its
    // old anchor.
    mHighlightPos = -1;
    mCursor = PositionAt(x, y);
    if (clicks > 1) {
        // Remembered until the release, where MouseUp picks the word again under the pointer.
        // Without it, the small drags between press and release could alter the selected word.
        mHadDoubleClick = true;
        SelectWord();
    }
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::MouseUp(int x, int y, int, int) {
    // A drag that came back to its starting point leaves an empty selection, which is turned into
    // none.
    if (mHighlightPos == mCursor) mHighlightPos = -1;
    if (mHadDoubleClick) {
        mHighlightPos = -1;
        mCursor = PositionAt(x, y);
        mHadDoubleClick = false;
        SelectWord();
    }
    Invalidate();
}

void EditWidget::MouseDrag(int x, int y) {
    // The press point anchors the selection.
    if (mHighlightPos == -1) mHighlightPos = mCursor;
    // The cursor is the moving end of the selection. Scrolling in single steps afterwards lets a
    // drag past the edge advance the view gradually.
    mCursor = PositionAt(x, y);
    Invalidate();
    ScrollToCursor(false);
}

// Word characters are unaccented Latin letters, digits, the underscore and the Cyrillic letters
// from U+0410 to U+044F. Everything else separates words for double clicks and Ctrl with the arrow
// keys.
bool EditWidget::IsWordChar(wchar_t character) {
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z') ||
           (character >= L'0' && character <= L'9') || (character >= 0x0410 && character <= 0x044F) ||
           character == L'_';
}

// Spreads from the cursor in both directions. In "one two" with the cursor at 1, the anchor moves
// back to 0 and the cursor on to 2, the last letter; the final step puts it after that letter,
// selecting 0 to 3. It works on the shown text, so a field masked with '*' gives one character and
// does not reveal where words end.
void EditWidget::SelectWord() {
    const std::wstring& shown = GetShownText();
    const int length = static_cast<int>(shown.size());
    if (mCursor >= length) return;
    mHighlightPos = mCursor;
    while (mHighlightPos > 0 && IsWordChar(shown[static_cast<std::size_t>(mHighlightPos - 1)]))
        --mHighlightPos;
    while (mCursor < length - 1 && IsWordChar(shown[static_cast<std::size_t>(mCursor + 1)])) ++mCursor;
    if (mCursor < length) ++mCursor;
}

// Takes copies, so the caller keeps its fonts. The old ones are deleted before the new are
// duplicated, so neither argument may be a font this field holds. A null font brings back the
// default at the next use.
void EditWidget::SetFont(Font* font, Font* widthLimitFont) {
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    ClearWidthLimitFonts();
    // A limit of -1 makes TrimToWidth use mMaxPixels for this font.
    if (widthLimitFont != nullptr) AddWidthLimitFont(widthLimitFont, -1);
}

// Selects the whole text with the cursor at its end, so the next typed character replaces it. The
// length and width limits and the listener's AcceptText are not applied here; they come with the
// next handled key.
void EditWidget::SetText(const std::wstring& text, bool leftPosToZero) {
    mText = text;
    mCursor = static_cast<int>(mText.size());
    mHighlightPos = 0;
    if (leftPosToZero) {
        mLeftPos = 0;
    } else {
        ScrollToCursor(true);
    }
    Invalidate();
}

// Finds the last character whose middle lies at or left of x and returns the position after it.
// With characters 10 pixels wide and no scrolling the thresholds are 10, 20 and 30, so an x of 22
// gives position 2. The added 5 allows for the text being drawn inset from the edge.
int EditWidget::PositionAt(int x, int) {
    const std::wstring& shown = GetShownText();
    const int length = static_cast<int>(shown.size());
    // A point before the middle of the first shown character lands before that character, where
    // the field is scrolled to, not at the start of the whole text.
    int result = std::min(mLeftPos, length);
    for (int i = mLeftPos; i < length; ++i) {
        const int lo = TextWidth(shown, mLeftPos, i);
        const int hi = TextWidth(shown, mLeftPos, i + 1);
        if (x >= (lo + hi) / 2 + 5) result = i + 1;
    }
    return result;
}

// Moves mLeftPos until the cursor is visible, by 10 characters or by 1. Scrolling left needs no
// measuring and works before there is a font; scrolling right does not.
void EditWidget::ScrollToCursor(bool bigJump) {
    const int step = bigJump ? 10 : 1;
    while (mCursor < mLeftPos) {
        mLeftPos = std::max(0, mLeftPos - step);
        Invalidate();
    }
    if (mFont == nullptr) return;
    const std::wstring& shown = GetShownText();
    const int length = static_cast<int>(shown.size());
    const int cursor = std::min(mCursor, length);
    // In a field 108 wide, 100 pixels show text. With 10-pixel characters and the cursor at 12,
    // single steps stop at a left position of 3, and a big jump at 10. A field no wider than its
    // margins is skipped, as no scrolling could satisfy the test.
    while (mWidth - 2 * kMargin > 0 &&
           TextWidth(shown, 0, cursor) - TextWidth(shown, 0, mLeftPos) >= mWidth - 2 * kMargin) {
        const int next = std::min(mLeftPos + step, std::max(length - 1, 0));
        // The left position stops at the last character. Without this exit, a character wider than
        // the field would keep the loop running forever.
        if (next <= mLeftPos) break;
        mLeftPos = next;
        Invalidate();
    }
}

// Stores a duplicate, which ClearWidthLimitFonts deletes. A limit of 0 or less means mMaxPixels
// applies.
void EditWidget::AddWidthLimitFont(Font* font, int maxPixels) {
    if (font == nullptr) return;
    mWidthLimitFonts.push_back(WidthLimitFont{font->Duplicate(), maxPixels});
}

void EditWidget::ClearWidthLimitFonts() {
    for (WidthLimitFont& entry : mWidthLimitFonts) delete entry.mFont;
    mWidthLimitFonts.clear();
}

// Drops characters from the end until the text fits: at 10 pixels each and a limit of 100, twelve
// become ten. With limit fonts the text is cut for each in turn, and the field's own font is not
// measured. Limits of 0 or less do not restrict.
void EditWidget::TrimToWidth() {
    if (mMaxPixels <= 0 && mWidthLimitFonts.empty()) return;
    if (mWidthLimitFonts.empty()) {
        while (!mText.empty() && EnsureFont()->StringWidth(mText) > mMaxPixels) mText.pop_back();
        return;
    }
    for (const WidthLimitFont& entry : mWidthLimitFonts) {
        const int limit = entry.mMaxPixels > 0 ? entry.mMaxPixels : mMaxPixels;
        if (limit <= 0) continue;
        while (!mText.empty() && entry.mFont->StringWidth(mText) > limit) mText.pop_back();
    }
}

// One branch edits the text, cursor and selection; the common tail then applies the limits, asks
// the listener about the result, and either restores the old state or records it for undo.
// Branches may therefore leave the cursor slightly out of range, but must set undoPoint when they
// start a new undo step.
void EditWidget::HandleKey(int keyCode, wchar_t character) {
    if (keyCode == kShiftKey || keyCode == kControlKey) return;
    const bool shift = mManager != nullptr && mManager->mKeyDown[kShiftKey];
    const bool ctrl = mManager != nullptr && mManager->mKeyDown[kControlKey];
    bool undoPoint = false;
    bool clearSelection = !shift;
    // With Shift held, the place before the move becomes the anchor. If the cursor then stays put,
    // the tail removes the empty selection.
    if (shift && mHighlightPos == -1) mHighlightPos = mCursor;
    const std::wstring oldText = mText;
    const int oldCursor = mCursor;
    const int oldHighlight = mHighlightPos;
    const int length = static_cast<int>(mText.size());
    // These bounds are meaningful only with a selection: without one mHighlightPos is -1, so lo is
    // 0 and not the cursor.
    const int lo = std::clamp(std::min(mCursor, mHighlightPos), 0, length);
    const int hi = std::clamp(std::max(mCursor, mHighlightPos), 0, length);
    const auto deleteSelection = [&] {
        mText.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
        mCursor = lo;
        mHighlightPos = -1;
        undoPoint = true;
    };

    if (character == kCopyChar || character == kCutChar) {
        if (HasSelection()) {
            const std::wstring& shown = GetShownText();
            // A masked field copies its mask characters, never the hidden text.
            const std::wstring selected =
                shown.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
            if (LyraAppBase* app = App()) app->CopyToClipboard(ToString(selected));
            if (character == kCopyChar) {
                clearSelection = false;
            } else {
                deleteSelection();
            }
        }
    } else if (character == kPasteChar) {
        LyraAppBase* app = App();
        const std::wstring paste = app != nullptr ? ToWString(app->GetClipboardText()) : std::wstring();
        if (!paste.empty()) {
            std::wstring accepted;
            // Pasting stops at the first line break, so "ab\ncd" gives "ab". Characters that have
            // no width in the font or that the listener refuses are left out one by one.
            for (const wchar_t ch : paste) {
                if (ch == L'\r' || ch == L'\n') break;
                if (EnsureFont()->CharWidth(ch) != 0 && mListener->AcceptChar(mId, ch)) accepted += ch;
            }
            if (mHighlightPos == -1) {
                mText.insert(static_cast<std::size_t>(std::clamp(mCursor, 0, length)), accepted);
            } else {
                mText.replace(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo), accepted);
                mCursor = lo;
                mHighlightPos = -1;
            }
            mCursor += static_cast<int>(accepted.size());
            undoPoint = true;
        }
    } else if (character == kUndoChar) {
        mLastModifyIndex = -1;
        // Swapping instead of copying keeps the current state as the new undo state, so a second
        // undo brings the edit back. undoPoint stays false, or the tail would overwrite that
        // state.
        std::swap(mText, mUndoText);
        std::swap(mCursor, mUndoCursor);
        std::swap(mHighlightPos, mUndoHighlight);
        clearSelection = false;
    } else if (keyCode == kLeftKey) {
        // Skips separators, then the word before them: in "one two " the cursor goes from 8 to 7
        // and then to 4, the start of "two".
        if (ctrl) {
            while (mCursor > 0 && !IsWordChar(mText[static_cast<std::size_t>(mCursor - 1)])) --mCursor;
            while (mCursor > 0 && IsWordChar(mText[static_cast<std::size_t>(mCursor - 1)])) --mCursor;
        } else if (!shift && mHighlightPos != -1) {
            // Without Shift the arrow only collapses the selection to its left end; it does not
            // move on from there.
            mCursor = lo;
        } else {
            --mCursor;
        }
    } else if (keyCode == kRightKey) {
        if (ctrl) {
            // Both loops look one character ahead because the increment below takes the last step.
            // In "one two" from 0, the first stops at 2, the second at 3, and the increment lands
            // on 4, the start of "two".
            while (mCursor < length - 1 && IsWordChar(mText[static_cast<std::size_t>(mCursor + 1)]))
                ++mCursor;
            while (mCursor < length - 1 && !IsWordChar(mText[static_cast<std::size_t>(mCursor + 1)]))
                ++mCursor;
        }
        if (!shift && mHighlightPos != -1) {
            mCursor = hi;
        } else {
            ++mCursor;
        }
    } else if (keyCode == kBackspaceKey) {
        if (!mText.empty()) {
            if (HasSelection()) {
                deleteSelection();
            } else {
                if (mCursor > 0 && mCursor <= length) mText.erase(static_cast<std::size_t>(mCursor - 1), 1);
                --mCursor;
                mHighlightPos = -1;
                // A run of deletions at one place is one undo step.
                if (mCursor != mLastModifyIndex) undoPoint = true;
                // Names where the next backspace will land. Deleting from 5 moves the cursor to 4
                // and stores 3; the next one lands on 3, matches, and joins the same undo step.
                mLastModifyIndex = mCursor - 1;
            }
        }
    } else if (keyCode == kDeleteKey) {
        if (!mText.empty()) {
            if (HasSelection()) {
                deleteSelection();
            } else {
                if (mCursor >= 0 && mCursor < length) mText.erase(static_cast<std::size_t>(mCursor), 1);
                if (mCursor != mLastModifyIndex) undoPoint = true;
                // Delete leaves the cursor in place, so repeated presses match this index and
                // share one undo step.
                mLastModifyIndex = mCursor;
            }
        }
    } else if (keyCode == kHomeKey) {
        mCursor = 0;
    } else if (keyCode == kEndKey) {
        mCursor = length;
    } else if (keyCode == kReturnKey) {
        // The text stays as it is, and the tail still runs afterwards, so the listener must not
        // destroy the field during this call.
        mListener->EditTextEntered(mId, mText);
    } else if (character < L' ' || character == L'\x7F') {
        // A key without a character of its own (Escape, Tab, the function keys) or a control
        // character types nothing: it would end up as an invisible character in the text.
        clearSelection = false;
    } else {
        const std::wstring typed(1, character);
        // A character that the font gives no width or that the listener refuses changes nothing,
        // and the selection survives.
        if (EnsureFont()->StringWidth(typed) < 1 || !mListener->AcceptChar(mId, character)) {
            clearSelection = false;
        } else {
            if (!HasSelection()) {
                mText.insert(static_cast<std::size_t>(std::clamp(mCursor, 0, length)), typed);
                // Typing on at the advancing cursor is one undo step.
                if (mCursor != mLastModifyIndex + 1) undoPoint = true;
                // Typing at 3 stores 3 and moves the cursor to 4, so the next character finds the
                // cursor at the stored index plus one and continues the step.
                mLastModifyIndex = mCursor;
                mHighlightPos = -1;
            } else {
                mText.replace(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo), typed);
                mCursor = lo;
                mHighlightPos = -1;
                undoPoint = true;
            }
            ++mCursor;
            ScrollToCursor(false);
        }
    }

    // A maximum of -1 means no limit. The cut is made at the end and not at the cursor: with a
    // maximum of 5, typing X at position 2 of "abcde" gives "abXcd".
    if (mMaxChars != -1 && static_cast<int>(mText.size()) > mMaxChars)
        mText.resize(static_cast<std::size_t>(mMaxChars));
    TrimToWidth();
    // Catches the arrow and backspace steps that went past either end, and a cursor left beyond a
    // text that was just cut.
    mCursor = std::clamp(mCursor, 0, static_cast<int>(mText.size()));
    // An undone state may hold a selection end past the restored text.
    if (mHighlightPos > static_cast<int>(mText.size())) mHighlightPos = static_cast<int>(mText.size());
    if (mCursor != oldCursor) {
        mBlinkCount = 0;
        mShowingCursor = true;
    }
    ScrollToCursor(true);
    if (clearSelection || mHighlightPos == mCursor) mHighlightPos = -1;
    // Asked after the limits, so the listener judges the text as it would be kept. A refusal puts
    // back the text, cursor and selection and leaves no new undo state.
    if (!mListener->AcceptText(mId, mText)) {
        mText = oldText;
        mCursor = oldCursor;
        mHighlightPos = oldHighlight;
    } else if (undoPoint) {
        // Holds the state before this key. Later keys of the same run leave it alone, so undo
        // returns to where the run began.
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoHighlight = oldHighlight;
    }
    Invalidate();
}

void EditWidget::Draw(Graphics* graphics) {
    Font* font = EnsureFont();
    const std::wstring& shown = GetShownText();
    const int length = static_cast<int>(shown.size());
    graphics->SetColor(GetColor(COLOR_BKG));
    graphics->FillRect(0, 0, mWidth, mHeight);
    const int fontHeight = font->GetHeight();
    const int top = (mHeight - fontHeight) / 2;
    const bool focused = mHasFocus || mDrawSelectionAlways;
    const int leftPos = std::clamp(mLeftPos, 0, length);
    const std::wstring visible = shown.substr(static_cast<std::size_t>(leftPos));
    // The second pass draws the same text at the same place, clipped to the selection or cursor
    // bar, so a character partly under the bar changes colour exactly at its edge. Unfocused, it
    // repeats the plain text colour and shows no highlight.
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<Graphics> g(graphics->Create());
        g->SetFont(font);
        if (pass == 0) {
            g->ClipRect(kMargin, 0, mWidth - 2 * kMargin, mHeight);
        } else {
            const int leftWidth = TextWidth(shown, 0, leftPos);
            int cursorX = TextWidth(shown, 0, std::clamp(mCursor, 0, length)) - leftWidth;
            // Without a selection the bar is 2 pixels wide. With 10-pixel characters, the cursor
            // at 3 and the left position at 1, it spans 20 to 22 from the margin; when hidden,
            // both ends are 22.
            int highlightX = cursorX + 2;
            if (HasSelection())
                highlightX = TextWidth(shown, 0, std::clamp(mHighlightPos, 0, length)) - leftWidth;
            // In the hidden blink phase the bar has no width.
            if (!mShowingCursor) cursorX += 2;
            // Keeps a selection that runs past the visible text inside the margins. The lower
            // bound of 0 matters in a very narrow field, since std::clamp requires its upper limit
            // not to be below its lower one.
            const int limit = std::max(mWidth - 2 * kMargin, 0);
            cursorX = std::clamp(cursorX, 0, limit);
            highlightX = std::clamp(highlightX, 0, limit);
            g->ClipRect(kMargin + std::min(cursorX, highlightX), top, std::abs(highlightX - cursorX),
                        fontHeight);
            if (focused) {
                g->SetColor(GetColor(COLOR_HILITE));
                g->FillRect(0, 0, mWidth, mHeight);
            }
        }
        g->SetColor(GetColor(pass == 1 && focused ? COLOR_HILITE_TEXT : COLOR_TEXT));
        g->DrawString(visible, kMargin, top + font->GetAscent());
    }
    graphics->SetColor(GetColor(COLOR_OUTLINE));
    graphics->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

}  // namespace Lyra
