// Fonts whose files were damaged or made to hurt: descriptor defines that double on every line,
// a point size that would rescale a layer into gigabytes, and strip widths that run past the strip.
// Each fails or leaves the layer out, with the usual message, instead of taking the memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/font_data.hpp"
#include "engine/graphics/image_font.hpp"
#include "font_fixture.hpp"

namespace {

using font_fixture::FontApp;
using font_fixture::WriteDescriptor;

// "Define A0 ("x" "x");" and then lines that each define a value twice the size of the last.
std::string DoublingDefines(int lines) {
    std::string text = "Define A0 (\"x\" \"x\");\n";
    for (int i = 1; i < lines; ++i) {
        text += "Define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + ");\n";
    }
    return text;
}

TEST(FontDescriptorDamage, DefinesThatGrowWithoutBoundFailNamingTheirLine) {
    // A value of 2^13 copies of A0 holds more than the cap; the line that makes it fails.
    std::string table = DoublingDefines(13);
    for (int i = 0; i < 10; ++i) table += "Define B" + std::to_string(i) + " (A12);\n";
    const struct {
        std::string text;
        std::string message;
        int line;
    } cases[] = {
        {DoublingDefines(30), "Value Too Large", 14},
        // Each B value fits, but together they pass the table's cap at the seventh.
        {table, "Too Many Defined Values", 20},
    };
    for (const auto& c : cases) {
        FontApp app;
        const std::string path = WriteDescriptor("defines.txt", c.text);
        Lyra::FontData data;
        EXPECT_FALSE(data.Load(&app, path));
        ASSERT_FALSE(app.mErrors.empty());
        EXPECT_NE(app.mErrors.front().find(c.message + " on Line " + std::to_string(c.line) + ":"), std::string::npos)
            << app.mErrors.front();
    }
    // Below the caps the same lines load.
    FontApp app;
    Lyra::FontData data;
    EXPECT_TRUE(data.Load(&app, WriteDescriptor("defines.txt", DoublingDefines(13))));
    EXPECT_EQ(Lyra::DescParserW::CountTokens(data.LookupDefine(L"A2")), 15u);
}

// A font of one layer whose glyphs are `glyphs` copies of the whole picture, at point size 1.
std::string OneLayerFont(int glyphs, int defaultPointSize) {
    std::string chars;
    std::string rects;
    for (int i = 0; i < glyphs; ++i) {
        chars += " '" + std::string(1, static_cast<char>('A' + i)) + "'";
        rects += " (0 0 64 64)";
    }
    return "SetDefaultPointSize " + std::to_string(defaultPointSize) +
           ";\nCreateLayer Main;\nLayerSetImage Main 'glyphs.png';\nLayerSetPointSize Main 1;\n"
           "LayerSetImageMap Main (" + chars + ") (" + rects + ");\n";
}

TEST(ImageFontDamage, ALayerRescaledPastItsBoundsIsLeftOut) {
    const struct {
        const char* name;
        int glyphs;
        int pointSize;
        bool active;
    } cases[] = {
        {"a few times larger", 2, 3, true},
        {"a scale of two thousand", 1, 2000, false},
        // Each glyph alone is allowed, but the strip of all of them would hold 26 x 3200 x 3200.
        {"a strip of gigabytes", 26, 50, false},
    };
    for (const auto& c : cases) {
        FontApp app;
        app.mPictures["glyphs.png"] = {64, 64, std::vector<std::uint32_t>(64 * 64, 0xFFFFFFFFu)};
        Lyra::ImageFont font(&app, WriteDescriptor("scaled.txt", OneLayerFont(c.glyphs, c.pointSize)));
        ASSERT_TRUE(font.mFontData->mInitialized) << c.name;
        font.Prepare();
        EXPECT_EQ(font.mActiveLayers.size(), c.active ? 1u : 0u) << c.name;
        if (c.active && !font.mActiveLayers.empty()) {
            EXPECT_EQ(font.mActiveLayers.front().mImage->GetWidth(), c.glyphs * 64 * c.pointSize) << c.name;
        }
    }
}

TEST(StripFontDamage, WidthsThatRunPastTheStripFailTheFont) {
    const struct {
        const char* widths;
        bool loads;
    } cases[] = {
        {"4 12\na 5\nb 6\n", true},
        {"4 12\na 5\nb 7\n", false},
        {"4 12\nA 2000000000 B 2000000000\n", false},
        {"4 12\na -3\n", false},
        {"4 12\na 99999999999\n", false},
    };
    for (const auto& c : cases) {
        auto strip = std::make_shared<Lyra::MemoryImage>(nullptr);
        strip->Create(11, 6);
        const auto path = test_support::current_home().root() / "strip.txt";
        test_support::write_file(path, c.widths);
        Lyra::FontData data;
        EXPECT_EQ(data.LoadLegacy(strip, path.string()), c.loads) << c.widths;
    }
}

}  // namespace
