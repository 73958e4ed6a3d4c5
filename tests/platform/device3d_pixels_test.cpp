// Pixels of small primitives worked out by hand: coverage, colour interpolation, texture sampling,
// the three blend modes and the 565 target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device3d_canvas.hpp"
#include "platform/device3d.hpp"

namespace {

using namespace platform;
using device3d_test::Canvas;
using device3d_test::pixel_quad;
using device3d_test::vertex;

// Expected values are listed row by row from the top, in the form at() returns for the canvas
// format, so a 5-6-5 canvas is compared as packed words such as 0x821F and not as widened colours.
void expect_pixels(const Canvas& canvas, const std::vector<std::uint32_t>& expected) {
    // A failed ASSERT returns from this helper only, which keeps the loop from indexing past a
    // list that is too short; the calling test carries on after it.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(canvas.width() * canvas.height()));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            EXPECT_EQ(canvas.at(x, y), expected[y * canvas.width() + x]) << "pixel " << x << ", " << y;
    // Checked apart from the pixels, since a draw can get every one of them right and still damage
    // the guard.
    EXPECT_TRUE(canvas.guard_is_intact());
}

// Whole coordinates are pixel centres here, so the corners and many points of the edges fall
// exactly on centres and the tie rule decides them.
TEST(Device3DPixels, SolidTriangleCoversCentresInsideWithTopLeftTies) {
    Canvas canvas(5, 5);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    const Vertex3D triangle[] = {vertex(0, 0, 0xFFFF0000), vertex(4, 0, 0xFFFF0000), vertex(0, 4, 0xFFFF0000)};
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, triangle));
    // The top and left edges own the centres on them; the slanted right edge does not.
    constexpr std::uint32_t R = 0xFFFF0000, o = 0xFF000000;
    // Row y keeps x < 4 - y: in row 1 the centre (3, 1) lies exactly on the slanted edge x + y = 4
    // and stays background, as do the corners (4, 0) and (0, 4).
    expect_pixels(canvas, {R, R, R, R, o,
                           R, R, R, o, o,
                           R, R, o, o, o,
                           R, o, o, o, o,
                           o, o, o, o, o});
}

TEST(Device3DPixels, VertexColoursInterpolateAndTruncate) {
    Canvas canvas(4, 1);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    // Centres lie on whole coordinates, so the strip starts and ends half a pixel outside them to
    // span four full pixels. The fractions tell truncation from rounding: 31.875 must give 0x1F,
    // where rounding would give 0x20.
    const Vertex3D strip[] = {vertex(-0.5f, -0.5f, 0xFF000000), vertex(-0.5f, 0.5f, 0xFF000000),
                              vertex(3.5f, -0.5f, 0xFFFFFFFF), vertex(3.5f, 0.5f, 0xFFFFFFFF)};
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, strip));
    // Centre x lies (x + 0.5) / 4 of the way: 31.875, 95.625, 159.375, 223.125.
    expect_pixels(canvas, {0xFF1F1F1F, 0xFF5F5F5F, 0xFF9F9F9F, 0xFFDFDFDF});
}

// Four pixels share two texels each way: the centres fall at 0.25, 0.75, 1.25 and 1.75 in texel
// units, so the texels taken are 0, 0, 1, 1 in both directions.
TEST(Device3DPixels, PointFilterTakesTheTexelTheCentreFallsIn) {
    Canvas canvas(4, 4);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    auto texture = device->create_texture(2, 2, TextureFormat::A8R8G8B8);
    const std::uint32_t texels[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    // One copy fills both rows, which relies on a pitch of exactly two texels, 8 bytes; with
    // padded rows the last two texels would not land in the second row.
    std::memcpy(texture->lock().bits, texels, sizeof texels);
    texture->unlock();
    device->set_texture(texture.get());
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(0, 0, 4, 4)));
    constexpr std::uint32_t A = 0xFF102030, B = 0xFF405060, C = 0xFF708090, D = 0xFFA0B0C0;
    expect_pixels(canvas, {A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D});
}

// A 2 x 1 texture, black then red, over four pixels: the centres sample at texel positions
// x / 2 - 0.25 (texel centres at 0.5 and 1.5 in texel units), weights in 1/256 steps.
TEST(Device3DPixels, LinearFilterWeighsTexelCentresByAddressMode) {
    struct Case {
        TextureAddress address;
        std::uint32_t reds[4];
    };
    // The positions are -0.25, 0.25, 0.75 and 1.25. At -0.25 a quarter of the weight falls on
    // texel -1: clamped, that is black texel 0 again, giving 0; wrapped, it is red texel 1, giving
    // 255 * 64 / 256 = 63.75, rounded to 64. At 0.75 red weighs 192/256, so 191.25 becomes 191.
    const Case cases[] = {
        // Clamp: 0.75 of texel 0 twice over, then 64/256 and 192/256 of red, then red alone.
        {TextureAddress::Clamp, {0, 64, 191, 255}},
        // Wrap: the outer pixels mix with the far texel.
        {TextureAddress::Wrap, {64, 64, 191, 191}},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 1);
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        auto texture = device->create_texture(2, 1, TextureFormat::A8R8G8B8);
        const std::uint32_t texels[] = {0xFF000000, 0xFFFF0000};
        std::memcpy(texture->lock().bits, texels, sizeof texels);
        texture->unlock();
        device->set_texture(texture.get());
        device->set_filter(TextureFilter::Linear);
        device->set_address(c.address);
        ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(0, 0, 4, 1)));
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.at(x, 0), 0xFF000000u | c.reds[x] << 16) << "pixel " << x;
    }
}

TEST(Device3DPixels, TextureIsModulatedByTheDiffuseColour) {
    Canvas canvas(1, 1, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    auto texture = device->create_texture(1, 1, TextureFormat::A8R8G8B8);
    const std::uint32_t texel = 0xFFFF8040;
    std::memcpy(texture->lock().bits, &texel, 4);
    texture->unlock();
    device->set_texture(texture.get());
    // Diffuse (255, 128, 255, 128): red 255 * 128 / 255 = 128, green 128 * 255 / 255 = 128,
    // blue 64 * 128 / 255 = 32.1 -> 32, opaque.
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(0, 0, 1, 1, 0xFF80FF80)));
    EXPECT_EQ(canvas.at(0, 0), 0xFF808020u);
}

TEST(Device3DPixels, BlendModesCombineSourceWithTarget) {
    // Additive scales the source by its alpha before adding, so red 255 counts as 128 and green
    // 128 as 64. Multiply leaves the source alpha out: red stays 128 although alpha is only 128.
    // Truncating instead of rounding would turn AlphaOver's 0xC0 and 0x10 into 0xBF and 0x0F.
    struct Case {
        BlendMode mode;
        std::uint32_t expected;
    };
    // Source (255, 128, 0) at alpha 128 over target (128, 64, 32); every division by 255 rounds.
    const Case cases[] = {
        // (255*128 + 128*127) / 255 = 191.7; (128*128 + 64*127) / 255 = 96.1; (32*127) / 255 = 15.9
        {BlendMode::AlphaOver, 0xFFC06010},
        // 128 + 128 saturates; 64 + 64; 32 + 0
        {BlendMode::Additive, 0xFFFF8020},
        // 128*255/255; 64*128/255 = 32.1; 32*0
        {BlendMode::Multiply, 0xFF802000},
    };
    for (const Case& c : cases) {
        Canvas canvas(1, 1, 0xFF804020);
        // A new device for each case, so no state carries over from the mode before.
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        device->set_blend_mode(c.mode);
        ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(0, 0, 1, 1, 0x80FF8000)));
        EXPECT_EQ(canvas.at(0, 0), c.expected) << "mode " << static_cast<int>(c.mode);
    }
}

TEST(Device3DPixels, Target565ReadsWidenedAndWritesTruncated) {
    // The background is given as a packed word: 0xF800 is red 31 with no green or blue.
    Canvas canvas(2, 1, 0xF800, TargetFormat::R5G6B5);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    // Opaque (128, 64, 255) packs to 16, 16, 31.
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(0, 0, 1, 1, 0xFF8040FF)));
    // Blue at alpha 128 over full red: red 255*127/255 = 127 -> 15, blue 255*128/255 = 128 -> 16.
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(1, 0, 1, 1, 0x800000FF)));
    // Packing puts red at bit 11 and green at bit 5: 16 << 11 | 16 << 5 | 31 = 0x821F, and 15 <<
    // 11 | 16 = 0x7810.
    expect_pixels(canvas, {0x821F, 0x7810});
}

TEST(Device3DPixels, PaletteTextureDrawsItsEntriesWithTheirAlpha) {
    Canvas canvas(2, 1, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    auto texture = device->create_texture(2, 1, TextureFormat::Palette8);
    // The other entries stay wholly clear, so a wrongly read index would most likely leave the
    // black background showing and fail the comparison.
    std::uint32_t palette[256] = {};
    palette[3] = 0xFF00FF00;
    palette[7] = 0x80FFFFFF;
    texture->set_palette(palette);
    std::uint8_t* bits = static_cast<std::uint8_t*>(texture->lock().bits);
    bits[0] = 3;
    bits[1] = 7;
    texture->unlock();
    device->set_texture(texture.get());
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(0, 0, 2, 1)));
    // White at alpha 128 over black: 255 * 128 / 255 = 128.
    expect_pixels(canvas, {0xFF00FF00, 0xFF808080});
}

TEST(Device3DPixels, ClearsFillWholeTargetOrRectanglesWithinTheViewport) {
    Canvas canvas(4, 3, 0);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    device->clear(0xFF112233);
    // The viewport is an origin and a size: columns 1 to 3 of rows 0 and 1. The first clear comes
    // before it and so fills the whole canvas.
    device->set_viewport({1, 0, 3, 2});
    // Taken as origin and size too, then cut to the viewport: the first keeps only (1, 0), the
    // second only (3, 1), and the third ends at -2 and touches nothing. The colour's zero alpha is
    // stored as it is, since a clear does not blend.
    const Rect3D rects[] = {{0, 0, 2, 1}, {3, 1, 5, 5}, {-4, -4, 2, 2}};
    device->clear(rects, 0x00ABCDEF);
    constexpr std::uint32_t o = 0xFF112233, C = 0x00ABCDEF;
    expect_pixels(canvas, {o, C, o, o,
                           o, o, o, C,
                           o, o, o, o});
}

TEST(Device3DPixels, Clear565PacksTheColour) {
    Canvas canvas(2, 2, 0, TargetFormat::R5G6B5);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    device->clear(0xFF8040FF);
    // The same word an opaque draw of this colour leaves, so clearing and drawing must pack alike.
    expect_pixels(canvas, {0x821F, 0x821F, 0x821F, 0x821F});
}

TEST(Device3DPixels, AdapterIdentityIsStable) {
    // The identities come from two separately created devices, so the ids must not vary from one
    // instance to the next.
    const AdapterIdentity first = create_reference_device3d()->identity();
    const AdapterIdentity second = create_reference_device3d()->identity();
    EXPECT_EQ(first.description, "Zarvok reference rasteriser");
    EXPECT_EQ(first.vendor_id, second.vendor_id);
    EXPECT_EQ(first.device_id, second.device_id);
    EXPECT_NE(first.vendor_id, 0u);
    EXPECT_EQ(create_reference_device3d()->supported_texture_formats(), 15u);
}

}  // namespace
