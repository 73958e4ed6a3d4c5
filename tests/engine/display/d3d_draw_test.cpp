// The 3D road of the screen image on the reference device: fills, lines, polygons, textured,
// tinted and blended pictures (straight, clipped, mirrored, stretched, turned) and textured
// triangles over one and several texture pieces, against pixels worked out by hand, in 565 and
// 8888.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "d3d_test_support.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using d3d_test::Rig3D;
using Lyra::Color;
using Lyra::Rect;

const Color kWhite(255, 255, 255, 255);
// Colours as 0xRRGGBB. H is half-transparent white over black: 255 * 128 / 255 = 128 = 0x80 in
// each channel.
constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0, H = 0x808080;

// A 2 x 2 picture: red, green / blue, half-transparent white.
void MakeQuad(Lyra::MemoryImage& image) {
    // Words are 0xAARRGGBB, row by row. Four different texels reveal mirroring, turning and
    // swapped rows, and the alpha of 0x80 shows whether blending took place.
    const std::uint32_t words[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    image.SetBits(words, 2, 2, true);
}

// The expected pixels are written once, for 8888; the 565 run converts them, so a case needs a
// single table.
struct DrawCase {
    const char* name;
    std::function<void(Rig3D&, Lyra::MemoryImage&)> draw;
    std::vector<std::uint32_t> expected;  // 4 x 3, 0xRRGGBB, as an 8888 target keeps it
};

TEST(D3DDraw, ShapesAndPicturesMatchHandWorkedPixelsIn565And8888) {
    const std::vector<DrawCase> cases = {
        {"half-transparent red rectangle",
         [](Rig3D& rig, Lyra::MemoryImage&) {
             // Rect takes left, top, width and height, so this covers columns 1 and 2 of rows 0
             // and 1. Alpha 128 over black leaves 255 * 128 / 255 = 0x80 of red.
             rig.screen->FillRect(Rect(1, 0, 2, 2), Color(255, 0, 0, 128), 0);
         },
         {K, 0x800000, 0x800000, K,  //
          K, 0x800000, 0x800000, K,  //
          K, K, K, K}},
        {"picture, its half-transparent texel blended",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->Blt(&quad, 1, 1, Rect(0, 0, 2, 2), kWhite, 0);
         },
         {K, K, K, K,  //
          K, R, G, K,  //
          K, B, H, K}},
        {"picture tinted by the draw colour",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             // The tint multiplies channel by channel: green becomes 255 * 128 / 255 = 0x80, blue
             // times 0 turns black, and the half-transparent white becomes (255, 128, 0), half of
             // which over black is 0x804000.
             rig.screen->Blt(&quad, 0, 0, Rect(0, 0, 2, 2), Color(255, 128, 0, 255), 0);
         },
         {R, 0x008000, K, K,  //
          K, 0x804000, K, K,  //
          K, K, K, K}},
        {"additive picture over a red fill",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->FillRect(Rect(0, 0, 4, 3), Color(255, 0, 0, 255), 0);
             // Mode 1 adds to what is there and stops at 255: red on red stays red, green gives
             // yellow, blue gives magenta, and the half-transparent white adds 0x80 to green and
             // blue.
             rig.screen->Blt(&quad, 2, 1, Rect(0, 0, 2, 2), kWhite, 1);
         },
         {R, R, R, R,         //
          R, R, R, 0xFFFF00,  //
          R, R, 0xFF00FF, 0xFF8080}},
        {"multiplied picture over a white fill",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->FillRect(Rect(0, 0, 4, 3), kWhite, 0);
             // Mode 2 multiplies, so on white the picture's own colours come out; the
             // half-transparent white texel leaves white, so its alpha does not darken the target.
             rig.screen->Blt(&quad, 0, 0, Rect(0, 0, 2, 2), kWhite, 2);
         },
         {R, G, W, W,  //
          B, W, W, W,  //
          W, W, W, W}},
        {"line, its end point drawn",
         [](Rig3D& rig, Lyra::MemoryImage&) { rig.screen->DrawLine(0, 1, 3, 1, kWhite, 0); },
         {K, K, K, K,  //
          W, W, W, W,  //
          K, K, K, K}},
        {"anti-aliased line takes the same road",
         [](Rig3D& rig, Lyra::MemoryImage&) { rig.screen->DrawLineAA(1, 0, 1, 2, kWhite, 0); },
         {K, W, K, K,  //
          K, W, K, K,  //
          K, W, K, K}},
        {"polygon by the top-left rule",
         [](Rig3D& rig, Lyra::MemoryImage&) {
             // Pixel centres lie at whole coordinates, and a pixel is in when x / 4 + y / 3 < 1:
             // row 0 keeps x = 0 to 3, row 1 keeps x below 2.67, row 2 keeps x below 1.33. Points
             // on the left and top edges count as inside.
             const int points[] = {0, 0, 4, 0, 0, 3};
             EXPECT_TRUE(rig.screen->PolyFill3D(points, 3, nullptr, kWhite, 0, 0, 0, false));
         },
         {W, W, W, W,  //
          W, W, W, K,  //
          W, W, K, K}},
        {"polygon moved and clipped, right edge exclusive",
         [](Rig3D& rig, Lyra::MemoryImage&) {
             const int points[] = {-1, 0, 3, 0, -1, 3};
             // Moved by 1 in x, the triangle is that of the case before. The clip covers columns 1
             // and 2, its right edge x = 3 not included, so row 2 keeps column 1 alone.
             const Rect clip(1, 0, 2, 3);
             EXPECT_TRUE(rig.screen->PolyFill3D(points, 3, &clip, kWhite, 0, 1, 0, false));
         },
         {K, W, W, K,  //
          K, W, W, K,  //
          K, W, K, K}},
        {"mirrored picture",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->BltMirror(&quad, 1, 0, Rect(0, 0, 2, 2), kWhite, 0);
         },
         {K, G, R, K,  //
          K, H, B, K,  //
          K, K, K, K}},
        {"picture cut by the clip rectangle",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->BltF(&quad, 1.0f, 1.0f, Rect(0, 0, 2, 2), Rect(0, 0, 2, 3), kWhite, 0);
         },
         {K, K, K, K,  //
          K, R, K, K,  //
          K, B, K, K}},
        {"picture stretched twice as wide, coarse",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->StretchBlt(&quad, Rect(0, 1, 4, 2), Rect(0, 0, 2, 2), Rect(0, 0, 4, 3), kWhite, 0,
                                    true);
         },
         {K, K, K, K,  //
          R, R, G, G,  //
          B, B, H, H}},
        {"picture turned half round its centre",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             // The turn centre (1, 1) is the middle of the 2 x 2 picture, so half a turn swaps
             // both rows and columns while the picture stays on columns 1 and 2.
             rig.screen->BltRotated(&quad, 1.0f, 0.0f, Rect(0, 0, 2, 2), Rect(0, 0, 4, 3), kWhite, 0,
                                    std::numbers::pi, 1.0f, 1.0f);
         },
         {K, H, B, K,  //
          K, G, R, K,  //
          K, K, K, K}},
        {"picture stretched and mirrored",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->StretchBltMirror(&quad, Rect(0, 1, 4, 2), Rect(0, 0, 2, 2), Rect(0, 0, 4, 3), kWhite,
                                          0, true);
         },
         {K, K, K, K,  //
          G, G, R, R,  //
          H, H, B, B}},
        {"picture through a matrix, centred on the point",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             rig.screen->BltMatrix(&quad, 2.0f, 1.0f, Lyra::Matrix3x3(), Rect(0, 0, 4, 3), kWhite, 0,
                                   Rect(0, 0, 2, 2), false);
         },
         {K, R, G, K,  //
          K, B, H, K,  //
          K, K, K, K}},
        {"textured triangles cut by the clip rectangle",
         [](Rig3D& rig, Lyra::MemoryImage& quad) {
             // The corners lie half a pixel outside the first and last pixel centres, which puts
             // texel centres on pixel centres. Drawn with an offset of 1 in x, the picture covers
             // columns 1 and 2, and the clip keeps column 1.
             const Lyra::TriVertex tris[2][3] = {
                 {{-0.5f, -0.5f, 0, 0, 0}, {1.5f, -0.5f, 1, 0, 0}, {-0.5f, 1.5f, 0, 1, 0}},
                 {{1.5f, -0.5f, 1, 0, 0}, {1.5f, 1.5f, 1, 1, 0}, {-0.5f, 1.5f, 0, 1, 0}},
             };
             rig.screen->BltTrianglesTex(&quad, tris, 2, Rect(0, 0, 2, 3), kWhite, 0, 1.0f, 0.0f, false);
         },
         {K, R, K, K,  //
          K, B, K, K,  //
          K, K, K, K}},
    };
    for (const int bits : {32, 16}) {
        for (const DrawCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bits == 16 ? " in 565" : " in 8888"));
            Rig3D rig(4, 3, bits);
            ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
            ASSERT_NE(rig.screen, nullptr);
            ASSERT_TRUE(rig.screen->Check3D());
            Lyra::MemoryImage quad(&rig.app);
            MakeQuad(quad);
            c.draw(rig, quad);
            EXPECT_TRUE(Lyra::gD3DErrorText.empty()) << Lyra::gD3DErrorText;
            const std::vector<std::uint32_t> frame = rig.Frame();
            ASSERT_EQ(frame.size(), c.expected.size());
            for (std::size_t i = 0; i < frame.size(); ++i) {
                const std::uint32_t want = bits == 16 ? d3d_test::As565(c.expected[i]) : c.expected[i];
                // Turning by a float angle moves texture coordinates by a hair; the filter may then
                // weigh a neighbour by 1/256.
                for (int shift : {0, 8, 16}) {
                    // Shifts bind tighter than &, so this takes one channel at a time; compared as
                    // whole words, a step of one in red would look like a difference of 65536.
                    EXPECT_NEAR(static_cast<int>(frame[i] >> shift & 0xFF),
                                static_cast<int>(want >> shift & 0xFF), 1)
                        << "pixel " << i % 4 << "," << i / 4;
                }
            }
        }
    }
}

// One image goes both ways: the plain draw copies from its surface, as mUsedAsSource confirms at
// the end, while the draw in mode 1 goes through the device.
TEST(D3DDraw, AnOpaqueSurfacePictureDrawnPlainlyIsCopiedKeyedAndTheRestDrawnFromTextures) {
    Rig3D rig(4, 2, 16);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::DDImage keyed(&rig.driver());
    const std::uint32_t words[] = {0xFF00FF00, 0x00000000, 0xFFFF0000, 0xFF0000FF};
    keyed.SetBits(words, 2, 2, true);
    ASSERT_TRUE(keyed.CreateSurfaceForImage());
    rig.screen->FillRect(Rect(0, 0, 4, 2), Color(0, 0, 255, 255), 0);
    rig.screen->Blt(&keyed, 0, 0, Rect(0, 0, 2, 2), kWhite, 0);
    // Not plain (tinted): drawn from the textures, the transparent texel leaving the blue below.
    rig.screen->Blt(&keyed, 2, 0, Rect(0, 0, 2, 2), Color(255, 255, 255, 255), 1);
    EXPECT_TRUE(rig.log.draws.size() >= 2);
    // Columns 0 and 1 are the copy, where the keyed texel lets the blue fill through. Columns 2
    // and 3 are added to the blue: green gives 0x00FFFF, red gives 0xFF00FF, and the transparent
    // texel and blue on blue stay blue.
    const std::vector<std::uint32_t> expected = {G, B, 0x00FFFF, B,  //
                                                 R, B, 0xFF00FF, B};
    const std::vector<std::uint32_t> frame = rig.Frame();
    ASSERT_EQ(frame.size(), expected.size());
    for (std::size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(frame[i], d3d_test::As565(expected[i])) << i;
    EXPECT_TRUE(keyed.mUsedAsSource);
}

TEST(D3DDraw, TrianglesOverSeveralPiecesMeetAlongTheBorder) {
    // 300 x 2 pixels: a 256-texel piece and a 64-texel piece for the last 44 columns.
    Rig3D rig(302, 2, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage picture(&rig.app);
    std::vector<std::uint32_t> words(600);
    // The odd factor gives each of the 600 texels its own colour within 24 bits, and the OR keeps
    // alpha at 0xFF although the product runs past 24 bits.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010305);
    picture.SetBits(words.data(), 300, 2, true);
    // Two triangles that cover the picture one texel to one pixel.
    const Lyra::TriVertex triangles[2][3] = {
        {{-0.5f, -0.5f, 0, 0, 0}, {299.5f, -0.5f, 1, 0, 0}, {-0.5f, 1.5f, 0, 1, 0}},
        {{299.5f, -0.5f, 1, 0, 0}, {299.5f, 1.5f, 1, 1, 0}, {-0.5f, 1.5f, 0, 1, 0}},
    };
    // The offset of 1 moves the picture to columns 1 to 300 and leaves column 0 black, which is
    // why the loop below adds 1 to x. Frame rows are 302 long, picture rows 300.
    rig.renderer().DrawTrianglesTex(triangles, 2, kWhite, 0, &picture, 1.0f, 0.0f, false);
    ASSERT_NE(picture.mTexture, nullptr);
    EXPECT_EQ(picture.mTexture->mColumns, 2);
    EXPECT_EQ(picture.mTexture->mPieces[1].width, 64);
    // One list per piece, each texture bound once.
    ASSERT_EQ(rig.log.draws.size(), 2u);
    const std::vector<std::uint32_t> frame = rig.Frame();
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(frame[static_cast<std::size_t>(y * 302)], K);
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(frame[static_cast<std::size_t>(y * 302 + x + 1)],
                      words[static_cast<std::size_t>(y * 300 + x)] & 0xFFFFFF)
                << x << "," << y;
        }
    }
}

TEST(D3DDraw, APictureDrawnAtItsOwnSizeByTrianglesOverSeveralPiecesShowsEachTexelExactly) {
    // 300 x 140 pixels over four pieces (256 and 64 texels wide, 128 and 16 high); the diagonal
    // of the two triangles crosses the pieces' edges off the device's vertex grid (at y = 118.97
    // and x = 273.79), where the cuts are moved onto it.
    constexpr int kWidth = 300, kHeight = 140;
    Rig3D rig(kWidth, kHeight, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage picture(&rig.app);
    std::vector<std::uint32_t> words(kWidth * kHeight);
    // Bits 8 to 31 of a multiplicative hash give neighbouring texels unrelated colours, so a
    // picture shifted by a texel or blended across a seam would not pass.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF);
    picture.SetBits(words.data(), kWidth, kHeight, true);
    // With corners at -0.5 and at the size minus 0.5, texel n falls on pixel n. Piece borders then
    // lie at x = 255.5 and y = 127.5, and the diagonal meets the first at -0.5 + 256 * 140 / 300 =
    // 118.97.
    const float right = kWidth - 0.5f, bottom = kHeight - 0.5f;
    const Lyra::TriVertex triangles[2][3] = {
        {{-0.5f, -0.5f, 0, 0, 0}, {right, -0.5f, 1, 0, 0}, {right, bottom, 1, 1, 0}},
        {{-0.5f, -0.5f, 0, 0, 0}, {right, bottom, 1, 1, 0}, {-0.5f, bottom, 0, 1, 0}},
    };
    rig.renderer().DrawTrianglesTex(triangles, 2, kWhite, 0, &picture, 0.0f, 0.0f, true);
    ASSERT_NE(picture.mTexture, nullptr);
    ASSERT_EQ(picture.mTexture->mPieces.size(), 4u);
    const std::vector<std::uint32_t> frame = rig.Frame();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * kWidth + x);
            ASSERT_EQ(frame[at], words[at] & 0xFFFFFF) << x << "," << y;
        }
    }
}

TEST(D3DDraw, OnePieceTrianglesGoOutAHundredAtATimeInTheirOwnColours) {
    Rig3D rig(4, 3, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage white(&rig.app);
    const std::vector<std::uint32_t> words(4, 0xFFFFFFFF);
    white.SetBits(words.data(), 2, 2, true);
    // 250 copies of a triangle over pixel (0, 0); the last one red by its own colour.
    std::vector<std::array<Lyra::TriVertex, 3>> tris(
        250, {{{-0.5f, -0.5f, 0, 0, 0}, {1.5f, -0.5f, 1, 0, 0}, {-0.5f, 1.5f, 0, 1, 0}}});
    // This colour wins over the green passed to the call; the other 249 triangles leave their own
    // colour at 0.
    for (auto& v : tris.back()) v.color = 0xFFFF0000;
    rig.renderer().DrawTrianglesTex(reinterpret_cast<const Lyra::TriVertex(*)[3]>(tris.data()), 250,
                                    Color(0, 255, 0, 255), 0, &white, 0.0f, 0.0f, false);
    // 250 triangles go out as 100 + 100 + 50 with three vertices each, hence 300, 300 and 150.
    ASSERT_EQ(rig.log.draws.size(), 3u);
    EXPECT_EQ(rig.log.draws[0].second, 300u);
    EXPECT_EQ(rig.log.draws[1].second, 300u);
    EXPECT_EQ(rig.log.draws[2].second, 150u);
    const std::vector<std::uint32_t> frame = rig.Frame();
    // Triangles are drawn in order, so the last, red one covers the others. Pixel 1 lies exactly
    // on the slanted edge, 1.5 + 0.5 = 2, which is neither a left nor a top edge, and stays black.
    EXPECT_EQ(frame[0], R);
    EXPECT_EQ(frame[1], K);
}

TEST(D3DDraw, VerticesSitWhereTheShapesSay) {
    Rig3D rig(64, 64, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    rig.renderer().FillRect(nullptr, Rect(10, 20, 30, 40), kWhite, 0);
    rig.renderer().DrawLine(0, 0, 10, 0, kWhite, 0);
    ASSERT_EQ(rig.log.drawnVertices.size(), 2u);
    // Rectangle corners are moved by half a pixel: 10 - 0.5 = 9.5 and 10 + 30 - 0.5 = 39.5, in the
    // strip order top left, bottom left, top right, bottom right. The line gets a third point half
    // a pixel past its end, since the device leaves out the last pixel of a line.
    const struct {
        float x, y;
    } rect[] = {{9.5f, 19.5f}, {9.5f, 59.5f}, {39.5f, 19.5f}, {39.5f, 59.5f}},
      line[] = {{0, 0}, {10, 0}, {10.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.log.drawnVertices[0][static_cast<std::size_t>(i)].x, rect[i].x);
        EXPECT_EQ(rig.log.drawnVertices[0][static_cast<std::size_t>(i)].y, rect[i].y);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.log.drawnVertices[1][static_cast<std::size_t>(i)].x, line[i].x);
        EXPECT_EQ(rig.log.drawnVertices[1][static_cast<std::size_t>(i)].y, line[i].y);
    }
    EXPECT_EQ(rig.log.draws[1].first, platform::PrimitiveKind::LineStrip);
}

TEST(D3DDraw, ALargePictureIsDrawnOneStripPerPiece) {
    Rig3D rig(8, 8, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage picture(&rig.app);
    const std::vector<std::uint32_t> words(300 * 300, 0xFF808080);
    picture.SetBits(words.data(), 300, 300, true);
    rig.renderer().Blt(&picture, 0.0f, 0.0f, Rect(0, 0, 300, 300), kWhite, 0, false);
    ASSERT_EQ(rig.log.drawnVertices.size(), 4u);
    // 300 pixels split into 256 and 44, and the 44 sit in a 64-texel piece, so u or v ends at 44 /
    // 64 there. Strips come row by row, with corner 0 top left and corner 3 bottom right.
    const struct {
        float x0, y0, x1, y1, u2, v2;
    } strips[] = {{-0.5f, -0.5f, 255.5f, 255.5f, 1.0f, 1.0f},
                  {255.5f, -0.5f, 299.5f, 255.5f, 44.0f / 64.0f, 1.0f},
                  {-0.5f, 255.5f, 255.5f, 299.5f, 1.0f, 44.0f / 64.0f},
                  {255.5f, 255.5f, 299.5f, 299.5f, 44.0f / 64.0f, 44.0f / 64.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& v = rig.log.drawnVertices[i];
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(rig.log.draws[i].first, platform::PrimitiveKind::TriangleStrip);
        EXPECT_FLOAT_EQ(v[0].x, strips[i].x0);
        EXPECT_FLOAT_EQ(v[0].y, strips[i].y0);
        EXPECT_FLOAT_EQ(v[3].x, strips[i].x1);
        EXPECT_FLOAT_EQ(v[3].y, strips[i].y1);
        EXPECT_FLOAT_EQ(v[0].u, 0.0f);
        EXPECT_FLOAT_EQ(v[3].u, strips[i].u2);
        EXPECT_FLOAT_EQ(v[3].v, strips[i].v2);
    }
}

TEST(D3DDraw, ATransformedQuadTouchingTheClipEdgeIsCutThere) {
    Rig3D rig(8, 8, 32);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::MemoryImage quad(&rig.app);
    MakeQuad(quad);
    // Placed so that its right edge lies exactly on the clip's right edge (x = 4).
    rig.renderer().BltF(&quad, 2.5f, 0.5f, Rect(0, 0, 2, 2), Rect(0, 0, 4, 8), kWhite, 0);
    ASSERT_EQ(rig.log.draws.size(), 1u);
    EXPECT_EQ(rig.log.draws[0].first, platform::PrimitiveKind::TriangleFan);
    // The corner on the edge counts as outside, so the quad goes through the clipper as a fan.
    for (const auto& v : rig.log.drawnVertices[0]) EXPECT_LE(v.x, 4.0f);
    // The quad runs from x = 2 to x = 4, so the centre of column 3 lies at (3 - 2) / 2 = 0.5
    // across the picture, exactly between the two texel centres, and red and green enter by half,
    // 0x80 each.
    const std::vector<std::uint32_t> frame = rig.Frame();
    // Half a pixel over, the filter mixes red and green in the last column drawn.
    EXPECT_EQ(frame[3], 0x808000u);
    EXPECT_EQ(frame[4], K);
}

TEST(D3DClip, PolygonsAreCutAtTheBoundsAndColoursInterpolateTruncated) {
    const platform::Vertex3D black{0, 0, 0, 1, 0xFF000000, 0, 0, 0};
    const platform::Vertex3D white{10, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0};
    const platform::Vertex3D mid = Lyra::InterpolateVertex(black, white, 0.5f);
    // 255 * 0.5 = 127.5 is cut to 127 = 0x7F, not rounded to 0x80; alpha is 255 at both ends and
    // stays so.
    EXPECT_EQ(mid.diffuse, 0xFF7F7F7Fu);
    EXPECT_FLOAT_EQ(mid.x, 5.0f);
    EXPECT_FLOAT_EQ(mid.u, 0.5f);

    // A square from 0 to 10 against x < 10 keeps all of it; against x < 4 keeps the left part.
    const Lyra::VertexList square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    Lyra::VertexList out;
    Lyra::ClipPolygonMax(Lyra::VC_X, 4.0f, square, out);
    // The two corners at x = 0 stay, and the two edges that cross x = 4 give one new corner each,
    // which makes four again.
    ASSERT_EQ(out.size(), 4u);
    for (const auto& v : out) EXPECT_LE(v.x, 4.0f);
    // The whole square lies below 20. out still held four corners, so the empty result also shows
    // that the call replaces the list instead of adding to it.
    Lyra::ClipPolygonMin(Lyra::VC_X, 20.0f, square, out);
    EXPECT_TRUE(out.empty());
    Lyra::ClipPolygonMin(Lyra::VC_X, 0.0f, Lyra::VertexList{square[0]}, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
