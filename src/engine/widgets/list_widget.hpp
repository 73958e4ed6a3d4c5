// A vertical list of one-line rows of wide text in one font: a highlighted row (under the mouse)
// and a selected row, an optional attached scroll bar, sorting, and chains of lists that share
// their rows as the columns of one table (every row operation reaches every list of the chain).
// Clicks, highlight changes and the list's removal from the tree go to its listener.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/color.hpp"
#include "engine/widgets/scrollbar.hpp"
#include "engine/widgets/widget.hpp"

namespace Lyra {

class Font;

class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void ListLineClicked(int id, int lineIndex, int clickCount) {
        (void)id;
        (void)lineIndex;
        (void)clickCount;
    }
    // The list left the widget manager.
    virtual void ListClosed(int id) { (void)id; }
    virtual void ListHighlightChanged(int id, int oldIndex, int newIndex) {
        (void)id;
        (void)oldIndex;
        (void)newIndex;
    }
};

class ListWidget : public Widget, public ScrollListener {
public:
    // Colour table indices.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
        NUM_COLORS = 6,
    };

    ListWidget(int id, Font* font, ListListener* listener);
    ~ListWidget() override;

    void DetachFromManager(WidgetManager* manager) override;
    void Draw(Graphics* graphics) override;
    // Keeps the chain's next list and the scroll bar just above this one.
    void OnZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    using Widget::SetColor;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    using Widget::MouseDown;
    // Five rows per event, whatever the number of steps.
    void MouseWheel(int steps) override;

    // From the attached scroll bar: the whole rest of the chain follows.
    void ScrollPositionChanged(int id, double value) override;

    virtual std::wstring GetSortKey(int index);
    virtual void Sort(bool ascending);
    // Empty for an index outside the rows.
    virtual std::wstring GetLineText(int index);
    // Alphabetical: before the first row the text sorts below, else appended. Returns the index.
    virtual int AddLine(const std::wstring& text, bool alphabetical);
    virtual void SetLineText(int index, const std::wstring& text);
    virtual int GetLineCount();
    virtual int FindLine(const std::wstring& text);
    virtual void SetLineColor(const std::wstring& text, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    virtual void RemoveLine(int index);
    virtual void RemoveAllLines();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    // No range check: -1 clears the selection.
    virtual void SetSelection(int index);

    void SetHighlight(int index, bool notify);
    // The row height in pixels: itemHeight, or the font's height when that is -1.
    int GetRowHeight();

    int mId = 0;
    Font* mFont = nullptr;                  // not owned
    ScrollbarWidget* mScrollbar = nullptr;  // not owned
    int mJustify = 0;                       // 0 left, 1 centred, otherwise right
    std::vector<std::wstring> mLines;
    std::vector<Color> mLineColors;
    double mPosition = 0.0;
    double mPageSize = 0.0;
    int mHighlightIndex = -1;
    int mSelectIndex = -1;
    ListListener* mListener = nullptr;
    ListWidget* mParentList = nullptr;
    ListWidget* mChildList = nullptr;
    bool mSortFromChild = false;
    bool mDrawOutline = true;
    int mMaxNumericPlaces = 0;
    int mItemHeight = -1;
    bool mDrawSelectWhenHighlighted = false;
    bool mHandWhenHighlighted = true;

private:
    // Every list of the chain from its head, this one included.
    std::vector<ListWidget*> Chain();
    void InsertRow(int index, const std::wstring& text);
    void SetCursorKind(int kind);
};

}  // namespace Lyra
