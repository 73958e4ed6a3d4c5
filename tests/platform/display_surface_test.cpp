// CPU surfaces: layouts and their conversions, refused surfaces, nested locks, fills, same-size and
// scaled blits with and without a source colour key, clipping at every edge, and lost surfaces.
// Every surface has padded rows, and the padding must come through untouched.
#include "platform/display_surface.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "surface_pictures.hpp"

namespace {

using namespace platform;
using namespace surface_test;

// Pairs a layout with the native pixel value behind each picture letter, so one picture written in
// letters can be painted and compared in every layout. The values within a palette must differ
// from each other, or a painted surface could not be read back as letters without doubt.
struct LayoutCase {
    PixelLayout layout;
    Palette palette;  // '.' black, 'A' red, 'B' blue, 'K' green: the colour key
};

// Green has six bits in rgb565 (0x07E0) and five in rgb555 (0x03E0), so the key has its own value
// in each layout. In argb8888 red and blue carry alpha 255, while black and the key carry alpha 0.
const LayoutCase kLayouts[] = {
    {PixelLayout::rgb565, {{'.', 0}, {'A', 0xF800}, {'B', 0x001F}, {'K', 0x07E0}}},
    {PixelLayout::rgb555, {{'.', 0}, {'A', 0x7C00}, {'B', 0x001F}, {'K', 0x03E0}}},
    {PixelLayout::xrgb8888, {{'.', 0}, {'A', 0xFF0000}, {'B', 0x0000FF}, {'K', 0x00FF00}}},
    {PixelLayout::argb8888, {{'.', 0}, {'A', 0xFFFF0000}, {'B', 0xFF0000FF}, {'K', 0x0000FF00}}},
};

// The key stands at the left end, the right end and inside a row, so keyed copies meet it at each
// position. All three rows and all four columns differ, so a copy shifted by one pixel in either
// direction shows in the picture.
const Picture kSource = {
    "ABKA",
    "KBBK",
    "AKAB",
};

// Six by five pixels, larger than kSource both ways, so a copy may land wholly inside or hang over
// any edge. It also serves as the expected result wherever nothing may be written.
const Picture kBlank = {"......", "......", "......", "......", "......"};

// Checks the table in both directions: layout to description, then masks back to layout. A new
// layout needs a row here and an entry in kLayouts to be covered by the picture tests.
TEST(PixelFormats, EachLayoutHasItsMasksBitCountsAndShifts) {
    struct Row {
        PixelLayout layout;
        int bits, bytes;
        std::uint32_t red, green, blue, alpha;
        // The counts and shifts follow from the masks: 0x07E0 has six set bits and its lowest is
        // bit 5, so green is 6 bits with shift 5. A channel with an empty mask has 0 for both.
        int red_bits, green_bits, blue_bits, alpha_bits, red_shift, green_shift, blue_shift, alpha_shift;
    } const rows[] = {
        {PixelLayout::rgb565, 16, 2, 0xF800, 0x07E0, 0x1F, 0, 5, 6, 5, 0, 11, 5, 0, 0},
        {PixelLayout::rgb555, 16, 2, 0x7C00, 0x03E0, 0x1F, 0, 5, 5, 5, 0, 10, 5, 0, 0},
        {PixelLayout::xrgb8888, 32, 4, 0xFF0000, 0xFF00, 0xFF, 0, 8, 8, 8, 0, 16, 8, 0, 0},
        {PixelLayout::argb8888, 32, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 8, 8, 8, 8, 16, 8, 0, 24},
    };
    for (const Row& row : rows) {
        const std::optional<PixelFormat> format = describe_layout(row.layout);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->bits_per_pixel, row.bits);
        EXPECT_EQ(format->bytes_per_pixel, row.bytes);
        EXPECT_EQ(format->red_mask, row.red);
        EXPECT_EQ(format->green_mask, row.green);
        EXPECT_EQ(format->blue_mask, row.blue);
        EXPECT_EQ(format->alpha_mask, row.alpha);
        EXPECT_EQ((std::vector<int>{format->red_bits, format->green_bits, format->blue_bits, format->alpha_bits}),
                  (std::vector<int>{row.red_bits, row.green_bits, row.blue_bits, row.alpha_bits}));
        EXPECT_EQ((std::vector<int>{format->red_shift, format->green_shift, format->blue_shift, format->alpha_shift}),
                  (std::vector<int>{row.red_shift, row.green_shift, row.blue_shift, row.alpha_shift}));
        // The two 32-bit layouts share their red, green and blue masks, so only the alpha mask
        // tells them apart on the way back.
        EXPECT_EQ(layout_from_masks(row.bits, row.red, row.green, row.blue, row.alpha), row.layout);
    }
    // A value outside the enumeration gives an empty optional, which callers must test before they
    // dereference it.
    EXPECT_FALSE(describe_layout(static_cast<PixelLayout>(99)));
}

TEST(PixelFormats, OtherDepthsAndChannelOrdersAreNoLayout) {
    // These are the colour masks of xrgb8888, so the bit depth has to take part in the match as
    // well.
    EXPECT_FALSE(layout_from_masks(24, 0xFF0000, 0xFF00, 0xFF, 0));
    EXPECT_FALSE(layout_from_masks(8, 0xE0, 0x1C, 0x03, 0));
    EXPECT_FALSE(layout_from_masks(32, 0xFF, 0xFF00, 0xFF0000, 0)) << "blue and red swapped";
    EXPECT_FALSE(layout_from_masks(16, 0xF800, 0x07E0, 0x1F, 0x1)) << "an alpha bit inside green";
}

// Narrowing drops the low bits of a channel and widening puts zeros in their place, so a value
// that went through a 16-bit layout may come back darker, as red 255 does here as 0xF8.
TEST(PixelFormats, ChannelsConvertToNativeAndBackWithZeroLowBits) {
    struct Row {
        PixelLayout layout;
        // For rgb565: 255 >> 3 is 31, shifted by 11 gives 0xF800; 128 >> 2 is 32, shifted by 5
        // gives 0x0400; 8 >> 3 is 1. Together they make 0xFC01. In rgb555 green is 128 >> 3 = 16,
        // shifted by 5, and red is shifted by 10, which makes 0x7E01.
        std::uint32_t native;     // of red 255, green 128, blue 8
        // Red 31 << 3 gives 0xF8, not 0xFF, because the top bits are not repeated into the low
        // ones. Layouts without alpha read back as opaque.
        std::uint32_t widened;    // that native value read back as 0xAARRGGBB
    } const rows[] = {
        {PixelLayout::rgb565, 0xFC01, 0xFFF88008},
        {PixelLayout::rgb555, 0x7E01, 0xFFF88008},
        {PixelLayout::xrgb8888, 0xFF8008, 0xFFFF8008},
        {PixelLayout::argb8888, 0xFFFF8008, 0xFFFF8008},
    };
    for (const Row& row : rows) {
        const PixelFormat format = *describe_layout(row.layout);
        EXPECT_EQ(format.native_from_rgb(255, 128, 8), row.native) << format.bits_per_pixel;
        EXPECT_EQ(format.argb_from_native(row.native), row.widened) << format.bits_per_pixel;
    }
    // An empty mask has no lowest set bit to find, so 0 is the agreed answer; the alpha columns of
    // the layouts without alpha rely on it.
    EXPECT_EQ(mask_bits(0), 0);
    EXPECT_EQ(mask_shift(0), 0);
    EXPECT_EQ(mask_bits(0x0F0), 4);
    EXPECT_EQ(mask_shift(0x0F0), 4);
}

TEST(Surfaces, ImpossibleSurfacesAreRefusedWithAReason) {
    // Each entry breaks one rule while its other values are acceptable. A pitch of 0 asks for rows
    // without padding, and any other pitch must hold a whole row: four rgb565 pixels need 8 bytes,
    // so 7 is refused.
    const SurfaceSpec refused[] = {
        {4, 4, static_cast<PixelLayout>(99), 0},
        {0, 4, PixelLayout::rgb565, 0},
        {4, -1, PixelLayout::rgb565, 0},
        {Surface::kMaxSide + 1, 1, PixelLayout::xrgb8888, 0},
        {4, 4, PixelLayout::xrgb8888, 15},  // a row needs 16 bytes
        {4, 4, PixelLayout::rgb565, 7},
    };
    for (const SurfaceSpec& spec : refused) {
        // Declared anew for each entry, so a reason left by an earlier refusal cannot satisfy the
        // check.
        std::string error;
        EXPECT_EQ(Surface::create(spec, &error), nullptr) << spec.width << " x " << spec.height;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    const auto tight = Surface::create({3, 2, PixelLayout::rgb555, 0}, &error);
    ASSERT_TRUE(tight) << error;
    // Three pixels of two bytes each: the pitch is exactly the row, with no rounding up to a
    // multiple of four.
    EXPECT_EQ(tight->pitch_bytes(), 6);
    EXPECT_EQ(tight->pixel(2, 1), 0u) << "a new surface is black";
}

// Locks are counted, not exclusive: a second lock succeeds and hands out the same memory, and the
// surface stays busy until every lock has been given back.
TEST(Surfaces, LocksNestAndTheCountNeverGoesBelowZero) {
    const auto surface = make_surface(3, 2, PixelLayout::xrgb8888, 4);
    LockedBits first, second;
    ASSERT_EQ(surface->lock(first), SurfaceResult::ok);
    ASSERT_EQ(surface->lock(second), SurfaceResult::ok);
    EXPECT_EQ(surface->lock_count(), 2);
    EXPECT_EQ(first.bits, second.bits);
    // Three pixels of 4 bytes make 12, and the 4 bytes of padding bring the pitch to 16. Callers
    // must step rows by the pitch, not by the width.
    EXPECT_EQ(first.pitch_bytes, 16);
    EXPECT_EQ(surface->fill(surface->bounds(), 1), SurfaceResult::busy) << "a locked surface takes no fill";
    EXPECT_EQ(surface->unlock(), SurfaceResult::ok);
    EXPECT_EQ(surface->unlock(), SurfaceResult::ok);
    // One unlock too many is reported and leaves the count at 0. If it fell to -1, the next lock
    // would bring it to 0 and the surface would look unlocked while its bits were in use.
    EXPECT_EQ(surface->unlock(), SurfaceResult::not_locked);
    EXPECT_EQ(surface->lock_count(), 0);
    EXPECT_EQ(surface->fill(surface->bounds(), 1), SurfaceResult::ok);
}

// Right and bottom are exclusive: {1, 1, 4, 3} covers columns 1 to 3 and rows 1 to 2. Rectangles
// that are empty or lie wholly outside succeed and write nothing.
TEST(Surfaces, FillsWriteOnlyTheRectangleInsideTheSurface) {
    struct Case {
        Rect rect;
        Picture expected;
    } const cases[] = {
        {{1, 1, 4, 3}, {"......", ".AAA..", ".AAA..", "......", "......"}},
        {{-3, -2, 2, 2}, {"AA....", "AA....", "......", "......", "......"}},
        {{4, 3, 40, 30}, {"......", "......", "......", "....AA", "....AA"}},
        {{2, 2, 2, 5}, kBlank},  // empty
        {{7, 0, 9, 5}, kBlank},  // beyond the right edge
    };
    for (const LayoutCase& layout : kLayouts) {
        for (const Case& c : cases) {
            const auto surface = make_surface(6, 5, layout.layout, 6);
            paint(*surface, kBlank, layout.palette);
            EXPECT_EQ(surface->fill(c.rect, layout.palette.at('A')), SurfaceResult::ok);
            EXPECT_EQ(picture_of(*surface, layout.palette), c.expected)
                << static_cast<int>(layout.layout) << " fill " << c.rect.left << "," << c.rect.top;
            EXPECT_TRUE(padding_untouched(*surface));
        }
    }
    const auto surface = make_surface(2, 2, PixelLayout::rgb565, 2);
    // Right 0 is less than left 1. An inverted rectangle is an error, unlike an empty one, where
    // the two sides are equal.
    EXPECT_EQ(surface->fill({1, 1, 0, 2}, 1), SurfaceResult::invalid_rect);
}

// One same-size copy of kSource onto kBlank; the destination is where the top left corner of
// source_rect lands, before any clipping.
struct BlitCase {
    const char* name;
    Rect source_rect;
    Point destination;
    BlitKey key;
    Picture expected;
};

// Clipping must move both sides together. With destination x = -2 the first two source columns are
// lost, so row "ABKA" leaves "KA" at column 0. With source_rect starting at (-1, -1) the first
// valid pixel is (0, 0), and it lands at (1, 1), not at the destination corner (0, 0).
const BlitCase kBlits[] = {
    {"inside", {0, 0, 4, 3}, {1, 1}, BlitKey::none, {"......", ".ABKA.", ".KBBK.", ".AKAB.", "......"}},
    {"inside keyed", {0, 0, 4, 3}, {1, 1}, BlitKey::source, {"......", ".AB.A.", "..BB..", ".A.AB.", "......"}},
    {"left edge", {0, 0, 4, 3}, {-2, 0}, BlitKey::none, {"KA....", "BK....", "AB....", "......", "......"}},
    {"right edge keyed", {0, 0, 4, 3}, {4, 2}, BlitKey::source, {"......", "......", "....AB", ".....B", "....A."}},
    {"top edge", {0, 0, 4, 3}, {2, -2}, BlitKey::none, {"..AKAB", "......", "......", "......", "......"}},
    {"bottom edge", {0, 0, 4, 3}, {0, 3}, BlitKey::none, {"......", "......", "......", "ABKA..", "KBBK.."}},
    {"all outside", {0, 0, 4, 3}, {6, 0}, BlitKey::none, kBlank},
    {"source rect past the source", {-1, -1, 2, 2}, {0, 0}, BlitKey::none, {"......", ".AB...", ".KB...", "......", "......"}},
    {"part of the source", {1, 1, 3, 3}, {3, 0}, BlitKey::none, {"...BB.", "...KA.", "......", "......", "......"}},
};

TEST(Surfaces, SameSizeBlitsCopyKeyAndClipToBothSurfaces) {
    for (const LayoutCase& layout : kLayouts) {
        for (const BlitCase& c : kBlits) {
            const auto source = make_surface(4, 3, layout.layout, 8);
            const auto target = make_surface(6, 5, layout.layout, 4);
            paint(*source, kSource, layout.palette);
            paint(*target, kBlank, layout.palette);
            // The key is set for the unkeyed cases too: they must still copy 'K', so a key takes
            // effect only when the blit asks for it.
            source->set_source_colour_key(layout.palette.at('K'));
            EXPECT_EQ(target->blit(*source, c.source_rect, c.destination, c.key), SurfaceResult::ok) << c.name;
            EXPECT_EQ(picture_of(*target, layout.palette), c.expected) << c.name << " in layout " << static_cast<int>(layout.layout);
            EXPECT_TRUE(padding_untouched(*target)) << c.name;
            // A copy that wrote through the wrong row pointer could damage the source, so its
            // padding is checked as well.
            EXPECT_TRUE(padding_untouched(*source)) << c.name;
        }
    }
}

// The two greens and the key differ only in their top byte (0x00, 0x5A and 0x77), which holds no
// colour in xrgb8888. Comparing all 32 bits would match neither green and copy both; the expected
// "A.." needs the byte masked off on both sides.
TEST(Surfaces, TheKeyIgnoresTheUnusedTopByteOfXrgb) {
    const Palette palette = {{'.', 0}, {'K', 0x00FF00}, {'k', 0x5A00FF00}, {'A', 0xFF0000}};
    const auto source = make_surface(3, 1, PixelLayout::xrgb8888, 4);
    const auto target = make_surface(3, 1, PixelLayout::xrgb8888, 4);
    paint(*source, {"AkK"}, palette);
    paint(*target, {"..."}, palette);
    source->set_source_colour_key(0x7700FF00);
    ASSERT_EQ(target->blit(*source, source->bounds(), {0, 0}, BlitKey::source), SurfaceResult::ok);
    EXPECT_EQ(picture_of(*target, palette), (Picture{"A.."}));
}

// Keyed copies of random rows against the plain rule, pixel by pixel: a source pixel whose
// significant bits equal the key leaves the target alone, any other is copied whole. Rows of up to
// 70 pixels mix long stretches without the key, stretches wholly of it and single pixels, and
// start at every offset, so every grouping the copy may take meets every kind of neighbour.
TEST(Surfaces, KeyedBlitsOfRandomRowsCopyExactlyThePixelsThatAreNotTheKey) {
    // A fixed seed gives the same rows on each run, so the layout and trial printed on failure are
    // enough to find the case again.
    std::mt19937 random(2718);
    for (const LayoutCase& layout : kLayouts) {
        const std::uint32_t key = layout.palette.at('K');
        const int bytes = describe_layout(layout.layout)->bytes_per_pixel;
        // The comparisons below mask the pixel but not the key, so the key itself must have no
        // bits outside this mask.
        const std::uint32_t significant = describe_layout(layout.layout)->significant_mask();
        for (int trial = 0; trial < 300; ++trial) {
            // Widths run from 1 to 70 and heights from 1 to 4. The target is 9 pixels wider, so
            // the largest offset, 9, still fits and nothing is clipped.
            const int width = 1 + static_cast<int>(random() % 70), height = 1 + static_cast<int>(random() % 4);
            const auto source = make_surface(width, height, layout.layout, 4 * static_cast<int>(random() % 3));
            const auto target = make_surface(width + 9, height, layout.layout, 4);
            source->set_source_colour_key(key);
            for (int y = 0; y < height; ++y) {
                // Kept across the pixels of a row: a value repeats until it is drawn again, which
                // is what makes the runs.
                std::uint32_t value = 0;
                for (int x = 0; x < width; ++x) {
                    // Runs of one kind: the key (its unused bits varied), or colours that are not it.
                    if (x == 0 || random() % 6 == 0)
                        value = random() % 2 == 0 ? key | (random() & ~significant) : static_cast<std::uint32_t>(random());
                    // Changes colour within stretches that are not the key, while stretches of the
                    // key stay whole. The new value may by chance be the key, which the expected
                    // rows allow for.
                    if ((value & significant) != key && random() % 5 == 0) value = static_cast<std::uint32_t>(random());
                    // Takes the low bytes of the value, which come first in memory on a
                    // little-endian machine; for 16-bit layouts the upper half is dropped.
                    std::memcpy(source->row(y) + x * bytes, &value, static_cast<std::size_t>(bytes));
                }
                for (int x = 0; x < width + 9; ++x) {
                    // Noise instead of black makes both mistakes visible: a pixel wrongly skipped
                    // keeps its noise, and one wrongly written loses it.
                    const auto noise = static_cast<std::uint32_t>(random());
                    std::memcpy(target->row(y) + x * bytes, &noise, static_cast<std::size_t>(bytes));
                }
                // The rows are written directly here, not through paint, so the padding gets its
                // sentinel here for the check after the blit.
                std::memset(target->row(y) + (width + 9) * bytes, kPaddingSentinel,
                            static_cast<std::size_t>(target->pitch_bytes() - (width + 9) * bytes));
            }
            const int offset = static_cast<int>(random() % 10);
            std::vector<std::uint8_t> expected;
            // Must run before the blit, since it starts from what the target holds now. The bytes
            // outside the copied span stay in the expected rows, so writes beside it are caught
            // too.
            for (int y = 0; y < height; ++y) {
                std::vector<std::uint8_t> row(target->row(y), target->row(y) + (width + 9) * bytes);
                for (int x = 0; x < width; ++x) {
                    std::uint32_t value = 0;
                    std::memcpy(&value, source->row(y) + x * bytes, static_cast<std::size_t>(bytes));
                    if ((value & significant) != key)
                        std::memcpy(row.data() + (x + offset) * bytes, &value, static_cast<std::size_t>(bytes));
                }
                expected.insert(expected.end(), row.begin(), row.end());
            }
            ASSERT_EQ(target->blit(*source, source->bounds(), {offset, 0}, BlitKey::source), SurfaceResult::ok);
            std::vector<std::uint8_t> actual;
            for (int y = 0; y < height; ++y)
                actual.insert(actual.end(), target->row(y), target->row(y) + (width + 9) * bytes);
            ASSERT_EQ(actual, expected) << "layout " << static_cast<int>(layout.layout) << ", trial " << trial;
            ASSERT_TRUE(padding_untouched(*target));
        }
    }
}

// The first copy overlaps itself one pixel to the right. Moving pixel by pixel from the left would
// read the 'A' just written and smear it to "AAAA."; the right answer is "AABK.". The second copy
// then takes "ABK" from columns 1 to 3 of that result to row 1.
TEST(Surfaces, ABlitWithinOneSurfaceCopiesAsIfThroughABuffer) {
    const Palette palette = {{'.', 0}, {'A', 0xF800}, {'B', 0x001F}, {'K', 0x07E0}};
    const auto surface = make_surface(5, 2, PixelLayout::rgb565, 2);
    paint(*surface, {"ABK..", "....."}, palette);
    ASSERT_EQ(surface->blit(*surface, {0, 0, 3, 1}, {1, 0}), SurfaceResult::ok);
    ASSERT_EQ(surface->blit(*surface, {1, 0, 4, 1}, {0, 1}), SurfaceResult::ok);
    EXPECT_EQ(picture_of(*surface, palette), (Picture{"AABK.", "ABK.."}));
}

// The scale comes from the full rectangles, and clipping only chooses which target pixels are
// written. For {-2, -2, 2, 2} the visible part is the lower right quarter of the doubled picture,
// so it shows source pixel (1, 1). With source_rect {-1, 0, 1, 1} over four pixels, the source
// columns are -1, -1, 0, 0: the first two lie outside and leave the target alone, the others give
// 'A'.
TEST(Surfaces, ScaledBlitsTakeTheNearestPixelAndClipWithoutShifting) {
    const Picture small = {"AB", "KA"};
    struct Case {
        const char* name;
        Rect source_rect, destination_rect;
        BlitKey key;
        Picture expected;
    } const cases[] = {
        {"doubled", {0, 0, 2, 2}, {0, 0, 4, 4}, BlitKey::none, {"AABB.", "AABB.", "KKAA.", "KKAA.", "....."}},
        {"doubled keyed", {0, 0, 2, 2}, {0, 0, 4, 4}, BlitKey::source, {"AABB.", "AABB.", "..AA.", "..AA.", "....."}},
        {"past the top left", {0, 0, 2, 2}, {-2, -2, 2, 2}, BlitKey::none, {"AA...", "AA...", ".....", ".....", "....."}},
        {"past the bottom right", {0, 0, 2, 2}, {3, 2, 7, 6}, BlitKey::none, {".....", ".....", "...AA", "...AA", "...KK"}},
        {"halved", {0, 0, 2, 2}, {1, 1, 2, 2}, BlitKey::none, {".....", ".A...", ".....", ".....", "....."}},
        {"stretched across", {1, 0, 2, 2}, {0, 4, 5, 5}, BlitKey::none, {".....", ".....", ".....", ".....", "BBBBB"}},
        {"source past its surface", {-1, 0, 1, 1}, {0, 0, 4, 1}, BlitKey::none, {"..AA.", ".....", ".....", ".....", "....."}},
    };
    for (const LayoutCase& layout : kLayouts) {
        for (const Case& c : cases) {
            const auto source = make_surface(2, 2, layout.layout, 4);
            const auto target = make_surface(5, 5, layout.layout, 8);
            paint(*source, small, layout.palette);
            paint(*target, {".....", ".....", ".....", ".....", "....."}, layout.palette);
            source->set_source_colour_key(layout.palette.at('K'));
            EXPECT_EQ(target->blit_scaled(*source, c.source_rect, c.destination_rect, c.key), SurfaceResult::ok) << c.name;
            EXPECT_EQ(picture_of(*target, layout.palette), c.expected) << c.name << " in layout " << static_cast<int>(layout.layout);
            EXPECT_TRUE(padding_untouched(*target)) << c.name;
        }
    }
}

// Blits do not convert between layouts, but argb8888 to xrgb8888 passes because their colour bits
// agree.
TEST(Surfaces, BlitsRefuseWhatTheyCannotDo) {
    const auto rgb565 = make_surface(4, 4, PixelLayout::rgb565, 0);
    const auto rgb555 = make_surface(4, 4, PixelLayout::rgb555, 0);
    const auto xrgb = make_surface(4, 4, PixelLayout::xrgb8888, 0);
    const auto argb = make_surface(4, 4, PixelLayout::argb8888, 0);
    // The calls run in order while the array is built. The key is looked up on the source, so a
    // keyed blit from a surface without one is refused. A destination of 1 << 30 is an error,
    // whereas one just past the edge is merely clipped away. A surface may be copied onto itself
    // at the same size, but not scaled onto itself.
    struct Case {
        const char* name;
        SurfaceResult got, expected;
    } const cases[] = {
        {"565 from 555", rgb565->blit(*rgb555, {0, 0, 4, 4}, {0, 0}), SurfaceResult::format_mismatch},
        {"xrgb from 565 scaled", xrgb->blit_scaled(*rgb565, {0, 0, 4, 4}, {0, 0, 2, 2}), SurfaceResult::format_mismatch},
        {"xrgb from argb", xrgb->blit(*argb, {0, 0, 4, 4}, {0, 0}), SurfaceResult::ok},
        {"keyed without a key", xrgb->blit(*argb, {0, 0, 4, 4}, {0, 0}, BlitKey::source), SurfaceResult::no_colour_key},
        {"inverted source", xrgb->blit(*argb, {3, 0, 1, 4}, {0, 0}), SurfaceResult::invalid_rect},
        {"inverted destination", xrgb->blit_scaled(*argb, {0, 0, 4, 4}, {0, 4, 4, 0}), SurfaceResult::invalid_rect},
        {"far destination", xrgb->blit(*argb, {0, 0, 4, 4}, {1 << 30, 0}), SurfaceResult::invalid_rect},
        {"scaled onto itself", xrgb->blit_scaled(*xrgb, {0, 0, 2, 2}, {0, 0, 4, 4}), SurfaceResult::invalid_rect},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name << ": " << result_name(c.got);
}

TEST(Surfaces, ALostSurfaceRefusesLocksFillsAndBlitsUntilRestored) {
    const auto lost = make_surface(4, 4, PixelLayout::rgb565, 2);
    const auto other = make_surface(4, 4, PixelLayout::rgb565, 2);
    LockedBits bits;
    ASSERT_EQ(lost->lock(bits), SurfaceResult::ok);
    // Marked lost while locked, because the holder of a lock must still be able to give it back
    // afterwards.
    lost->mark_lost();
    EXPECT_TRUE(lost->is_lost());
    EXPECT_EQ(lost->unlock(), SurfaceResult::ok) << "the lock taken before still balances";
    // Each kind of blit is tried with the lost surface as target and as source, since either side
    // being lost must stop it.
    const SurfaceResult refused[] = {
        lost->lock(bits),
        lost->fill({0, 0, 2, 2}, 1),
        lost->blit(*other, {0, 0, 4, 4}, {0, 0}),
        other->blit(*lost, {0, 0, 4, 4}, {0, 0}),
        lost->blit_scaled(*other, {0, 0, 4, 4}, {0, 0, 2, 2}),
        other->blit_scaled(*lost, {0, 0, 4, 4}, {0, 0, 2, 2}),
    };
    for (const SurfaceResult result : refused) EXPECT_EQ(result, SurfaceResult::lost) << result_name(result);
    // A refused lock must not be counted; its caller has nothing to unlock, and the surface would
    // stay busy after the restore.
    EXPECT_EQ(lost->lock_count(), 0);
    lost->restore();
    EXPECT_FALSE(lost->is_lost());
    // Fills the pixels again before reading them, so the test does not depend on what a restored
    // surface holds.
    EXPECT_EQ(lost->fill({0, 0, 2, 2}, 0x1234), SurfaceResult::ok);
    EXPECT_EQ(other->blit(*lost, {0, 0, 4, 4}, {0, 0}), SurfaceResult::ok);
    EXPECT_EQ(other->pixel(1, 1), 0x1234u);
    ASSERT_EQ(lost->lock(bits), SurfaceResult::ok);
    EXPECT_EQ(lost->unlock(), SurfaceResult::ok);
}

}  // namespace
