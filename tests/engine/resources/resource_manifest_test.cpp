// Reading resource manifests: every kind of entry with its attributes and defaults, the defaults
// that carry across groups, and every error as a table with its line and file.
#include <gtest/gtest.h>

#include "resource_fixture.hpp"

namespace resource_test {
namespace {

using Lyra::ResourceManager;

// Looks an id up in one of the manager's maps and yields null when it is missing, so callers
// assert on the pointer before reading through it. The static_cast is unchecked: Res must be the
// kind that map holds, as ImageRes for GetImageMap. The pointer is borrowed from the map's entry
// and must not outlive it.
template <typename Res>
const Res* Entry(const ResourceManager::ResMap& map, const std::string& id) {
    auto found = map.find(id);
    return found == map.end() ? nullptr : static_cast<const Res*>(found->second.get());
}

class ManifestTest : public ResourceTest {};

TEST_F(ManifestTest, EveryKindOfEntryIsReadWithItsAttributesAndDefaults) {
    // Order matters in this text: each SetDefaults governs the entries after it until the next
    // one, even past the end of its group. Moving an entry therefore changes the ids and paths
    // expected below.
    ASSERT_TRUE(Manifest(R"(
  <Resources id="Common">
    <SetDefaults path="data\" idprefix="IMAGE_"/>
    <Image path="images/a.png"/>
    <Image path="images/b.png" id="logo" nopal a4r4g4b4 a8r8g8b8 minsubdivide ddsurface nobits
           alphaimage="images/b_alpha.png" alphagrid="images/grid.png" alphacolor="ff8000" variant="Blue"
           rows="2" cols="0" anim="LOOP" framedelay="5" begindelay="20" enddelay="30"
           perframedelay="1, 2,3" framemap=" 0,1, 1,0"/>
    <Image path="!program"/>
    <SetDefaults path="" idprefix="SOUND_"/>
    <Sound path="sounds/click.wav" volume="0.5" pan="-300"/>
    <Sound path="sounds/plain.ogg" volume="loud" pan="x"/>
    <SetDefaults path="fonts/" idprefix="FONT_\"/>
    <Font path="!sys:DejaVu Sans" id="Sys" size="12" bold italic underline/>
    <Font path="main.txt" tags="Big, Red"/>
    <Font path="!ref:FONT_main" id="copy"/>
    <Font path="legacy.txt" image="fonts/legacy.png"/>
  </Resources>
  <Resources id="Level">
    <Image path="images/a.png" id=""/>
  </Resources>
  <Resources id="Common">
    <Sound path="more.wav"/>
  </Resources>
)")) << manager->GetErrorText();

    // With no id attribute, the id is the prefix plus the file name without folder and extension:
    // "images/a.png" becomes "IMAGE_a".
    const auto* plain = Entry<ResourceManager::ImageRes>(manager->GetImageMap(), "IMAGE_a");
    ASSERT_NE(plain, nullptr);
    // The default path was written "data\"; its backslash is read as a slash and no second one is
    // added in joining.
    EXPECT_EQ(plain->mPath, "data/images/a.png");
    EXPECT_EQ(plain->mResGroup, "Common");
    EXPECT_TRUE(plain->mPalletize);
    // Joined with || so that a single flag wrongly set fails the line.
    EXPECT_FALSE(plain->mPurgeBits || plain->mDDSurface || plain->mA4R4G4B4 || plain->mA8R8G8B8);
    EXPECT_EQ(plain->mRows, 1);
    EXPECT_EQ(plain->mCols, 1);
    EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(plain->mAnimInfo.mAnimType, 0);

    // An explicit id takes the prefix too: "logo" is stored as "IMAGE_logo".
    const auto* logo = Entry<ResourceManager::ImageRes>(manager->GetImageMap(), "IMAGE_logo");
    ASSERT_NE(logo, nullptr);
    // The nopal attribute works in reverse, clearing a flag that is otherwise true.
    EXPECT_FALSE(logo->mPalletize);
    // Both pixel format flags may be set on one image; the reader does not make them exclude each
    // other.
    EXPECT_TRUE(logo->mA4R4G4B4 && logo->mA8R8G8B8 && logo->mMinimizeSubdivisions && logo->mDDSurface &&
                logo->mPurgeBits);
    // The alpha pictures get the default path in front, just as the main path does.
    EXPECT_EQ(logo->mAlphaImage, "data/images/b_alpha.png");
    EXPECT_EQ(logo->mAlphaGridImage, "data/images/grid.png");
    // The colour is read as hexadecimal digits without any leading mark.
    EXPECT_EQ(logo->mAlphaColor, 0xFF8000u);
    EXPECT_EQ(logo->mVariant, "Blue");
    EXPECT_EQ(logo->mRows, 2);
    EXPECT_EQ(logo->mCols, 1);  // no columns reads as one
    // The type name is matched in any case: "LOOP" here, "loop" in the bounds test below.
    EXPECT_EQ(logo->mAnimInfo.mAnimType, 3);
    EXPECT_EQ(logo->mAnimInfo.mFrameDelay, 5);
    EXPECT_EQ(logo->mAnimInfo.mFrameMap, (std::vector<int>{0, 1, 1, 0}));
    // The list "1, 2,3" is brought to the four frames of the frame map. Then begindelay 20
    // replaces the first value and enddelay 30 stands last, leaving 2 and 3 between them.
    EXPECT_EQ(logo->mAnimInfo.mPerFrameDelay, (std::vector<int>{20, 2, 3, 30}));

    // The exclamation mark stays in the id, because the id is made from the path as written.
    const auto* program = Entry<ResourceManager::ImageRes>(manager->GetImageMap(), "IMAGE_!program");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->mFromProgram);

    const auto* click = Entry<ResourceManager::SoundRes>(manager->GetSoundMap(), "SOUND_click");
    ASSERT_NE(click, nullptr);
    // An empty default path is still joined with a slash, which gives the leading one here.
    EXPECT_EQ(click->mPath, "/sounds/click.wav");
    EXPECT_DOUBLE_EQ(click->mVolume, 0.5);
    EXPECT_EQ(click->mPanning, -300);
    const auto* unscanned = Entry<ResourceManager::SoundRes>(manager->GetSoundMap(), "SOUND_plain");
    ASSERT_NE(unscanned, nullptr);
    // Values that do not parse as numbers raise no error; the fields keep -1.0 and 0.
    EXPECT_DOUBLE_EQ(unscanned->mVolume, -1.0);
    EXPECT_EQ(unscanned->mPanning, 0);

    const auto* sys = Entry<ResourceManager::FontRes>(manager->GetFontMap(), "FONT_Sys");
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->mSysFont);
    // What follows "!sys:" is a font name, not a file, so the default path "fonts/" is not put
    // before it.
    EXPECT_EQ(sys->mPath, "DejaVu Sans");
    EXPECT_EQ(sys->mSize, 12);
    EXPECT_TRUE(sys->mBold && sys->mItalic && sys->mUnderline);
    const auto* tagged = Entry<ResourceManager::FontRes>(manager->GetFontMap(), "FONT_main");
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->mPath, "fonts/main.txt");
    // Tags are kept as one string, comma and space included, not split.
    EXPECT_EQ(tagged->mTags, "Big, Red");
    EXPECT_FALSE(tagged->mSysFont);
    const auto* legacy = Entry<ResourceManager::FontRes>(manager->GetFontMap(), "FONT_legacy");
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->mImagePath, "fonts/legacy.png");  // taken as written
    ASSERT_NE(Entry<ResourceManager::FontRes>(manager->GetFontMap(), "FONT_copy"), nullptr);

    // An empty id gives the prefix alone; a repeated group id appends to that group.
    EXPECT_NE(Entry<ResourceManager::ImageRes>(manager->GetImageMap(), "FONT_"), nullptr);
    const auto& common = manager->GetGroups().at("Common");
    // Three images, two sounds and four fonts from the first block, plus more.wav from the
    // reopened one.
    ASSERT_EQ(common.size(), 10u);
    // A sound with a font's prefix: no SetDefaults came after "FONT_\", so it still applies when
    // the group is reopened.
    EXPECT_EQ(common.back()->mId, "FONT_more");
    EXPECT_EQ(manager->CountGroupEntries("Common"), 9);  // the program's own picture is not counted
    // An empty name counts across the groups, and here the program's picture is included: 10 in
    // Common and 1 in Level.
    EXPECT_EQ(manager->CountGroupEntries(""), 11);
}

TEST_F(ManifestTest, EachErrorIsReportedWithItsLineAndFile) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Errors are compared whole, so wording, line number and the name passed to the reader all
    // count. In "same id twice" the folder does not enter the id, so a.png and b/a.png both become
    // "a".
    const Case cases[] = {
        {"empty file", "", "Expecting ResourceManifest tag on Line 1 in File 'res.xml'"},
        {"declaration only", "<?xml version=\"1.0\"?>\n", "Expecting ResourceManifest tag on Line 2 in File 'res.xml'"},
        {"other root", "<Manifest>\n</Manifest>\n", "Expecting ResourceManifest tag on Line 1 in File 'res.xml'"},
        {"group without id", "<ResourceManifest>\n<Resources>\n", "No id specified. on Line 2 in File 'res.xml'"},
        {"other section", "<ResourceManifest>\n<Things id=\"a\"/>\n", "Invalid Section 'Things' on Line 2 in File 'res.xml'"},
        {"text under the root", "<ResourceManifest>\nhello<Resources id=\"a\"/>",
         "Element Not Expected 'hello' on Line 2 in File 'res.xml'"},
        {"entry with content", "<ResourceManifest><Resources id=\"a\">\n<Image path=\"a.png\">text</Image>",
         "Unexpected element found. on Line 2 in File 'res.xml'"},
        {"no path", "<ResourceManifest><Resources id=\"a\">\n<Sound id=\"x\"/>", "No path specified. on Line 2 in File 'res.xml'"},
        {"same id twice", "<ResourceManifest><Resources id=\"a\">\n<Image path=\"a.png\"/>\n<Image path=\"b/a.png\"/>",
         "Resource already defined. on Line 3 in File 'res.xml'"},
        {"unknown animation", "<ResourceManifest><Resources id=\"a\">\n<Image path=\"a.png\" anim=\"bounce\"/>",
         "Invalid animation type. on Line 2 in File 'res.xml'"},
        {"system font without size", "<ResourceManifest><Resources id=\"a\">\n<Font path=\"!sys:Sans\" id=\"f\"/>",
         "SysFont needs point size on Line 2 in File 'res.xml'"},
        {"system font of size 0", "<ResourceManifest><Resources id=\"a\">\n<Font path=\"!sys:Sans\" id=\"f\" size=\"0\"/>",
         "SysFont needs point size on Line 2 in File 'res.xml'"},
        {"unknown entry", "<ResourceManifest><Resources id=\"a\">\n<Music path=\"a.ogg\"/>",
         "Invalid Section 'Music' on Line 2 in File 'res.xml'"},
    };
    for (const Case& c : cases) {
        // A new manager for each case, since ids and errors persist in one: several cases define
        // the image "a" and would otherwise collide.
        ResourceManager reader(app.get());
        EXPECT_FALSE(reader.ReadManifestBuffer(c.text, "res.xml")) << c.name;
        EXPECT_TRUE(reader.HadError()) << c.name;
        EXPECT_EQ(reader.GetErrorText(), c.error) << c.name;
    }
}

TEST_F(ManifestTest, ReadingStopsAtTheFirstErrorKeepingWhatCameBefore) {
    EXPECT_FALSE(Manifest("<Resources id=\"g\">\n<Image path=\"a.png\"/>\n<Image path=\"b.png\" anim=\"x\"/>\n"
                          "<Image path=\"c.png\"/>\n</Resources>\n"));
    EXPECT_EQ(manager->GetImageMap().count("a"), 1u);
    EXPECT_EQ(manager->GetImageMap().count("b"), 1u);  // registered before its animation failed
    EXPECT_EQ(manager->GetImageMap().count("c"), 0u);

    // After a wrong root the groups that follow are still read, and the result is false.
    ResourceManager reader(app.get());
    EXPECT_FALSE(reader.ReadManifestBuffer("<Other/>\n<Resources id=\"g\">\n<Image path=\"d.png\"/>\n</Resources>\n", "res.xml"));
    EXPECT_EQ(reader.GetImageMap().count("d"), 1u);
    // rfind with position 0 tests only the start of the text. It also shows that the root's error
    // is still the one reported after the group was read.
    EXPECT_EQ(reader.GetErrorText().rfind("Expecting ResourceManifest tag", 0), 0u);

    // Unclosed groups at the end of the file read without error as far as they go.
    ResourceManager open(app.get());
    EXPECT_TRUE(open.ReadManifestBuffer("<ResourceManifest><Resources id=\"g\"><Image path=\"e.png\"/>", "res.xml"))
        << open.GetErrorText();
    EXPECT_EQ(open.GetImageMap().count("e"), 1u);
}

TEST_F(ManifestTest, ManifestsComeFromFilesAndAccumulate) {
    Write("data/one.xml", "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"/></Resources></ResourceManifest>");
    Write("data/two.xml", "<ResourceManifest><Resources id=\"g\"><Sound path=\"a.wav\"/></Resources></ResourceManifest>");
    EXPECT_TRUE(manager->ReadManifestFile("data/one.xml"));
    EXPECT_TRUE(manager->ReadManifestFile("data/two.xml"));
    // Both files name the group "g", so the second read adds to the first one's entry instead of
    // replacing it.
    EXPECT_EQ(manager->CountGroupEntries("g"), 2);
    EXPECT_FALSE(manager->ReadManifestFile("data/none.xml"));
    EXPECT_EQ(manager->GetErrorText().rfind("Resource file not found: data/none.xml", 0), 0u);
}

TEST_F(ManifestTest, AnimationSizesAndDelaysAreBoundedSoTheirTotalsFitAnInt) {
    ASSERT_TRUE(Manifest("<Resources id=\"g\">"
                         "<Image path=\"a.png\" rows=\"99999999\" cols=\"-5\" anim=\"loop\" framedelay=\"2147483647\"/>"
                         "<Image path=\"b.png\" anim=\"once\" begindelay=\"999999999\" enddelay=\"5\""
                         " perframedelay=\"2147483647,2147483647,4\" framemap=\"0,0,0\"/></Resources>"))
        << manager->GetErrorText();
    const auto* a = Entry<ResourceManager::ImageRes>(manager->GetImageMap(), "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mRows, 16384);
    EXPECT_EQ(a->mCols, 1);
    EXPECT_EQ(a->mAnimInfo.mFrameDelay, 65536);
    // One column of 16384 rows at 65536 each is 2^30, or 1073741824, which is below the int limit
    // of 2147483647.
    EXPECT_EQ(a->mAnimInfo.mTotalAnimTime, 65536 * 16384);
    const auto* b = Entry<ResourceManager::ImageRes>(manager->GetImageMap(), "b");
    ASSERT_NE(b, nullptr);
    // The begin delay is cut to 65536 before it takes the first place, the second value is cut
    // likewise, and the end delay 5 replaces the listed 4.
    EXPECT_EQ(b->mAnimInfo.mPerFrameDelay, (std::vector<int>{65536, 65536, 5}));
    EXPECT_EQ(b->mAnimInfo.mTotalAnimTime, 65536 * 2 + 5);
}

// Ids need to be unique only within one kind, as each kind has its own map: all three entries here
// get the id "x", while two images sharing one are refused above.
TEST_F(ManifestTest, SameIdsOfDifferentKindsAndTheSystemFlagsAreAccepted) {
    EXPECT_TRUE(Manifest("<Resources id=\"g\"><Image path=\"x.png\"/><Sound path=\"x.wav\"/>"
                         "<Font path=\"x.txt\"/></Resources>"))
        << manager->GetErrorText();
    EXPECT_EQ(manager->CountGroupEntries("g"), 3);
}

}  // namespace
}  // namespace resource_test
