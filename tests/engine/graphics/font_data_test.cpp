// Font data read from descriptor files: every command's effect, the errors with their file, line
// and command text, and the strip font with its widths file.
#include "engine/graphics/font_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/graphics/image_font.hpp"
#include "font_fixture.hpp"

namespace {

using font_fixture::FontApp;
using font_fixture::WriteDescriptor;
using Lyra::Color;
using Lyra::FontData;
using Lyra::FontLayer;
using Lyra::Rect;

// Shares one application and one heap-held font data per test. Load fills mData, Layer reads from
// it and the destructor gives it back. Load overwrites mData without releasing what it held, so a
// test that loads twice must call Release itself in between.
class FontDataTest : public ::testing::Test {
protected:
    // 8 by 4 opaque white pixels, registered under the file name the descriptors use. The
    // expectations on image rectangles rest on the width of 8.
    FontDataTest() { mApp.mPictures["glyphs.png"] = {8, 4, std::vector<std::uint32_t>(32, 0xFFFFFFFFu)}; }

    // A font data loaded from the text; released by the test's end.
    FontData& Load(const std::string& text, bool expectLoaded = true) {
        mPath = WriteDescriptor("font.txt", text);
        // The reference taken here is the one the destructor, or a test about to load again, gives
        // back. The checks below are EXPECT rather than ASSERT because a function returning a
        // value cannot use ASSERT.
        mData = new FontData();
        mData->AddRef();
        EXPECT_EQ(mData->Load(&mApp, mPath), expectLoaded) << text;
        EXPECT_EQ(mData->mInitialized, expectLoaded);
        return *mData;
    }
    // The text as a UTF-16 file, for characters beyond one byte.
    FontData& Load(const std::wstring& text) {
        // The two bytes are the little-endian byte order mark. Each character follows low byte
        // first, so U+0141 is written as 41 01. Only the low 16 bits are kept, so characters above
        // U+FFFF cannot be passed this way.
        std::string bytes = "\xFF\xFE";
        for (const wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
        // The argument is a narrow string, so this picks the other overload, with the load
        // expected to succeed.
        return Load(bytes);
    }
    // Layers are keyed by their upper-cased names, so "CreateLayer Main" is found as L"MAIN". A
    // name that was never created makes at() throw, which fails the test.
    FontLayer& Layer(const std::wstring& name) { return *mData->mLayersByName.at(name); }
    ~FontDataTest() override {
        // Null when a test never called Load. The body runs before the members are destroyed, so
        // the font data lets go of its pictures while mApp still exists, as FontApp's own
        // destructor expects.
        if (mData != nullptr) mData->Release();
    }

    FontApp mApp;
    FontData* mData = nullptr;
    std::string mPath;
};

TEST_F(FontDataTest, ADescriptorErrorNamesItsFileLineAndCommand) {
    const struct {
        std::string text;
        std::string message;
        int line;
        std::string command;
    } cases[] = {
        {"Bogus 1;", "Unknown Command", 1, "Bogus 1"},
        {"CreateLayer Main;\n\nLayerSetAscent Main;", "Invalid Number of Parameters", 3, "LayerSetAscent Main"},
        {"Define X 5;\nCreateLayer Main;\nLayerSetAscent Main X;", "Invalid Paramater Type", 3,
         "LayerSetAscent Main X"},
        {"CreateLayer Main;\nLayerSetCharWidths Main ('a' 'b') (1);", "List Size Mismatch", 2,
         "LayerSetCharWidths Main ('a' 'b') (1)"},
        {"CreateLayer Main;\n# note\nLayerSetOffset Main\n   (1 2 3);", "Invalid Paramater Type", 3,
         "LayerSetOffset Main\n(1 2 3)"},
        {"CreateLayer Main;\nLayerSetImageMap Main ('a') ((0 0 1 1));", "Layer image not set", 2,
         "LayerSetImageMap Main ('a') ((0 0 1 1))"},
        {"CreateLayer Main;\nLayerSetImage Main 'missing.png';", "Failed to Load Image", 2,
         "LayerSetImage Main 'missing.png'"},
        {"CreateLayer Main;\nLayerSetImage Main 'glyphs.png';\nLayerSetImageMap Main ('a' 'b') ((5 0 3 4) (6 0 3 4));",
         "Image rectangle out of bounds", 3, "LayerSetImageMap Main ('a' 'b') ((5 0 3 4) (6 0 3 4))"},
        {"Define 5 1;", "Invalid Paramater Type", 1, "Define 5 1"},
        {"CreateLayer Main;\nLayerSetImage Main 'glyphs.png';\nLayerSetImageMap Main ('a') ((1 0 2147483647 1));",
         "Image rectangle out of bounds", 3, "LayerSetImageMap Main ('a') ((1 0 2147483647 1))"},
        {"CreateLayer Main;\nLayerSetDrawMode Main 2;", "Invalid Paramater Type", 2, "LayerSetDrawMode Main 2"},
        {"CreateLayer (Main;", "Unterminated List", 1, "CreateLayer (Main"},
        {"CreateLayer Main;\nLayerSetCharWidths Main (a) (1);", "Unable to Dereference \"a\"", 2,
         "LayerSetCharWidths Main (a) (1)"},
    };
    for (const auto& c : cases) {
        FontApp app;
        app.mPictures["glyphs.png"] = {8, 4, std::vector<std::uint32_t>(32, 0xFFFFFFFFu)};
        // A valid command follows each broken one, so the check for AFTER below can tell a load
        // that stopped at the error from one that carried on.
        const std::string path = WriteDescriptor("broken.txt", c.text + "\nCreateLayer After;");
        FontData data;
        EXPECT_FALSE(data.Load(&app, path)) << c.text;
        ASSERT_FALSE(app.mErrors.empty()) << c.text;
        EXPECT_EQ(app.mErrors.front(), "Font Descriptor Error in " + path + "\r\n" + c.message + " on Line " +
                                           std::to_string(c.line) + ":\r\n\r\n" + c.command);
        EXPECT_EQ(data.mLayersByName.count(L"AFTER"), 0u) << "the load goes on after " << c.text;
        // The line counter is back at 0 even after a load that failed partway.
        EXPECT_EQ(data.mCurrentLineNum, 0);
    }
}

TEST_F(FontDataTest, AnUndefinedLayerGivesTwoMessagesAndARepeatedNameOnlyOne) {
    // The failed layer lookup reports first, then the command reports its parameter as unusable,
    // hence two messages for one mistake.
    Load("LayerSetAscent Nope 3;", false);
    ASSERT_EQ(mApp.mErrors.size(), 2u);
    EXPECT_NE(mApp.mErrors[0].find("Undefined Layer on Line 1"), std::string::npos);
    EXPECT_NE(mApp.mErrors[1].find("Invalid Paramater Type"), std::string::npos);

    mApp.mErrors.clear();
    // Load is about to replace mData, so the first data's reference has to be given back here.
    mData->Release();
    FontData& data = Load("CreateLayer Main;\nCreateLayer main;\nLayerSetAscent MAIN 7;");
    ASSERT_EQ(mApp.mErrors.size(), 1u);
    EXPECT_NE(mApp.mErrors[0].find("Layer Already Exists on Line 2"), std::string::npos);
    // The repeated name is reported but the load succeeds, and a second layer still joins the
    // list. The name stays with the first layer, so the ascent of 7 lands on the front one and the
    // back one keeps 0.
    ASSERT_EQ(data.mLayers.size(), 2u);
    EXPECT_EQ(data.mLayers.front().mAscent, 7);
    EXPECT_EQ(data.mLayers.back().mAscent, 0);
}

TEST_F(FontDataTest, CommandsSetTheirFieldsInAnyCase) {
    FontData& data = Load(
        L"setdefaultpointsize 0x1C;\n"
        L"SetCharMap ('a' '\u0141') ('b' 'c');\n"
        L"CREATELAYER Main;\n"
        L"layersetimage Main \"glyphs.png\";\n"
        L"LayerSetImageMap Main ('A' 'B') ((0 0 3 4) (5 0 3 2));\n"
        L"LayerSetCharOffsets Main ('A' 'B') ((1 -2) (0 3));\n"
        L"LayerSetCharWidths Main ('A' 'B') (4 5);\n"
        L"LayerSetCharOrders Main ('A') (-3);\n"
        L"LayerSetKerningPairs Main ('AB' 'BA') (200 -1);\n"
        L"LayerSetColorMult Main (1.0 0.999 2.0 -0.5);\n"
        L"LayerSetColorAdd Main (0 0.5 0 1);\n"
        L"LayerSetOffset Main (2 -1);\n"
        L"LayerSetSpacing Main 1;\n"
        L"LayerSetAscent Main 9;\n"
        L"LayerSetAscentPadding Main 2;\n"
        L"LayerSetLineSpacingOffset Main -3;\n"
        L"LayerSetPointSize Main 12;\n"
        L"LayerPointRange Main 8 20;\n"
        L"LayerSetDrawMode Main 1;\n"
        L"LayerSetBaseOrder Main 5;\n"
        L"LayerRequireTags Main ('bold' \"Big\");\n"
        L"LayerExcludeTags Main ('small');\n"
        L"Define X 5;\n"
        L"LayerSetOffset Main (X 0);\n"
        L"CreateHorzSpanRectList Row (10 20 0 16) (5 6 7);\n"
        L"CreateLayerFrom Copy Main;\n"
        L"LayerSetCharWidths Copy ('A') (11);\n");
    EXPECT_EQ(data.mDefaultPointSize, 28);
    EXPECT_EQ(data.mCharMap['a'], 'b');
    EXPECT_EQ(data.mCharMap[0x41], 'c');  // the low 8 bits of U+0141
    const FontLayer& main = Layer(L"MAIN");
    const auto& a = (*main.mCharPages[0])['A'];
    const auto& b = (*main.mCharPages[0])['B'];
    EXPECT_EQ(a.mImageRect, Rect(0, 0, 3, 4));
    EXPECT_EQ(b.mImageRect, Rect(5, 0, 3, 2));
    // The default height comes from the rectangles and the offsets known when the map was set.
    EXPECT_EQ(main.mDefaultHeight, 4);
    EXPECT_EQ(a.mOffset.mX, 1);
    EXPECT_EQ(a.mOffset.mY, -2);
    EXPECT_EQ(b.mWidth, 5);
    EXPECT_EQ(a.mOrder, -3);
    // Kerning is kept in a signed 8-bit value, so 200 wraps to 200 - 256 = -56.
    EXPECT_EQ(a.mKerning.at(L'B'), -56);
    EXPECT_EQ(b.mKerning.at(L'A'), -1);
    // Each factor is multiplied by 255 and cut toward zero, with no clamping: 0.999 gives 254.745
    // and so 254, 2.0 gives 510, and -0.5 gives -127.5 and so -127.
    EXPECT_EQ(main.mColorMult, Color(255, 254, 510, -127));
    EXPECT_EQ(main.mColorAdd, Color(0, 127, 0, 255));
    // The later LayerSetOffset, with X defined as 5, replaced the earlier (2 -1).
    EXPECT_EQ(main.mOffset.mX, 5);
    EXPECT_EQ(main.mOffset.mY, 0);
    EXPECT_EQ(main.mSpacing, 1);
    EXPECT_EQ(main.mAscent, 9);
    EXPECT_EQ(main.mAscentPadding, 2);
    EXPECT_EQ(main.mLineSpacingOffset, -3);
    EXPECT_EQ(main.mPointSize, 12);
    EXPECT_EQ(main.mMinPointSize, 8);
    EXPECT_EQ(main.mMaxPointSize, 20);
    EXPECT_EQ(main.mDrawMode, 1);
    EXPECT_EQ(main.mBaseOrder, 5);
    EXPECT_EQ(main.mRequiredTags, (std::vector<std::wstring>{L"BOLD", L"BIG"}));
    EXPECT_EQ(main.mExcludedTags, (std::vector<std::wstring>{L"SMALL"}));
    // Rectangles are laid side by side from x 10, each starting where the last ended: 10, 10 + 5 =
    // 15, 15 + 6 = 21. The y of 20 and height of 16 carry over, while the third number, 0, gives
    // way to the listed widths. The lookup ignores case.
    EXPECT_EQ(Lyra::DescParserW::ElementToText(data.LookupDefine(L"row")),
              L"((10, 20, 5, 16), (15, 20, 6, 16), (21, 20, 7, 16))");
    // The copy has its own records and the same picture.
    const FontLayer& copy = Layer(L"COPY");
    EXPECT_EQ((*copy.mCharPages[0])['A'].mWidth, 11);
    EXPECT_EQ(a.mWidth, 4);
    EXPECT_EQ(copy.mImage.GetMemoryImage(), main.mImage.GetMemoryImage());
    EXPECT_EQ(mApp.mLoads["glyphs.png"], 1);
}

TEST_F(FontDataTest, KerningForACharacterOfAnEmptyPageDropsTheRestOfThePairs) {
    // U+0416 lies on page 4, which no earlier command has filled. Processing stops at that pair,
    // so 'AB' is kept and 'AC' is lost, yet the load succeeds and page 4 is not created by the
    // attempt.
    FontData& data = Load(
        L"CreateLayer Main;\nLayerSetCharWidths Main ('A') (4);\n"
        L"LayerSetKerningPairs Main ('AB' '\u0416A' 'AC') (1 2 3);");
    const auto& a = (*Layer(L"MAIN").mCharPages[0])['A'];
    EXPECT_EQ(a.mKerning.size(), 1u);
    EXPECT_EQ(Layer(L"MAIN").mCharPages[4], nullptr);
    EXPECT_TRUE(data.mInitialized);
}

TEST_F(FontDataTest, AStripFontReadsItsWidthsFileAndMapsTheMissingCase) {
    const auto strip = std::make_shared<Lyra::MemoryImage>(nullptr);
    strip->Create(11, 6);
    const auto widths = test_support::current_home().root() / "strip.txt";
    // The first line gives the width of a space and the ascent, the others a character and its
    // width. The widths 5 and 6 add up to exactly the strip's 11 pixels.
    test_support::write_file(widths, "4 12\na 5\nb 6\n");
    {
        FontData data;
        ASSERT_TRUE(data.LoadLegacy(strip, widths.string()));
        const FontLayer& layer = *data.mLayersByName.at(L"");
        EXPECT_EQ((*layer.mCharPages[0])[' '].mWidth, 4);
        EXPECT_EQ(layer.mAscent, 12);
        EXPECT_EQ((*layer.mCharPages[0])['a'].mImageRect, Rect(0, 0, 5, 6));
        EXPECT_EQ((*layer.mCharPages[0])['b'].mImageRect, Rect(5, 0, 6, 6));
        // Only lower-case letters have widths, so the upper-case ones are mapped to them, while
        // 'a' still maps to itself.
        EXPECT_EQ(data.mCharMap['A'], 'a');
        EXPECT_EQ(data.mCharMap['B'], 'b');
        EXPECT_EQ(data.mCharMap['a'], 'a');
        // Font data that is already loaded refuses a second load.
        EXPECT_FALSE(data.LoadLegacy(strip, widths.string()));
    }
    // The strip is shared: the data let go of it and the caller's stays whole.
    EXPECT_EQ(strip.use_count(), 1);
    EXPECT_EQ(strip->GetWidth(), 11);

    std::string log;
    // The sink writes into log by reference, so log is declared first and outlives it. A missing
    // widths file is reported through the debug trace.
    Lyra::ScopedDebugTraceSink sink([&](std::string_view text) { log += text; });
    FontData missing;
    EXPECT_FALSE(missing.LoadLegacy(strip, widths.string() + ".absent"));
    EXPECT_FALSE(missing.mInitialized);
    EXPECT_NE(log.find("Failed to load font widths file"), std::string::npos);
}

TEST(FontLayer, PagesAreMadeOnFirstUseAndCopiedDeeply) {
    FontData data;
    FontLayer layer(&data);
    EXPECT_EQ(std::count(layer.mCharPages.begin(), layer.mCharPages.end(), nullptr), 256);
    // The high byte picks the page and the low byte the record, so 0x4E2D and 0x4E00 share page
    // 0x4E and only one of the 256 pages stops being null.
    layer.GetCharData(0x4E2D).mWidth = 9;
    layer.GetCharData(0x4E00).mKerning[L'x'] = 3;
    EXPECT_EQ(std::count(layer.mCharPages.begin(), layer.mCharPages.end(), nullptr), 255);
    ASSERT_NE(layer.mCharPages[0x4E], nullptr);
    auto copy = std::make_unique<FontLayer>(layer);
    // Changing both a plain field and a kerning entry in the copy shows that neither is shared
    // with the original layer.
    copy->GetCharData(0x4E2D).mWidth = 1;
    copy->GetCharData(0x4E00).mKerning[L'x'] = -1;
    EXPECT_EQ(layer.GetCharData(0x4E2D).mWidth, 9);
    EXPECT_EQ(layer.GetCharData(0x4E00).mKerning[L'x'], 3);
    EXPECT_NE(copy->mCharPages[0x4E], layer.mCharPages[0x4E]);
}

}  // namespace
