// The software cursor's painter: the picture composed by its alpha over the cursor area in the
// screen's layout, cut to the area.
#include "engine/graphics/image_cursor_painter.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/memory_image.hpp"
#include "platform/display_surface.hpp"

namespace {

using Lyra::ImageCursorPainter;
using Lyra::MemoryImage;

std::unique_ptr<platform::Surface> Area(platform::PixelLayout layout, std::uint32_t native_fill) {
    std::string error;
    auto surface = platform::Surface::create({4, 3, layout, 0}, &error);
    EXPECT_NE(surface, nullptr) << error;
    if (surface != nullptr) surface->fill(surface->bounds(), native_fill);
    return surface;
}

TEST(ImageCursorPainter, ComposesThePictureByItsAlphaAndCutsItToTheArea) {
    // Opaque red, half green (alpha 128), transparent; then a row of opaque blue. Half green over
    // grey 0x40: (0x40 * 127) / 255 = 31 and (255 * 128 + 0x40 * 127) / 255 = 159.
    const std::uint32_t picture[6] = {0xFFFF0000, 0x8000FF00, 0x00FFFFFF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    MemoryImage cursor(nullptr);
    cursor.Create(3, 2);
    cursor.SetBits(picture, 3, 2, true);
    const struct {
        platform::PixelLayout layout;
        std::uint32_t grey, red, halfGreenOverGrey, blue;
    } cases[] = {
        {platform::PixelLayout::xrgb8888, 0x404040, 0xFF0000, 0x1F9F1F, 0x0000FF},
        // 565: grey 0x40 keeps 0x40 in every channel; half green over it is (31, 159, 31), stored as
        // the top 5, 6 and 5 bits.
        {platform::PixelLayout::rgb565, 0x4208, 0xF800, 0x1CE3, 0x001F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        auto area = Area(c.layout, c.grey);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(ImageCursorPainter().PictureSize(&cursor).x, 3);
        // Placed one pixel left of the area: the picture's first column is cut off.
        ImageCursorPainter().Draw(&cursor, *area, {-1, 1});
        EXPECT_EQ(area->pixel(0, 1) & area->format().significant_mask(), c.halfGreenOverGrey);
        EXPECT_EQ(area->pixel(1, 1) & area->format().significant_mask(), c.grey);  // transparent
        EXPECT_EQ(area->pixel(0, 2) & area->format().significant_mask(), c.blue);
        EXPECT_EQ(area->pixel(1, 2) & area->format().significant_mask(), c.blue);
        EXPECT_EQ(area->pixel(2, 2) & area->format().significant_mask(), c.grey);
        EXPECT_EQ(area->pixel(0, 0) & area->format().significant_mask(), c.grey);
        // Placed at the origin, the red corner shows.
        ImageCursorPainter().Draw(&cursor, *area, {0, 0});
        EXPECT_EQ(area->pixel(0, 0) & area->format().significant_mask(), c.red);
        EXPECT_EQ(area->lock_count(), 0);
    }
}

TEST(ImageCursorPainter, NoPictureOrAPictureOutsideTheAreaDrawsNothing) {
    auto area = Area(platform::PixelLayout::xrgb8888, 0x123456);
    ASSERT_NE(area, nullptr);
    MemoryImage cursor(nullptr);
    const std::uint32_t white[1] = {0xFFFFFFFF};
    cursor.SetBits(white, 1, 1, true);
    ImageCursorPainter().Draw(nullptr, *area, {0, 0});
    ImageCursorPainter().Draw(&cursor, *area, {4, 0});
    ImageCursorPainter().Draw(&cursor, *area, {0, -1});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(area->pixel(x, y) & 0xFFFFFF, 0x123456u);
}

}  // namespace
