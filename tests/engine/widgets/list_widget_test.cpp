// The list widget: alphabetical insertion, chains of lists sharing their rows, sorting with
// padded numeric keys, selection and highlight (kept valid when rows go), row hit testing, the
// wheel through an attached scroll bar, sizes and the rows it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/list_widget.hpp"
#include "engine/widgets/scrollbar.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::Color;
using Lyra::ListWidget;

class NotingList : public Lyra::ListListener {
public:
    void ListLineClicked(int id, int line, int clicks) override {
        log.push_back("click " + std::to_string(id) + " " + std::to_string(line) + " " +
                      std::to_string(clicks));
    }
    void ListClosed(int id) override { log.push_back("closed " + std::to_string(id)); }
    void ListHighlightChanged(int id, int from, int to) override {
        log.push_back("hilite " + std::to_string(id) + " " + std::to_string(from) + ">" + std::to_string(to));
    }
    std::vector<std::string> log;
};

std::vector<std::wstring> Rows(ListWidget& list) {
    return list.mLines;
}

class ListTest : public ManagerTest {
protected:
    ListTest() {
        list.Resize(100, 100, 200, 88);  // (88 - 8) / 16 = 5 rows a page
        manager.AddWidget(&list);
    }
    ~ListTest() override { manager.RemoveAllWidgets(false, false); }

    BoxFont font;
    NotingList listener;
    ListWidget list{1, &font, &listener};
};

TEST_F(ListTest, AlphabeticalLinesGoBeforeTheFirstGreaterRowAndAfterEqualOnes) {
    std::vector<int> at;
    for (const wchar_t* text : {L"b", L"a", L"c", L"b"}) at.push_back(list.AddLine(text, true));
    EXPECT_EQ(at, (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{L"a", L"b", L"b", L"c"}));
    EXPECT_EQ(list.AddLine(L"A", false), 4);
    EXPECT_EQ(list.FindLine(L"b"), 1);
    EXPECT_EQ(list.FindLine(L"z"), -1);
    EXPECT_EQ(list.mLineColors.size(), 5u);
}

TEST_F(ListTest, AChainSharesItsRowsAndTakesTheAddingListsColour) {
    NotingList otherListener;
    ListWidget second(2, &font, &otherListener);
    list.mChildList = &second;
    second.mParentList = &list;
    second.SetColor(ListWidget::COLOR_TEXT, Color(9, 9, 9));
    second.AddLine(L"x", false);
    list.AddLine(L"y", false);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{L"-", L"y"}));
    EXPECT_EQ(Rows(second), (std::vector<std::wstring>{L"x", L"-"}));
    EXPECT_EQ(list.mLineColors[0], Color(9, 9, 9));
    EXPECT_EQ(second.mLineColors[0], Color(9, 9, 9));
    EXPECT_EQ(second.mLineColors[1], Color(0, 0, 0));
    second.SetSelection(1);
    EXPECT_EQ(list.mSelectIndex, 1);
    second.RemoveLine(0);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{L"y"}));
    EXPECT_EQ(list.mSelectIndex, 0);  // the selected row moved up and stays selected
    second.ScrollPositionChanged(0, 3.0);
    EXPECT_EQ(second.mPosition, 3.0);
    EXPECT_EQ(list.mPosition, 0.0);  // only the rest of the chain follows
    list.ScrollPositionChanged(0, 2.0);
    EXPECT_EQ(second.mPosition, 2.0);
}

TEST_F(ListTest, SortingPadsNumericKeysAndKeepsEqualKeysInOrder) {
    const struct {
        int places;
        bool ascending;
        std::vector<std::wstring> sorted;
    } cases[] = {
        // "007" < "00b" < "010": the letter is padded too.
        {3, true, {L"7", L"b", L"10", L"10"}},
        {0, true, {L"10", L"10", L"7", L"b"}},
        {3, false, {L"10", L"10", L"b", L"7"}},
    };
    for (const auto& c : cases) {
        list.RemoveAllLines();
        for (const wchar_t* text : {L"10", L"b", L"7", L"10"}) list.AddLine(text, false);
        list.SetLineColor(2, Color(1, 2, 3));  // the "7"
        list.mMaxNumericPlaces = c.places;
        list.Sort(c.ascending);
        EXPECT_EQ(Rows(list), c.sorted) << c.places << c.ascending;
        EXPECT_EQ(list.mLineColors[static_cast<std::size_t>(list.FindLine(L"7"))], Color(1, 2, 3));
    }
}

TEST_F(ListTest, TheMouseHighlightsRowsAndAPressReportsTheHighlightedOne) {
    for (const wchar_t* text : {L"a", L"b", L"c"}) list.AddLine(text, false);
    const struct {
        int y, highlight;
    } cases[] = {{100, 0}, {119, 0}, {120, 1}, {151, 2}, {152, -1}, {187, -1}};
    for (const auto& c : cases) {
        manager.MouseMove(150, c.y);
        EXPECT_EQ(list.mHighlightIndex, c.highlight) << c.y;
    }
    listener.log.clear();
    manager.MouseDown(150, 180, 1);  // on nothing: no report
    manager.MouseUp(150, 180, 1);
    manager.MouseMove(150, 130);
    manager.MouseDown(150, 130, -2);  // a right double press reports like a left one
    manager.MouseUp(150, 130, -1);
    manager.MouseMove(500, 500);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"hilite 1 -1>1", "click 1 1 2", "hilite 1 1>-1"}));
}

TEST_F(ListTest, RemovingRowsNeverLeavesAnIndexPastThem) {
    for (const wchar_t* text : {L"a", L"b", L"c", L"d"}) list.AddLine(text, false);
    manager.MouseMove(150, 160);  // row 3
    list.SetSelection(2);
    listener.log.clear();
    list.RemoveLine(3);
    EXPECT_EQ(list.mHighlightIndex, -1);
    EXPECT_EQ(list.mSelectIndex, 2);
    list.RemoveLine(2);
    EXPECT_EQ(list.mSelectIndex, -1);
    list.SetSelection(1);
    list.RemoveLine(0);
    EXPECT_EQ(list.mSelectIndex, 0);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"hilite 1 3>-1"}));
    // A press now reports nothing rather than a row that is gone.
    manager.MouseDown(150, 160, 1);
    manager.MouseUp(150, 160, 1);
    EXPECT_EQ(listener.log.size(), 1u);
    // Out-of-range rows read as empty and change nothing.
    EXPECT_EQ(list.GetLineText(7), L"");
    list.SetLineText(-1, L"x");
    list.RemoveLine(9);
    EXPECT_EQ(Rows(list), (std::vector<std::wstring>{L"b"}));

    list.SetSelection(0);
    list.RemoveAllLines();
    EXPECT_EQ(list.mSelectIndex, -1);
    EXPECT_EQ(list.mHighlightIndex, -1);
    EXPECT_EQ(listener.log.size(), 1u);  // no highlight change reported
}

TEST_F(ListTest, TheScrollBarFollowsTheRowsAndTheWheelMovesFiveRows) {
    Lyra::ScrollbarWidget bar(9, &list);
    list.mScrollbar = &bar;
    manager.AddWidget(&bar);
    bar.ResizeScrollbar(300, 100, 20, 88);
    list.Resize(100, 100, 200, 89);  // 81 / 16 rows a page
    EXPECT_DOUBLE_EQ(bar.mPageSize, 81.0 / 16.0);
    for (int i = 0; i < 20; ++i) list.AddLine(std::to_wstring(i), false);
    EXPECT_EQ(bar.mMaxValue, 20);
    manager.SetFocus(&list);
    manager.MouseWheel(-1);
    EXPECT_EQ(list.mPosition, 5.0);
    manager.MouseWheel(-3);
    EXPECT_EQ(list.mPosition, 10.0);
    manager.MouseWheel(2);
    EXPECT_EQ(list.mPosition, 5.0);
    list.RemoveLine(-1);  // no row goes, but the maximum is set again
    bar.mMaxValue = 0;
    list.RemoveLine(-1);
    EXPECT_EQ(bar.mMaxValue, 20);
    manager.RemoveWidget(&bar);
}

TEST_F(ListTest, SizesAndPageSize) {
    EXPECT_EQ(list.GetOptimalWidth(), 16);
    EXPECT_EQ(list.GetOptimalHeight(), 8);
    list.AddLine(L"abc", false);
    list.AddLine(L"abcde", false);
    EXPECT_EQ(list.GetOptimalWidth(), 40 + 16);
    EXPECT_EQ(list.GetOptimalHeight(), 2 * 16 + 8);
    list.Resize(0, 0, 100, 24);  // not more than a row and the margins
    EXPECT_EQ(list.mPageSize, 1.0);
    list.Resize(0, 0, 100, 25);
    EXPECT_DOUBLE_EQ(list.mPageSize, 17.0 / 16.0);
}

TEST_F(ListTest, LeavingTheTreeTellsTheListener) {
    listener.log.clear();
    manager.RemoveWidget(&list);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"closed 1"}));
}

TEST_F(ListTest, DrawnRowsTakeTheHighlightSelectionAndLineColours) {
    std::vector<std::string> drawn;
    BoxFont noting(&drawn);
    list.mFont = &noting;
    list.Resize(0, 0, 100, 56);  // three rows visible
    for (const wchar_t* text : {L"a", L"b", L"c", L"d", L"e"}) list.AddLine(text, false);
    list.mHighlightIndex = 1;
    list.SetSelection(2);
    list.SetLineColor(L"a", Color(1, 1, 1));
    list.mPosition = 1.0;
    list.mJustify = 1;
    Canvas canvas(100, 56);
    Lyra::Graphics graphics(&canvas.mImage);
    list.Draw(&graphics);
    // Rows 1 to 4 lie in the window (the last one under the bottom margin, clipped).
    EXPECT_EQ(drawn, (std::vector<std::string>{"b@46,16", "c@46,32", "d@46,48", "e@46,64"}));
    EXPECT_EQ(canvas.Pixel(10, 25), 0x000080u);  // the selection bar behind row 2
    EXPECT_EQ(canvas.Pixel(46, 7), 0x00C000u);   // the highlighted row's text
    EXPECT_EQ(canvas.Pixel(46, 23), 0xFFFFFFu);  // the selected row's text
    EXPECT_EQ(canvas.Pixel(46, 53), 0xFFFFFFu);  // row 4 lies under the margin: clipped
}

}  // namespace
}  // namespace widget_test
