// The single-line text field: a wide text with a cursor and an optional selection, scrolled so
// the cursor stays in view; typing, deletion, cursor and word movement, Shift selection, copy,
// cut and paste through the application's clipboard, one level of undo (a second undo redoes),
// word selection by double click, password masking, and limits in characters or pixels. The
// listener accepts keys, characters and whole texts and hears Enter.
#pragma once

#include <string>
#include <vector>

#include "engine/widgets/widget.hpp"

namespace Lyra {

class Font;
class LyraAppBase;

class EditListener {
public:
    virtual ~EditListener() = default;
    virtual void EditTextEntered(int id, const std::wstring& text) {
        (void)id;
        (void)text;
    }
    virtual bool AcceptKey(int id, int keyCode) {
        (void)id;
        (void)keyCode;
        return true;
    }
    virtual bool AcceptChar(int id, wchar_t character) {
        (void)id;
        (void)character;
        return true;
    }
    virtual bool AcceptText(int id, const std::wstring& text) {
        (void)id;
        (void)text;
        return true;
    }
};

class EditWidget : public Widget {
public:
    // Colour table indices.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
        NUM_COLORS = 5,
    };

    struct WidthLimitFont {
        Font* mFont = nullptr;  // owned
        int mMaxPixels = 0;
    };

    // The listener must not be null.
    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    // Through the overlaps when the background lets what lies below show through.
    void Invalidate() override;
    void Update() override;
    void Draw(Graphics* graphics) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void CharInput(wchar_t character) override;
    void KeyDown(int keyCode) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDrag(int x, int y) override;

    // A virtual-key code (0 from typed characters) or a character (0 from keys).
    virtual void HandleKey(int keyCode, wchar_t character);
    virtual void SelectWord();
    // Keeps duplicates; widthLimitFont, when given, becomes the one width-limit font.
    virtual void SetFont(Font* font, Font* widthLimitFont);
    // The whole new text ends up selected.
    virtual void SetText(const std::wstring& text, bool leftPosToZero);
    virtual bool IsWordChar(wchar_t character);
    virtual int PositionAt(int x, int y);
    virtual void ScrollToCursor(bool bigJump);

    // The text as shown and measured: the mask while a password character is set.
    const std::wstring& GetShownText();
    void AddWidthLimitFont(Font* font, int maxPixels);
    void ClearWidthLimitFonts();
    // Cuts the text from its end until it fits every pixel limit.
    void TrimToWidth();
    // Where the system caret would sit: the widget's top-left corner, kept 10 pixels inside the
    // playfield. Only a Tablet PC system shows one.
    Point PlaceSystemCaret();

    int mId = 0;
    std::wstring mText;
    std::wstring mShownText;
    Font* mFont = nullptr;  // owned
    std::vector<WidthLimitFont> mWidthLimitFonts;
    EditListener* mListener = nullptr;
    bool mShowingCursor = false;
    bool mDrawSelectionAlways = false;
    bool mHadDoubleClick = false;
    int mCursor = 0;
    int mHighlightPos = -1;
    int mBlinkCount = 0;
    int mBlinkDelay = 40;
    int mLeftPos = 0;
    int mMaxChars = -1;
    int mMaxPixels = -1;
    wchar_t mPasswordChar = 0;
    std::wstring mUndoText;
    int mUndoCursor = 0;
    int mUndoHighlight = 0;
    int mLastModifyIndex = 0;

private:
    Font* EnsureFont();
    int TextWidth(const std::wstring& text, int from, int to);
    bool HasSelection() const { return mHighlightPos != -1 && mHighlightPos != mCursor; }
    LyraAppBase* App() const;
};

}  // namespace Lyra
