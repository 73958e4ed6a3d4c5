// The image font measured and drawn with a tiny font made in the test: kerning and spacing in
// widths and pixels, layer draw orders, point sizes that rescale the glyphs, tags, copies, and
// fonts whose data or pictures are missing.
#include "engine/graphics/image_font.hpp"

#include <gtest/gtest.h>

#include <cwchar>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/graphics/graphics.hpp"
#include "font_fixture.hpp"
#include "font_maker/font_maker.hpp"
#include "platform/font_face.hpp"

namespace {

using font_fixture::FontApp;
using font_fixture::Rows;
using Lyra::Color;
using Lyra::ImageFont;
using Lyra::Rect;
using zarvok_font_maker::FontSpec;
using zarvok_font_maker::LayerSpec;

const Color kWhite(255, 255, 255, 255);
constexpr std::uint32_t R = 0xFFFF0000u;
constexpr std::uint32_t B = 0xFF0000FFu;
constexpr std::uint32_t T = 0x00000000u;

// A is a red block of 3 x 4 advancing 4, V a blue block of 2 x 4 advancing 3, and V after A moves
// 2 to the left; e-acute (a byte above 127) uses A's block, advances 5 and moves 1 to the left
// after V.
LayerSpec MainLayer() {
    LayerSpec main;
    main.name = "Main";
    main.image_path = "glyphs.png";
    main.point_size = 10;
    main.ascent = 4;
    main.glyphs = {{L'A', 0, 0, 3, 4, 4}, {L'V', 4, 0, 2, 4, 3}, {L'\xE9', 0, 0, 3, 4, 5}};
    main.kerning = {{L'A', L'V', -2}, {L'V', L'\xE9', -1}};
    return main;
}

// The main layer again, moved by (1, 1), black, at the given base order.
LayerSpec ShadowLayer(int baseOrder) {
    LayerSpec shadow;
    shadow.name = "Shadow";
    shadow.copy_from = "Main";
    shadow.write_glyphs = false;
    shadow.ascent = 4;
    shadow.offset_x = 1;
    shadow.offset_y = 1;
    shadow.base_order = baseOrder;
    shadow.color_mult = std::array<double, 4>{0, 0, 0, 1};
    return shadow;
}

class ImageFontTest : public ::testing::Test {
protected:
    ImageFontTest() {
        mApp.mPictures["glyphs.png"] = {8, 4, {R, R, R, T, B, B, T, T, R, R, R, T, B, B, T, T,
                                               R, R, R, T, B, B, T, T, R, R, R, T, B, B, T, T}};
    }
    std::unique_ptr<ImageFont> Make(const std::vector<LayerSpec>& layers) {
        FontSpec spec;
        spec.default_point_size = 10;
        spec.layers = layers;
        auto font = std::make_unique<ImageFont>(&mApp, font_fixture::WriteDescriptor("tiny.txt", spec));
        EXPECT_TRUE(font->mFontData->mInitialized) << (mApp.mErrors.empty() ? "" : mApp.mErrors.front());
        return font;
    }
    // Draws onto a white 12 x 7 picture with the pen at 1 and the baseline at 5.
    std::vector<std::string> Draw(ImageFont& font, const std::wstring& text) {
        Lyra::MemoryImage picture(nullptr);
        const std::vector<std::uint32_t> white(12 * 7, 0xFFFFFFFFu);
        picture.SetBits(white.data(), 12, 7, true);
        Lyra::Graphics graphics(&picture);
        graphics.SetColor(kWhite);
        font.DrawString(&graphics, 1, 5, text, kWhite, graphics.mClipRect);
        EXPECT_EQ(graphics.GetColor(), kWhite);
        EXPECT_FALSE(graphics.GetTintImages());
        return Rows(picture);
    }

    FontApp mApp;
};

TEST_F(ImageFontTest, KerningMovesTheNextGlyphInWidthsAndPixels) {
    auto font = Make({MainLayer()});
    EXPECT_EQ(font->StringWidth(L"AV"), 4 + 3 - 2);
    EXPECT_EQ(font->StringWidth(std::string("AV")), 5);
    EXPECT_EQ(font->CharWidthKern(L'V', L'A'), 1);
    EXPECT_EQ(font->CharWidth(L'V'), 3);
    EXPECT_EQ(font->StringWidth(L""), 0);

    std::vector<Rect> areas;
    int width = -1;
    Lyra::MemoryImage picture(nullptr);
    picture.Create(12, 7);
    Lyra::Graphics graphics(&picture);
    font->DrawStringEx(&graphics, 1, 5, L"AV", kWhite, graphics.mClipRect, &areas, &width);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(1, 1, 3, 4), Rect(3, 1, 2, 4)}));

    EXPECT_EQ(Draw(*font, L"AV"), (std::vector<std::string>{
                                      "............",
                                      ".rrbb.......",
                                      ".rrbb.......",
                                      ".rrbb.......",
                                      ".rrbb.......",
                                      "............",
                                      "............",
                                  }));
}

TEST_F(ImageFontTest, SpacingAndKerningPlaceDrawnGlyphsAsTheyMeasure) {
    // With a spacing of 1 after every glyph but the last, 'v' drawn as V and 'e' as e-acute: a
    // glyph with pairs of its own and one without, each kerned with its mapped neighbour, at one
    // scale and twice it.
    FontSpec spec;
    spec.default_point_size = 10;
    LayerSpec main = MainLayer();
    main.spacing = 1;
    spec.layers = {main};
    spec.char_map = {{L'v', L'V'}, {L'e', L'\xE9'}};
    ImageFont font(&mApp, font_fixture::WriteDescriptor("spaced.txt", spec));
    ASSERT_TRUE(font.mFontData->mInitialized);
    const struct {
        const wchar_t* text;
        double scale;
        std::vector<int> lefts;  // of each glyph's area, the pen starting at 1
        int width;
    } cases[] = {
        {L"AA", 1.0, {1, 6}, 9},  // no pair for A then A: the spacing alone
        {L"AV", 1.0, {1, 4}, 6},  // the pair's -2 and the spacing
        {L"Av", 1.0, {1, 4}, 6},  // v kerns as V
        {L"\xE9"
         L"A",
         1.0,
         {1, 7},
         10},                           // e-acute has no pairs at all
        {L"Ve", 1.0, {1, 4}, 8},        // e kerns as e-acute after V: -1 and the spacing
        {L"AvA", 2.0, {1, 7, 15}, 22},  // twice every advance, kerning and spacing
    };
    Lyra::MemoryImage picture(nullptr);
    picture.Create(40, 20);
    Lyra::Graphics graphics(&picture);
    for (const auto& c : cases) {
        font.mScale = c.scale;
        std::vector<Rect> areas;
        int width = -1;
        font.DrawStringEx(&graphics, 1, 9, c.text, kWhite, graphics.mClipRect, &areas, &width);
        std::vector<int> lefts;
        for (const Rect& area : areas) lefts.push_back(area.mX);
        EXPECT_EQ(lefts, c.lefts) << std::string(c.text, c.text + std::wcslen(c.text)) << " at " << c.scale;
        EXPECT_EQ(width, c.width) << std::string(c.text, c.text + std::wcslen(c.text)) << " at " << c.scale;
        EXPECT_EQ(font.StringWidth(std::wstring(c.text)), c.width) << "measured at " << c.scale;
    }
}

TEST_F(ImageFontTest, AScaleWrittenStraightIntoTheFontPlacesTheNextLineAtIt) {
    // The glyphs laid out at one scale are not reused at another, even when the scale is written
    // into the font without a Prepare that would make its layers again.
    auto font = Make({MainLayer()});
    Lyra::MemoryImage picture(nullptr);
    picture.Create(40, 20);
    Lyra::Graphics graphics(&picture);
    std::vector<Rect> areas;
    font->DrawStringEx(&graphics, 1, 5, L"AV", kWhite, graphics.mClipRect, &areas, nullptr);
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(1, 1, 3, 4), Rect(3, 1, 2, 4)}));
    font->mScale = 2.0;
    font->DrawStringEx(&graphics, 1, 9, L"AV", kWhite, graphics.mClipRect, &areas, nullptr);
    // Twice the advance and kerning and twice the rise, from the same strip rects.
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(1, 1, 3, 4), Rect(5, 1, 2, 4)}));
}

TEST_F(ImageFontTest, NarrowBytesAbove127KernAsUnsignedCodes) {
    auto font = Make({MainLayer()});
    EXPECT_EQ(font->CharWidthKern('\xE9', 'V'), 5 - 1);
    EXPECT_EQ(font->CharWidthKern(L'\xE9', L'V'), 4);
    EXPECT_EQ(font->StringWidth(std::string("V\xE9")), 3 + 4);
}

TEST_F(ImageFontTest, LayerOrdersDecideWhatLiesOnTopAcrossTheString) {
    const struct {
        int shadowOrder;
        std::vector<std::string> rows;
    } cases[] = {
        // Under everything: every shadow first.
        {-1, {"............", ".rrbb.......", ".rrbbk......", ".rrbbk......", ".rrbbk......", "..kkkk......",
              "............"}},
        // Over everything.
        {1, {"............", ".rrbb.......", ".rkkkk......", ".rkkkk......", ".rkkkk......", "..kkkk......",
             "............"}},
        // Equal orders: character by character, each character's layers in turn, so V's main
        // glyph covers A's shadow and V's shadow covers V.
        {0, {"............", ".rrbb.......", ".rkbkk......", ".rkbkk......", ".rkbkk......", "..kkkk......",
             "............"}},
    };
    for (const auto& c : cases) {
        auto font = Make({MainLayer(), ShadowLayer(c.shadowOrder)});
        EXPECT_EQ(Draw(*font, L"AV"), c.rows) << "shadow order " << c.shadowOrder;
        EXPECT_EQ(font->StringWidth(L"AV"), 5);
    }
}

TEST_F(ImageFontTest, GlyphsPastTheScratchAreNeitherLaidOutNorCounted) {
    auto font = Make({MainLayer(), ShadowLayer(-1)});
    Lyra::Graphics graphics;
    for (const std::size_t count : {std::size_t{2048}, std::size_t{2049}}) {
        std::vector<Rect> areas;
        int width = 0;
        font->DrawStringEx(&graphics, 0, 10, std::wstring(count, L'A'), kWhite, graphics.mClipRect, &areas, &width);
        EXPECT_EQ(areas.size(), 4096u) << count;
        EXPECT_EQ(width, 2048 * 4) << count;
    }
}

TEST_F(ImageFontTest, HugeDescriptorValuesSaturateInsteadOfOverflowing) {
    const std::string path = font_fixture::WriteDescriptor(
        "huge.txt",
        "CreateLayer Main;\nLayerSetCharWidths Main ('A' 'B') (2000000000 -2000000000);\n"
        "LayerSetSpacing Main 2000000000;\nLayerSetColorMult Main (9999999 1 1 1);\n");
    ImageFont font(&mApp, path);
    ASSERT_TRUE(font.mFontData->mInitialized);
    EXPECT_EQ(font.mFontData->mLayers.front().mColorMult.mRed, std::numeric_limits<int>::max());
    font.SetScale(3.0);
    EXPECT_EQ(font.CharWidth(L'A'), std::numeric_limits<int>::max());
    EXPECT_EQ(font.StringWidth(L"AAA"), std::numeric_limits<int>::max());
    EXPECT_EQ(font.StringWidth(L"BB"), 0);
    Lyra::Graphics graphics;
    int width = 0;
    font.DrawStringEx(&graphics, 0, 0, L"AAB", kWhite, graphics.mClipRect, nullptr, &width);
    EXPECT_EQ(width, std::numeric_limits<int>::max());
}

TEST_F(ImageFontTest, APointSizeAboveTheLayersRescalesGlyphsAndMetricsOnPrepare) {
    auto font = Make({MainLayer()});
    EXPECT_EQ(font->GetHeight(), 4);
    EXPECT_EQ(font->GetAscent(), 4);
    EXPECT_FALSE(font->mActiveLayers.front().mOwnsImage);
    font->SetPointSize(20);
    // The metrics wait for the next Prepare.
    EXPECT_EQ(font->GetHeight(), 4);
    EXPECT_EQ(font->CharWidth(L'A'), 8);
    EXPECT_EQ(font->GetHeight(), 8);
    EXPECT_EQ(font->GetAscent(), 8);
    ASSERT_TRUE(font->mActiveLayers.front().mOwnsImage);
    // All glyphs of the page side by side: A, V and e-acute at twice their size.
    EXPECT_EQ(font->mActiveLayers.front().mImage->GetWidth(), 6 + 4 + 6);
    EXPECT_EQ(font->mActiveLayers.front().mImage->GetHeight(), 8);
    EXPECT_EQ(font->StringWidth(L"AV"), 8 + 6 - 4);

    // A copy of a current font has its own strip.
    std::unique_ptr<Lyra::Font> copy(font->Duplicate());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(font->mFontData->mRefCount, 2);
    EXPECT_NE(imageCopy->mActiveLayers.front().mImage, font->mActiveLayers.front().mImage);
    EXPECT_EQ(imageCopy->StringWidth(L"AV"), 10);
}

TEST_F(ImageFontTest, TagsMatchWithoutRegardToCaseBothWays) {
    LayerSpec bold = ShadowLayer(1);
    bold.name = "Bold";
    bold.required_tags = {"bold"};
    auto font = Make({MainLayer(), bold});
    EXPECT_EQ(font->mActiveLayers.size(), 1u);
    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_TRUE(font->HasTag("bold"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    EXPECT_FALSE(font->AddTag("Bold"));
    font->Prepare();
    EXPECT_EQ(font->mActiveLayers.size(), 2u);
    EXPECT_TRUE(font->RemoveTag("bOLD"));
    EXPECT_FALSE(font->HasTag("bold"));
    font->Prepare();
    EXPECT_EQ(font->mActiveLayers.size(), 1u);
}

TEST_F(ImageFontTest, FontsFromOneDescriptorLoadTheirPictureOnce) {
    auto first = Make({MainLayer()});
    auto second = Make({MainLayer()});
    EXPECT_EQ(mApp.mLoads["glyphs.png"], 1);
    EXPECT_EQ(first->mActiveLayers.front().mImage, second->mActiveLayers.front().mImage);
}

TEST_F(ImageFontTest, AFontWithoutApplicationOrDataMeasuresNothingAndLogs) {
    FontSpec spec;
    spec.layers = {MainLayer()};
    const std::string path = font_fixture::WriteDescriptor("tiny.txt", spec);
    std::string log;
    Lyra::ScopedDebugTraceSink sink([&](std::string_view text) { log += text; });
    ImageFont orphan(static_cast<Lyra::LyraAppBase*>(nullptr), path);
    EXPECT_FALSE(orphan.mFontData->mInitialized);
    EXPECT_NE(log.find("Failed to Load Image on Line 4"), std::string::npos) << log;
    EXPECT_EQ(orphan.StringWidth(L"AV"), 0);
    EXPECT_EQ(Draw(orphan, L"AV"), Draw(orphan, L""));

    ImageFont missing(&mApp, path + ".absent");
    EXPECT_FALSE(missing.mFontData->mInitialized);
    EXPECT_NE(log.find("Failed to load font descriptor"), std::string::npos);
    EXPECT_TRUE(mApp.mErrors.empty());
    int width = -1;
    std::vector<Rect> areas{Rect(1, 1, 1, 1)};
    Lyra::Graphics graphics;
    missing.DrawStringEx(&graphics, 0, 0, L"AV", kWhite, graphics.mClipRect, &areas, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(areas.empty());
}

TEST_F(ImageFontTest, AFontMadeFromASystemFontAdvancesAsItsFace) {
    platform::FontFaceRequest request;
    request.name = "DejaVu Sans";
    request.pixel_height = 14;
    auto face = platform::FontFace::open(request, nullptr);
    ASSERT_NE(face, nullptr);
    const std::wstring text = L"Zarvok, \"Lyra\"!";
    const auto made = zarvok_font_maker::MakeImageFont(*face, zarvok_font_maker::AsciiCharacters(), "Main", "made.png");
    mApp.mPictures["made.png"] = {made.width, made.height, made.argb};
    FontSpec spec;
    spec.default_point_size = 14;
    spec.layers = {made.layer};
    ImageFont font(&mApp, font_fixture::WriteDescriptor("made.txt", spec));
    ASSERT_TRUE(font.mFontData->mInitialized) << (mApp.mErrors.empty() ? "" : mApp.mErrors.front());
    int advances = 0;
    for (const wchar_t ch : text) advances += face->glyph(ch).advance;
    EXPECT_EQ(font.StringWidth(text), advances);
    EXPECT_EQ(font.GetAscent(), face->ascent());
    // Every character survived the writer's quoting and the reader's: separators, both quote
    // characters, the backslash, ';', '#' and the parentheses included.
    for (const wchar_t ch : zarvok_font_maker::AsciiCharacters()) {
        EXPECT_EQ(font.CharWidth(ch), face->glyph(ch).advance) << static_cast<char>(ch);
    }

    Lyra::MemoryImage picture(nullptr);
    picture.Create(advances + 4, 20);
    Lyra::Graphics graphics(&picture);
    font.DrawString(&graphics, 2, face->ascent() + 2, text, kWhite, graphics.mClipRect);
    int ink = 0;
    for (std::size_t i = 0; i < picture.PixelCount(); ++i) ink += (picture.GetBits()[i] >> 24) > 0x80 ? 1 : 0;
    EXPECT_GT(ink, advances);
}

}  // namespace
