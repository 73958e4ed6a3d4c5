// Matrix and textured-triangle blits of memory images and of surface images off the 3D road:
// placement and texel centres, the fillers each destination picks, vertex colours per triangle,
// and the cases that draw nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/support/matrix3x3.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "raster_test_support.hpp"

namespace Lyra {
namespace {

using raster_test::EnsureFillers;

// With this colour the tests below expect opaque texels to arrive unchanged, so any tint they see
// comes from vertex colours.
const Color kWhite(255, 255, 255, 255);

// The temporary vector lives until SetBits returns, which is long enough only for a callee that
// copies or converts the words during the call. The size is multiplied as size_t.
void FillImage(MemoryImage& image, int width, int height, std::uint32_t word) {
    image.SetBits(std::vector<std::uint32_t>(std::size_t(width) * height, word).data(), width, height, true);
}

// Row-major lookup without a range check: x and y must lie inside the image.
std::uint32_t At(MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

// A 4 x 2 picture centred on (10, 20) starts at 10 - 2 = 8 and 20 - 1 = 19, so it covers columns 8
// to 11 and rows 19 to 20. The eight texels all differ, so a shift by one pixel or a mirrored axis
// shows up.
TEST(MemoryImageBltMatrix, IdentityPlacesTheSourceRectCentredWithEachTexelOnItsPixel) {
    EnsureFillers();
    MemoryImage source;
    const std::vector<std::uint32_t> texels = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u,
                                               0xFF000005u, 0xFF000006u, 0xFF000007u, 0xFF000008u};
    source.SetBits(texels.data(), 4, 2, true);
    MemoryImage destination;
    FillImage(destination, 16, 24, 0);
    destination.BltMatrix(&source, 10, 20, Matrix3x3(), Rect(0, 0, 16, 24), kWhite, 0, Rect(0, 0, 4, 2), false);
    EXPECT_TRUE(source.mUsedAsSource);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 8 && x <= 11 && y >= 19 && y <= 20;
            // Pixel (9, 20) maps to index (20 - 19) * 4 + (9 - 8) = 5, the texel 0xFF000006.
            const std::uint32_t expected = inside ? texels[(y - 19) * 4 + (x - 8)] : 0u;
            EXPECT_EQ(At(destination, x, y), expected) << x << "," << y;
        }
}

TEST(MemoryImageBltMatrix, TurnedHalfWayRoundMirrorsBothAxesAndTheClipHolds) {
    EnsureFillers();
    MemoryImage source;
    const std::vector<std::uint32_t> texels = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    source.SetBits(texels.data(), 2, 2, true);
    MemoryImage destination;
    FillImage(destination, 8, 8, 0);
    Matrix3x3 turn;
    // Negating both diagonal terms turns the picture by 180 degrees about its centre, so pixel (3,
    // 3) takes texel (1, 1) and pixel (3, 4) takes texel (1, 0).
    turn.m[0] = -1, turn.m[4] = -1;
    destination.BltMatrix(&source, 4, 4, turn, Rect(0, 0, 4, 8), kWhite, 0, Rect(0, 0, 2, 2), false);
    // Corners land at 2.5 .. 4.5 with the picture reversed; column 4 lies outside the clip.
    EXPECT_EQ(At(destination, 3, 3), 0xFF000004u);
    EXPECT_EQ(At(destination, 3, 4), 0xFF000002u);
    EXPECT_EQ(At(destination, 4, 3), 0u);
    EXPECT_EQ(At(destination, 4, 4), 0u);
}

TEST(MemoryImageBltMatrix, OpaqueImageModeWritesAlpha255AndOtherImagesComposeWithTheirAlpha) {
    EnsureFillers();
    MemoryImage source;
    FillImage(source, 2, 2, 0x80C8C8C8u);
    MemoryImage plain, opaque;
    FillImage(plain, 4, 4, 0x00646464u);
    FillImage(opaque, 4, 4, 0x00646464u);
    // This call is the only difference between the two destinations, so it alone accounts for
    // their different results.
    opaque.SetImageMode(false, false);
    plain.BltMatrix(&source, 2, 2, Matrix3x3(), Rect(0, 0, 4, 4), kWhite, 0, Rect(0, 0, 2, 2), false);
    opaque.BltMatrix(&source, 2, 2, Matrix3x3(), Rect(0, 0, 4, 4), kWhite, 0, Rect(0, 0, 2, 2), false);
    EXPECT_EQ(At(plain, 1, 1), 0x7FC8C8C8u);   // over alpha 0 the source alone, alpha 127
    EXPECT_EQ(At(opaque, 1, 1), 0xFF959595u);  // 100 + 100 * 127 / 256, top byte 0xFF
    // The 2 x 2 picture covers pixels 1 and 2 on each axis. Pixel (0, 0) keeps its zero top byte,
    // because the opaque mode sets alpha only where something is drawn.
    EXPECT_EQ(At(opaque, 0, 0), 0x00646464u);
}

TEST(MemoryImageBltMatrix, DrawsNothingAdditiveOrFromAPictureThatIsNoMemoryImage) {
    EnsureFillers();
    MemoryImage source;
    FillImage(source, 2, 2, 0xFFFFFFFFu);
    Image notMemory;
    // The size is valid and matches the other source, so only the picture's type can be the reason
    // that nothing is drawn.
    notMemory.mWidth = notMemory.mHeight = 2;
    MemoryImage destination;
    FillImage(destination, 4, 4, 0x01020304u);
    // The 1 after the colour selects the additive mode; the other matrix blits here pass 0.
    destination.BltMatrix(&source, 2, 2, Matrix3x3(), Rect(0, 0, 4, 4), kWhite, 1, Rect(0, 0, 2, 2), false);
    destination.BltMatrix(&notMemory, 2, 2, Matrix3x3(), Rect(0, 0, 4, 4), kWhite, 0, Rect(0, 0, 2, 2), false);
    const TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}}};
    destination.BltTrianglesTex(&source, triangle, 1, Rect(0, 0, 4, 4), kWhite, 1, 0, 0, false);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(destination.GetBits()[k], 0x01020304u);
    // The source is marked as used even though its blit drew nothing.
    EXPECT_TRUE(notMemory.mUsedAsSource);
}

TEST(MemoryImageBltTrianglesTex, VertexColoursCountOnlyForTheTriangleThatHasOne) {
    EnsureFillers();
    MemoryImage source;
    FillImage(source, 2, 2, 0xFFC86432u);
    MemoryImage destination;
    FillImage(destination, 8, 4, 0xFF000000u);
    // A vertex is x, y, u, v and a colour. Colour 0 means the vertex has none, and the texture is
    // then drawn unchanged.
    const TriVertex triangles[2][3] = {
        {{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}},
        {{0, 0, 0, 0, 0xFF808080u}, {4, 0, 1, 0, 0xFF808080u}, {0, 4, 0, 1, 0xFF808080u}},
    };
    // The offsets move the second triangle's copy four pixels right; the first is drawn at 0.
    destination.BltTrianglesTex(&source, &triangles[0], 1, Rect(0, 0, 8, 4), kWhite, 0, 0, 0, false);
    // The 4, 0 after the mode is the x and y offset: corners at x = 0 and 4 land at 4 and 8.
    destination.BltTrianglesTex(&source, &triangles[1], 1, Rect(0, 0, 8, 4), kWhite, 0, 4, 0, false);
    EXPECT_EQ(At(destination, 0, 0), 0xFFC86432u);
    EXPECT_EQ(At(destination, 4, 0), 0xFF643219u);  // each channel times 128 / 256
    // Relative to the moved triangle this is (3, 3), beyond the slanted edge, so the fill colour
    // stays.
    EXPECT_EQ(At(destination, 7, 3), 0xFF000000u);
}

TEST(MemoryImageBltTrianglesTex, WithoutASourceTheVertexColoursAloneAreDrawn) {
    EnsureFillers();
    MemoryImage destination;
    FillImage(destination, 4, 4, 0);
    // All three corners share one colour, so blending between them gives the same value at each
    // covered pixel.
    const TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0xFF0000FFu}, {4, 0, 0, 0, 0xFF0000FFu}, {0, 4, 0, 0, 0xFF0000FFu}}};
    destination.BltTrianglesTex(nullptr, triangle, 1, Rect(-10, -10, 100, 100), kWhite, 0, 0, 0, false);
    EXPECT_EQ(At(destination, 0, 0), 0xFF0000FFu);
    // Pixel (3, 0) is the right-hand end of the top row and still counts as covered; (3, 3) lies
    // past the slanted edge.
    EXPECT_EQ(At(destination, 3, 0), 0xFF0000FFu);
    EXPECT_EQ(At(destination, 3, 3), 0u);
}

struct SurfaceCase {
    platform::PixelLayout layout;
    std::uint32_t expected;  // the native value of texel 0xFFC86432 in that layout
};

TEST(DDImageTriangles, SoftwareRoadDrawsIntoTheLockedSurfaceInItsOwnLayout) {
    EnsureFillers();
    // Channels 200, 100, 50 become 25, 25, 6 in 565, packed as 0xCB26, and 25, 12, 6 in 555,
    // packed as 0x6586.
    const SurfaceCase cases[] = {{platform::PixelLayout::xrgb8888, 0xFFC86432u},
                                 {platform::PixelLayout::rgb565, 0xCB26u},
                                 {platform::PixelLayout::rgb555, 0x6586u}};
    for (const SurfaceCase& c : cases) {
        DDInterface driver(nullptr);
        // The layout is set before the image is made and filled, so that its surface takes this
        // format.
        driver.SetPixelFormat(*platform::describe_layout(c.layout));
        DDImage image(&driver);
        FillImage(image, 6, 4, 0xFF000000u);
        ASSERT_NE(image.GetSurface(), nullptr);
        MemoryImage source;
        FillImage(source, 2, 2, 0xFFC86432u);
        image.BltMatrix(&source, 2, 2, Matrix3x3(), Rect(0, 0, 6, 4), kWhite, 0, Rect(0, 0, 2, 2), false);
        EXPECT_EQ(image.mSurface->pixel(1, 1), c.expected);
        // The untouched fill reads 0 in all three layouts, also in xrgb8888, where the fill word's
        // 0xFF top byte is not kept although a drawn texel does carry one.
        EXPECT_EQ(image.mSurface->pixel(3, 3), 0u);
        EXPECT_EQ(image.mBits, nullptr) << "the surface holds the only copy";
        // A count of zero shows that each lock taken for drawing was given back.
        EXPECT_EQ(image.mLockCount, 0);

        // This triangle starts at column 4, clear of the matrix blit in columns 1 and 2, so its
        // pixels test the triangle path alone.
        const TriVertex triangle[1][3] = {{{4, 0, 0, 0, 0}, {6, 0, 1, 0, 0}, {4, 2, 0, 1, 0}}};
        image.BltTrianglesTex(&source, triangle, 1, Rect(0, 0, 6, 4), kWhite, 0, 0, 0, false);
        EXPECT_EQ(image.mSurface->pixel(4, 0), c.expected);
        EXPECT_EQ(image.mSurface->pixel(5, 1), 0u);
    }
}

}  // namespace
}  // namespace Lyra
