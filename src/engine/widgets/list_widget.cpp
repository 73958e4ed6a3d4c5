// The list's rows across its chain, sorting by keys padded for numbers, highlighting under the
// mouse, scrolling through the attached bar, and drawing the visible rows.
#include "engine/widgets/list_widget.hpp"

#include <algorithm>
#include <cwchar>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

namespace {
// The order must match the COLOR_ indices in the header, because the constructor hands the whole
// table to SetColors and the drawing code asks for colours by index.
constexpr int kDefaultColors[ListWidget::NUM_COLORS][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255},
};
// Space between the widget's edge and its rows.
constexpr int kMargin = 4;
constexpr int kWheelRows = 5;

// The text as far as its first terminating zero, as the rows compare.
std::wstring_view CString(const std::wstring& text) {
    // Building the view from c_str() ends it at the first zero, so FindLine treats "ab" and "ab"
    // followed by a zero and more text as equal. The view points into the caller's string and must
    // not outlive it.
    return std::wstring_view(text.c_str());
}

// The first UTF-16 unit of a code point, so that keys order as their UTF-16 forms do.
unsigned LeadUnit(wchar_t ch) {
    const auto code = static_cast<unsigned>(ch);
    // Where wchar_t holds whole code points, 0x1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D. It
    // therefore sorts before 0xFF5E, as it does in UTF-16, although its code point is larger.
    return code >= 0x10000 ? 0xD800 + ((code - 0x10000) >> 10) : code;
}

// Lexicographic by UTF-16 code unit; a proper prefix sorts first.
int CompareUtf16(std::wstring_view a, std::wstring_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const unsigned leadA = LeadUnit(a[i]);
        const unsigned leadB = LeadUnit(b[i]);
        if (leadA != leadB) return leadA < leadB ? -1 : 1;
        // Different code points can share a lead unit, as 0x1F600 and 0x1F601 do. Their second
        // units order as the code points themselves, so the full values decide.
        return static_cast<unsigned>(a[i]) < static_cast<unsigned>(b[i]) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
}  // namespace

// The row height is taken from the font once, here. Assigning another mFont later leaves it
// unchanged, unless mItemHeight is -1 and GetRowHeight asks the font each time.
ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListener(listener), mItemHeight(font != nullptr ? font->GetHeight() : -1) {
    SetColors(kDefaultColors, NUM_COLORS);
}

ListWidget::~ListWidget() = default;

// Climbs the parent links to the head, then collects downwards through the child links, so the
// result runs from head to tail. Both links of each neighbouring pair must be set, or an operation
// started on one list misses others.
std::vector<ListWidget*> ListWidget::Chain() {
    ListWidget* head = this;
    // A chain is a line of lists; the bound keeps a miswired loop from hanging.
    for (int guard = 0; head->mParentList != nullptr && head->mParentList != this && guard < 1000; ++guard) {
        head = head->mParentList;
    }
    std::vector<ListWidget*> chain;
    for (ListWidget* list = head; list != nullptr && chain.size() < 1000; list = list->mChildList) {
        // Stopping at a list already collected means that no list gets a row operation twice.
        if (std::find(chain.begin(), chain.end(), list) != chain.end()) break;
        chain.push_back(list);
    }
    return chain;
}

// Returns 0 when there is neither a fixed height nor a font. Callers must test for that before
// dividing by it.
int ListWidget::GetRowHeight() {
    if (mItemHeight != -1) return mItemHeight;
    return mFont != nullptr ? mFont->GetHeight() : 0;
}

void ListWidget::SetCursorKind(int kind) {
    if (mManager != nullptr && mManager->mApp != nullptr) mManager->mApp->SetCursorKind(kind);
}

// The listener is told last, after the base class has detached the widget, and no member is used
// after the call.
void ListWidget::DetachFromManager(WidgetManager* manager) {
    Widget::DetachFromManager(manager);
    if (mListener != nullptr) mListener->ListClosed(mId);
}

void ListWidget::OnZOrderChanged() {
    if (mManager == nullptr) return;
    if (mChildList != nullptr) mManager->PlaceAbove(mChildList, this);
    if (mScrollbar != nullptr) mManager->PlaceAbove(mScrollbar, this);
}

void ListWidget::SetColor(int index, const Color& color) {
    Widget::SetColor(index, color);
}

void ListWidget::Resize(int x, int y, int width, int height) {
    Widget::Resize(x, y, width, height);
    const int rowHeight = GetRowHeight();
    // The page size counts rows and keeps its fraction: a height of 98 with rows of 20 gives (98 -
    // 8) / 20 = 4.5. A list too low for more than one row counts as one.
    mPageSize = rowHeight > 0 && height > rowHeight + 2 * kMargin
                    ? static_cast<double>(height - 2 * kMargin) / rowHeight
                    : 1.0;
    if (mScrollbar != nullptr) mScrollbar->SetPageSize(mPageSize);
}

// The new index is stored before the listener is called, so a listener that reads mHighlightIndex
// sees the new value. Redrawing is left to the caller.
void ListWidget::SetHighlight(int index, bool notify) {
    const int old = mHighlightIndex;
    mHighlightIndex = index;
    if (index != old && notify && mListener != nullptr) mListener->ListHighlightChanged(mId, old, index);
}

void ListWidget::MouseLeave() {
    for (ListWidget* list : Chain()) {
        list->SetHighlight(-1, true);
        list->Invalidate();
    }
    SetCursorKind(0);
}

void ListWidget::MouseMove(int, int y) {
    const int rowHeight = GetRowHeight();
    int line = -1;
    if (rowHeight > 0) {
        // With rows of 20 and a position of 2.5, y = 34 gives 30 / 20 + 2.5 = 4, so row 4. The
        // position is added before the cast because it may stand partway through a row.
        line = static_cast<int>(static_cast<double>(y - kMargin) / rowHeight + mPosition);
        if (line < 0 || line >= GetLineCount()) line = -1;
    }
    // Movement within one row ends here, which spares the chain a redraw and its listeners a
    // repeated notice.
    if (line == mHighlightIndex) return;
    for (ListWidget* list : Chain()) {
        list->SetHighlight(line, true);
        list->Invalidate();
    }
    SetCursorKind(mHighlightIndex != -1 && mHandWhenHighlighted ? 1 : 0);
}

// The clicked row is the one MouseMove last highlighted, not one worked out from the click's
// coordinates. The selection does not change here; a listener that wants it must call
// SetSelection.
void ListWidget::MouseDown(int, int, int, int clicks) {
    if (mHighlightIndex != -1 && mListener != nullptr)
        mListener->ListLineClicked(mId, mHighlightIndex, clicks);
}

// Positive steps move towards the first row. Only the bar's value is changed here; mPosition is
// set in ScrollPositionChanged.
void ListWidget::MouseWheel(int steps) {
    if (mScrollbar == nullptr) return;
    if (steps > 0) {
        mScrollbar->SetValue(mScrollbar->mValue - kWheelRows);
    } else if (steps < 0) {
        mScrollbar->SetValue(mScrollbar->mValue + kWheelRows);
    }
}

// The call passes down the child links only, so the bar must report to the head of the chain for
// every column to scroll together.
void ListWidget::ScrollPositionChanged(int id, double value) {
    if (mChildList != nullptr) mChildList->ScrollPositionChanged(id, value);
    mPosition = value;
    Invalidate();
}

std::wstring ListWidget::GetSortKey(int index) {
    if (index < 0 || index >= GetLineCount()) return std::wstring();
    std::wstring key = mLines[static_cast<std::size_t>(index)];
    // Zeros in front make numbers sort by value: with four places "7" becomes "0007" and "12"
    // becomes "0012". Longer texts stay as they are.
    if (static_cast<int>(key.size()) < mMaxNumericPlaces) {
        key.insert(0, static_cast<std::size_t>(mMaxNumericPlaces) - key.size(), L'0');
    }
    if (mChildList == nullptr) return key;
    // The key placed first decides the order and the other mostly settles ties. The recursion adds
    // the lists below this one, never those above it.
    return mSortFromChild ? mChildList->GetSortKey(index) + key : key + mChildList->GetSortKey(index);
}

// Keys are built once, then sorted together with the old row numbers, and the resulting order is
// applied to the whole chain so that table rows stay intact.
void ListWidget::Sort(bool ascending) {
    const int count = GetLineCount();
    std::vector<int> order(static_cast<std::size_t>(count));
    std::vector<std::wstring> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<std::size_t>(i)] = i;
        keys[static_cast<std::size_t>(i)] = GetSortKey(i);
    }
    // A bubble sort: equal keys keep their order.
    for (int pass = 1; pass < count; ++pass) {
        // Each pass moves the last key in order to the end of its range, so the next pass can stop
        // one place earlier.
        for (int j = 0; j < count - pass; ++j) {
            const auto first = static_cast<std::size_t>(j);
            const int compared = CompareUtf16(keys[first], keys[first + 1]);
            if ((ascending && compared > 0) || (!ascending && compared < 0)) {
                std::swap(keys[first], keys[first + 1]);
                std::swap(order[first], order[first + 1]);
            }
        }
    }
    for (ListWidget* list : Chain()) {
        // Every list of a chain holds the same number of rows; a shorter one is left as it is.
        if (list->GetLineCount() != count) continue;
        std::vector<std::wstring> lines;
        std::vector<Color> colors;
        lines.reserve(static_cast<std::size_t>(count));
        colors.reserve(static_cast<std::size_t>(count));
        // Each entry names the old row that belongs at this place: keys c, a, b sorted ascending
        // give the order 1, 2, 0. Rows are copied into new vectors because these numbers refer to
        // the old arrangement.
        for (const int old : order) {
            lines.push_back(list->mLines[static_cast<std::size_t>(old)]);
            colors.push_back(list->mLineColors[static_cast<std::size_t>(old)]);
        }
        list->mLines = std::move(lines);
        list->mLineColors = std::move(colors);
        list->Invalidate();
    }
}

std::wstring ListWidget::GetLineText(int index) {
    if (index < 0 || index >= GetLineCount()) return std::wstring();
    return mLines[static_cast<std::size_t>(index)];
}

// The other lists of the chain get "-" as a placeholder, which SetLineText can replace. Text and
// colour are inserted as a pair, since Draw reads both vectors with one index.
void ListWidget::InsertRow(int index, const std::wstring& text) {
    const Color color = GetColor(COLOR_TEXT);
    for (ListWidget* list : Chain()) {
        // A list with fewer rows gets the new row at its end, which keeps the insert position
        // valid.
        const int at = std::min(index, list->GetLineCount());
        list->mLines.insert(list->mLines.begin() + at, list == this ? text : std::wstring(L"-"));
        list->mLineColors.insert(list->mLineColors.begin() + at, color);
        list->Invalidate();
    }
}

int ListWidget::AddLine(const std::wstring& text, bool alphabetical) {
    int result = -1;
    if (alphabetical) {
        for (int i = 0; i < GetLineCount(); ++i) {
            // The strict comparison puts a text after rows equal to it: adding "b" to a, b, c
            // returns 2. The rows must already be in this order for the result to be sorted.
            if (std::wcscmp(text.c_str(), mLines[static_cast<std::size_t>(i)].c_str()) < 0) {
                InsertRow(i, text);
                result = i;
                break;
            }
        }
    }
    if (result == -1) {
        result = GetLineCount();
        InsertRow(result, text);
    }
    if (mScrollbar != nullptr) mScrollbar->SetMaxValue(GetLineCount());
    return result;
}

// Changes this list alone; the other columns keep their texts.
void ListWidget::SetLineText(int index, const std::wstring& text) {
    if (index < 0 || index >= GetLineCount()) return;
    mLines[static_cast<std::size_t>(index)] = text;
    Invalidate();
}

int ListWidget::GetLineCount() {
    return static_cast<int>(mLines.size());
}

int ListWidget::FindLine(const std::wstring& text) {
    for (int i = 0; i < GetLineCount(); ++i) {
        if (CString(mLines[static_cast<std::size_t>(i)]) == CString(text)) return i;
    }
    return -1;
}

void ListWidget::SetLineColor(const std::wstring& text, const Color& color) {
    // An unknown text gives -1, which the overload by index ignores.
    SetLineColor(FindLine(text), color);
}

void ListWidget::SetLineColor(int index, const Color& color) {
    if (index < 0 || index >= GetLineCount()) return;
    for (ListWidget* list : Chain()) {
        if (index >= list->GetLineCount()) continue;
        list->mLineColors[static_cast<std::size_t>(index)] = color;
        list->Invalidate();
    }
}

void ListWidget::RemoveLine(int index) {
    if (index >= 0) {
        for (ListWidget* list : Chain()) {
            if (index >= list->GetLineCount()) continue;
            list->mLines.erase(list->mLines.begin() + index);
            list->mLineColors.erase(list->mLineColors.begin() + index);
            // The selection follows its row, or goes with it; a highlight past the last row is
            // dropped, so no index outlives the rows it names.
            if (list->mSelectIndex == index) {
                list->mSelectIndex = -1;
            } else if (list->mSelectIndex > index) {
                --list->mSelectIndex;
            }
            if (list->mHighlightIndex >= list->GetLineCount()) list->SetHighlight(-1, true);
            list->Invalidate();
        }
    }
    if (mScrollbar != nullptr) mScrollbar->SetMaxValue(GetLineCount());
}

// The highlight is cleared directly, without SetHighlight, so ListHighlightChanged is not sent.
void ListWidget::RemoveAllLines() {
    for (ListWidget* list : Chain()) {
        list->mLines.clear();
        list->mLineColors.clear();
        list->mSelectIndex = -1;
        list->mHighlightIndex = -1;
        list->Invalidate();
    }
    if (mScrollbar != nullptr) mScrollbar->SetMaxValue(GetLineCount());
}

int ListWidget::GetOptimalWidth() {
    int widest = 0;
    if (mFont != nullptr) {
        for (const std::wstring& line : mLines) widest = std::max(widest, mFont->StringWidth(line));
    }
    return widest + 16;
}

// The counterpart of the calculation in Resize: five rows of 20 need 108 pixels, and Resize turns
// 108 back into a page of 5 rows.
int ListWidget::GetOptimalHeight() {
    return GetRowHeight() * GetLineCount() + 2 * kMargin;
}

void ListWidget::SetSelection(int index) {
    for (ListWidget* list : Chain()) {
        list->mSelectIndex = index;
        list->Invalidate();
    }
}

void ListWidget::Draw(Graphics* graphics) {
    graphics->SetColor(GetColor(COLOR_BKG));
    graphics->FillRect(0, 0, mWidth, mHeight);
    const int rowHeight = GetRowHeight();
    if (mFont != nullptr && rowHeight > 0) {
        // Two copies of the graphics carry separate clips: text stays inside the margin on all
        // sides, while selection bars run the full width.
        Graphics text(*graphics);
        text.ClipRect(kMargin, kMargin, mWidth - 2 * kMargin, mHeight - 2 * kMargin);
        text.SetFont(mFont);
        Graphics bar(*graphics);
        bar.ClipRect(0, kMargin, mWidth, mHeight - 2 * kMargin);
        const int first = static_cast<int>(mPosition);
        // The extra row covers one partly visible at the bottom: position 2.9 and page 5.9 show
        // rows up to 8.8, and 2 + 5 + 1 reaches row 8.
        const int last =
            std::min(GetLineCount() - 1, static_cast<int>(mPosition) + static_cast<int>(mPageSize) + 1);
        const int textOffset = mItemHeight == -1 ? 0 : (mItemHeight - mFont->GetHeight()) / 2;
        for (int i = std::max(first, 0); i <= last; ++i) {
            // A row scrolled partly out starts above the clip: row 2 at position 2.5 with rows of
            // 20 gets -10 + 4 = -6.
            const int y = static_cast<int>((i - mPosition) * rowHeight) + kMargin;
            if (i == mSelectIndex || (i == mHighlightIndex && mDrawSelectWhenHighlighted)) {
                bar.SetColor(GetColor(COLOR_SELECT));
                bar.FillRect(0, y, mWidth, rowHeight);
            }
            // The highlight colour wins over the selection's when a row is both. A colour table
            // too short for COLOR_SELECT_TEXT falls back to the row's own colour.
            if (i == mHighlightIndex) {
                text.SetColor(GetColor(COLOR_HILITE));
            } else if (i == mSelectIndex && mColors.size() > COLOR_SELECT_TEXT) {
                text.SetColor(GetColor(COLOR_SELECT_TEXT));
            } else {
                text.SetColor(mLineColors[static_cast<std::size_t>(i)]);
            }
            const std::wstring& line = mLines[static_cast<std::size_t>(i)];
            int x = kMargin;
            if (mJustify == 1) {
                x = (mWidth - mFont->StringWidth(line)) / 2;
            } else if (mJustify != 0) {
                x = mWidth - mFont->StringWidth(line) - kMargin;
            }
            // The ascent is added because the text is placed by its baseline, while y is the top
            // of the row.
            text.DrawString(line, x, y + textOffset + mFont->GetAscent());
        }
    }
    // The outline comes last so that selection bars, which reach both side edges, cannot cover it.
    if (mDrawOutline) {
        graphics->SetColor(GetColor(COLOR_OUTLINE));
        graphics->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

}  // namespace Lyra
