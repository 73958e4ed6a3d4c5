// The image base: cel geometry, the animation record's ownership, the outline and spans built
// from FillRect, and the empty defaults of a plain image.
#include "engine/graphics/image.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace {

using Lyra::Color;
using Lyra::Image;
using Lyra::Rect;

// Records every FillRect it is asked for, with colour and mode.
class FillRecorder : public Image {
public:
    // Must stay an aggregate whose members keep this order, since FillRect below builds one from a
    // braced list of rectangle, colour and mode.
    struct Fill {
        Rect rect;
        Color color;
        int drawMode = 0;
    };
    // Stores the call and draws nothing. The base's DrawRect and FillSpans end in this virtual
    // call, so the order of the records is the order in which the base issued its fills.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override {
        fills.push_back({rect, color, drawMode});
    }
    std::vector<Fill> fills;
};

// Writes the size and the cel grid straight into the fields and leaves the rest at its defaults,
// so the picture has no animation record until a test gives it one.
Image MakeImage(int width, int height, int rows, int cols) {
    Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mCelRows = rows;
    image.mCelCols = cols;
    return image;
}

TEST(Image, DefaultsDescribeAnEmptySingleCelPicture) {
    const Image image;
    EXPECT_FALSE(image.mUsedAsSource);
    EXPECT_TRUE(image.mFilePath.empty());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.mCelRows, 1);
    EXPECT_EQ(image.mCelCols, 1);
    EXPECT_EQ(image.mAnimInfo, nullptr);
}

// A cel's size is the picture's size divided by the grid, rounded down, and its place is (cel %
// cols, cel / cols). Cel 5 of the 64x32 picture with 4 columns is column 1, row 1, so it starts at
// (16, 16). In the 10x7 picture, 10 / 3 and 7 / 2 both give 3, and the last pixel column and row
// belong to no cel.
TEST(Image, CelGeometryTruncatesAndRunsRowByRow) {
    const struct {
        int width, height, rows, cols, cel;
        Rect expected;
    } cases[] = {
        {64, 32, 2, 4, 0, {0, 0, 16, 16}},
        {64, 32, 2, 4, 3, {48, 0, 16, 16}},
        {64, 32, 2, 4, 5, {16, 16, 16, 16}},
        // Past the last cel: below the picture, unchecked.
        {64, 32, 2, 4, 8, {0, 32, 16, 16}},
        {10, 7, 2, 3, 4, {3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        const Image image = MakeImage(c.width, c.height, c.rows, c.cols);
        EXPECT_EQ(image.GetCellRect(c.cel), c.expected) << c.width << "x" << c.height << " cel " << c.cel;
        EXPECT_EQ(image.GetCellWidth(), c.expected.mWidth);
        EXPECT_EQ(image.GetCellHeight(), c.expected.mHeight);
    }
}

TEST(Image, CopyTakesGeometryAndAnIndependentAnimation) {
    Image source = MakeImage(40, 20, 2, 5);
    source.mFilePath = "images/ball";
    source.mUsedAsSource = true;
    source.mAnimInfo = std::make_unique<Lyra::AnimInfo>();
    source.mAnimInfo->mFrameMap = {0, 1, 2};

    // On the heap, so that the copy can be destroyed below while its source is still to be
    // checked.
    auto copy = std::make_unique<Image>(source);
    EXPECT_EQ(copy->mFilePath, "images/ball");
    EXPECT_EQ(copy->GetWidth(), 40);
    EXPECT_EQ(copy->GetHeight(), 20);
    EXPECT_EQ(copy->mCelRows, 2);
    EXPECT_EQ(copy->mCelCols, 5);
    // The mark belongs to the one image that was drawn from: the source has it set, yet the copy
    // starts without it.
    EXPECT_FALSE(copy->mUsedAsSource);
    ASSERT_NE(copy->mAnimInfo, nullptr);
    EXPECT_NE(copy->mAnimInfo.get(), source.mAnimInfo.get());
    // Changing the copy's record and then destroying the copy shows up sharing in either form: a
    // shared map would have gained the 9, and a shared record would be gone before the source is
    // read.
    copy->mAnimInfo->mFrameMap.push_back(9);
    copy.reset();
    ASSERT_NE(source.mAnimInfo, nullptr);
    EXPECT_EQ(source.mAnimInfo->mFrameMap, (std::vector<int>{0, 1, 2}));

    // A picture without a record must copy as one without, so the copy has to test the pointer
    // before it clones what it points to.
    const Image plain = MakeImage(1, 1, 1, 1);
    EXPECT_EQ(Image(plain).mAnimInfo, nullptr);
}

TEST(Image, CopyAttributesTakesCelsAndAnimationOnly) {
    Image target = MakeImage(30, 30, 1, 1);
    target.mFilePath = "kept";
    // The target starts with a record of its own, so the call has to replace one and not just fill
    // an empty pointer.
    target.mAnimInfo = std::make_unique<Lyra::AnimInfo>();
    Image source = MakeImage(8, 8, 3, 2);
    source.mAnimInfo = std::make_unique<Lyra::AnimInfo>();
    source.mAnimInfo->mFrameDelay = 7;

    target.CopyAttributes(&source);
    EXPECT_EQ(target.mCelRows, 3);
    EXPECT_EQ(target.mCelCols, 2);
    // The size stays while the grid changes, so the target's cels are now 30 / 2 = 15 wide and 30
    // / 3 = 10 high, whatever the source's own cel size.
    EXPECT_EQ(target.GetWidth(), 30);
    EXPECT_EQ(target.mFilePath, "kept");
    ASSERT_NE(target.mAnimInfo, nullptr);
    EXPECT_NE(target.mAnimInfo.get(), source.mAnimInfo.get());
    EXPECT_EQ(target.mAnimInfo->mFrameDelay, 7);

    // A source with no record takes the target's away; keeping the old one would leave the new 1
    // by 4 grid with the earlier picture's animation.
    const Image without = MakeImage(8, 8, 1, 4);
    target.CopyAttributes(&without);
    EXPECT_EQ(target.mAnimInfo, nullptr);
    EXPECT_EQ(target.mCelCols, 4);
}

// The far edges are inclusive: a width of 4 from x = 10 covers columns 10 to 14, so top and bottom
// are 5 wide. The sides start one row down and are height - 1 tall, here 2, so no corner is filled
// twice, which would show with a blended colour.
TEST(Image, DrawRectIsFourFillsCoveringBothEdges) {
    const struct {
        Rect rect;
        Rect top, bottom, left, right;
    } cases[] = {
        {{10, 20, 4, 3}, {10, 20, 5, 1}, {10, 23, 5, 1}, {10, 21, 1, 2}, {14, 21, 1, 2}},
        // Height 0: top and bottom coincide, the sides are empty.
        {{0, 5, 2, 0}, {0, 5, 3, 1}, {0, 5, 3, 1}, {0, 6, 1, -1}, {2, 6, 1, -1}},
    };
    const Color color(1, 2, 3, 4);
    for (const auto& c : cases) {
        FillRecorder image;
        image.DrawRect(c.rect, color, 1);
        // Fatal on a mismatch, because the loop below indexes four records.
        ASSERT_EQ(image.fills.size(), 4u);
        const Rect expected[] = {c.top, c.bottom, c.left, c.right};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(image.fills[i].rect, expected[i]) << "fill " << i;
            EXPECT_EQ(image.fills[i].color, color);
            EXPECT_EQ(image.fills[i].drawMode, 1);
        }
    }
}

TEST(Image, FillSpansIsOneRowFillPerSpanInOrder) {
    // Each span is row, first column, width, so {7, 3, 5} becomes Rect(3, 7, 5, 1). The rows are
    // out of order, one span starts at column -1 and is empty, and all still arrive as given:
    // nothing is sorted, clipped or dropped on the way to FillRect.
    const Lyra::Span spans[] = {{7, 3, 5}, {2, -1, 0}, {9, 4, 1}};
    FillRecorder image;
    image.FillSpans(spans, 3, Color(9, 9, 9), 0);
    ASSERT_EQ(image.fills.size(), 3u);
    EXPECT_EQ(image.fills[0].rect, Rect(3, 7, 5, 1));
    EXPECT_EQ(image.fills[1].rect, Rect(-1, 2, 0, 1));
    EXPECT_EQ(image.fills[2].rect, Rect(4, 9, 1, 1));
    EXPECT_EQ(image.fills[2].drawMode, 0);
}

TEST(Image, PlainImageAcceptsEveryOperationAndChangesNothing) {
    Image image;
    Image source = MakeImage(4, 4, 1, 1);
    const Color white(255, 255, 255, 255);
    const Rect rect(0, 0, 4, 4);
    // Three x, y pairs, matching the count of 3 passed to PolyFill3D.
    const int points[] = {0, 0, 4, 0, 4, 4};
    const Lyra::Span span{0, 0, 4};
    const std::uint8_t coverage[16] = {};
    const Lyra::TriVertex triangle[1][3] = {};
    // False reports that nothing was filled; the second call also passes no clip rectangle, which
    // the base has to accept.
    EXPECT_FALSE(image.PolyFill3D(points, 3, &rect, white, 0, 0, 0, false));
    EXPECT_FALSE(image.PolyFill3D(points, 3, nullptr, white, 0, 0, 0, true));
    image.FillRect(rect, white, 0);
    image.DrawRect(rect, white, 0);
    image.ClearRect(rect);
    image.DrawLine(0, 0, 3, 3, white, 0);
    image.DrawLineAA(0, 0, 3, 3, white, 1);
    image.FillSpans(&span, 1, white, 0);
    image.FillScanLinesWithCoverage(&span, 1, white, 0, coverage, 0, 0, 4, 4);
    image.Blt(&source, 0, 0, rect, white, 0);
    image.BltF(&source, 0.5f, 0.5f, rect, rect, white, 0);
    image.BltRotated(&source, 0, 0, rect, rect, white, 0, 1.0, 2, 2);
    image.StretchBlt(&source, rect, rect, rect, white, 0, true);
    image.BltMatrix(&source, 0, 0, Lyra::Matrix3x3(), rect, white, 0, rect, true);
    image.BltTrianglesTex(&source, triangle, 1, rect, white, 0, 0, 0, false);
    image.BltMirror(&source, 0, 0, rect, white, 0);
    image.StretchBltMirror(&source, rect, rect, rect, white, 0, false);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    // The base never marks a source: only the blits of derived images do.
    EXPECT_FALSE(source.mUsedAsSource);
}

}  // namespace
