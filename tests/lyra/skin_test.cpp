// The skins: every getter kind answered from a skin file, the common skin apart from the main
// one, language texts with and without substitutions, a property that overrides the skin, the
// error texts of missing values and resources, declared encodings, emitter settings named by a
// node, and that reading the skin writes no file.
#include <gtest/gtest.h>

#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/property_holders.hpp"
#include "lyra/skin.hpp"
#include "skin_fixture.hpp"

namespace skin_test {
namespace {

using namespace tolva::lyra;
using tolva::math::Dimensions2;
using tolva::math::Point2;

// The two main elements share the path menu/main. The second one's speed of 7 replaces 2.9, while
// the first one's other attributes stay readable. The bad node holds values that the getters
// cannot read in full, and missing names a picture that no test writes. The id font_title must
// match the Font entry that SetUp puts in the resource list.
const char* const kSkin =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<menu version=\"3\">\n"
    "  <main position=\"10,20\" dimensions=\" 300 , 200 \" offset=\"-4,5\" color=\"10,20,30\" speed=\"2.9\"\n"
    "        flag=\"TRUE\" one=\"1\" name=\"Main menu\" path=\"images/back.png\" id=\"font_title\">\n"
    "    <bad position=\"1,2,3\" dimensions=\"10 20\" color=\"5,6\" speed=\"fast\" flag=\"yes\"/>\n"
    "    <wide color=\"1,2,3,4,5\"/>\n"
    "    <missing path=\"images/none.png\"/>\n"
    "  </main>\n"
    "  <main speed=\"7\"/>\n"
    "  <note>plain text</note>\n"
    "  <spark psi=\"effects/spark.psi\"/>\n"
    "</menu>\n";

// The path menu/main also exists in kSkin, but with other words: "Main menu title" stands only
// here and "Main menu" only in the skin's name attribute, so a test can tell which file answered.
// The greeting holds %n% twice to show that a substitution replaces both.
const char* const kTexts =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<menu>\n"
    "  <main welcome=\"Hello %name%!\">Main menu title</main>\n"
    "  <greet>Hi %n%, bye %n%</greet>\n"
    "</menu>\n";

// SetUp writes the files and sets the paths but creates no skin. Each test calls Build itself, so
// it can first rewrite a file, change a path or register the property managers with Managers.
class SkinTest : public InDataFolder {
protected:
    // The base SetUp has to run first. It enters the test's own folder, which the relative paths
    // below are resolved against, and it resets the skin settings, which would undo the setters if
    // it came later.
    void SetUp() override {
        InDataFolder::SetUp();
        Write("data/skin.xml", kSkin);
        Write("data/common_skin.xml", "<menu><main position=\"7,8\" speed=\"0.5\"/></menu>");
        Write("data/en.xml", kTexts);
        // The strip is 128 by 64 pixels in 4 columns and 2 rows, so each cel is 32 by 32. The
        // group Broken names a picture that is never written. It is kept apart from Init so that
        // Init still loads.
        Write("data/resources.xml",
              "<ResourceManifest><Resources id=\"Init\">"
              "<Image path=\"data/images/back.png\" id=\"back\"/>"
              "<Image path=\"data/images/strip.png\" id=\"strip\" cols=\"4\" rows=\"2\"/>"
              "<Font path=\"!sys:DejaVu Sans\" id=\"font_title\" size=\"14\"/>"
              "</Resources><Resources id=\"Broken\"><Image path=\"data/images/none.png\" id=\"none\"/>"
              "</Resources></ResourceManifest>");
        // Width and height differ on purpose, so a test that checks one of them cannot pass with
        // the two swapped.
        Picture("data/images/back.png", 4, 2, 0xFF102030);
        Picture("data/images/strip.png", 128, 64, 0xFF000000);
        set_skin_xml_path("data/skin.xml");
        set_common_skin_xml_path("data/common_skin.xml");
        set_skin_language("en");
        set_skin_language_xml_path("data/en.xml");
        set_resources_xml_path("data/resources.xml");
        // Given without a separator; get_path still has to answer "data/images/back.png".
        set_skin_data_path("data");
    }
    // Call this after the files, paths and managers are in place. Both skins get the resource
    // manager that the fixture owns, and TearDown destroys them before it resets that manager.
    void Build() {
        create_skin(resources.get());
        create_common_skin(resources.get());
    }
    // Only std::runtime_error is caught, so an exception of another kind leaves the helper and
    // fails the test. If nothing is thrown, the returned marker equals none of the expected
    // messages, and the comparison fails with a readable text.
    std::string ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
};

// The managers are registered but their property files do not exist, so nothing overrides the skin
// and the values must come from kSkin.
TEST_F(SkinTest, LayoutGettersReadTheSkinFile) {
    Managers();
    Build();
    Skin& s = skin();
    EXPECT_EQ(s.position("menu/main"), Point2<int>(10, 20));
    // The file has " 300 , 200 ", so blanks around the numbers and the comma must not matter.
    EXPECT_EQ(s.dimensions("menu/main"), Dimensions2<int>(300, 200));
    EXPECT_EQ(s.offset("menu/main"), Point2<int>(-4, 5));
    const Lyra::Color c = s.color("menu/main");
    // Three numbers give red, green and blue; alpha is then 255, fully opaque.
    EXPECT_EQ((std::vector<int>{c.mRed, c.mGreen, c.mBlue, c.mAlpha}), (std::vector<int>{10, 20, 30, 255}));
    const Lyra::Color four = s.color("menu/wide");  // no such node: opaque black
    EXPECT_EQ((std::vector<int>{four.mRed, four.mGreen, four.mBlue, four.mAlpha}), (std::vector<int>{0, 0, 0, 255}));
    const Lyra::Color alpha = s.color("menu/main/wide");
    // The node lists 1,2,3,4,5: the fourth number becomes alpha and the fifth is ignored.
    EXPECT_EQ((std::vector<int>{alpha.mRed, alpha.mGreen, alpha.mBlue, alpha.mAlpha}), (std::vector<int>{1, 2, 3, 4}));
    // The fallbacks: three numbers for a pair, a blank-separated pair, two numbers for a colour.
    EXPECT_EQ(s.position("menu/main/bad"), Point2<int>(0, 0));
    // "10 20" keeps its first number and gets 0 for the second, whereas the three numbers "1,2,3"
    // above lose both.
    EXPECT_EQ(s.dimensions("menu/main/bad"), Dimensions2<int>(10, 0));
    const Lyra::Color two = s.color("menu/main/bad");
    EXPECT_EQ((std::vector<int>{two.mRed, two.mGreen, two.mBlue, two.mAlpha}), (std::vector<int>{0, 0, 0, 255}));
}

// No property managers are registered here, so the getters must also work without them.
TEST_F(SkinTest, NumbersFlagsStringsAndPaths) {
    Build();
    Skin& s = skin();
    // The later of two elements with one path wins.
    EXPECT_EQ(s.get_float("menu/main", "speed"), 7.0f);
    EXPECT_EQ(s.get_int("menu/main", "speed"), 7);
    // The text "fast" is no number, so the given default is returned. Without a default the same
    // read throws, as MissingValuesAndResourcesGiveTheirErrorTexts checks.
    EXPECT_EQ(s.get_float("menu/main/bad", "speed", 1.5f), 1.5f);
    EXPECT_EQ(s.get_int("menu/main/bad", "none", 42), 42);
    // The default passes through a float.
    EXPECT_EQ(s.get_int("menu/main", "none", (1 << 24) + 1), 1 << 24);
    // "TRUE" counts as true whatever its case, but "1", "yes" and a missing attribute are all
    // false.
    EXPECT_TRUE(s.get_bool("menu/main", "flag"));
    EXPECT_FALSE(s.get_bool("menu/main", "one"));
    EXPECT_FALSE(s.get_bool("menu/main/bad", "flag"));
    EXPECT_FALSE(s.get_bool("menu/main", "none"));
    EXPECT_EQ(s.get_string("menu/main", "name"), "Main menu");
    EXPECT_EQ(s.get_string("menu/main", "none"), "");
    EXPECT_EQ(s.get_path("menu/main"), "data/images/back.png");
    // A missing node still yields the data folder, so a caller cannot recognise a missing path by
    // an empty result.
    EXPECT_EQ(s.get_path("menu/none"), "data/");
    // A leading slash in the path is accepted.
    EXPECT_EQ(s.attribute("/menu", "version"), "3");
    std::string out = "kept";
    // The overload with an output argument reports a missing attribute by returning false and
    // leaves the caller's string as it was.
    EXPECT_FALSE(s.attribute("menu/main", "none", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(s.attribute("menu/main", "name", out));
    EXPECT_EQ(out, "Main menu");
    EXPECT_EQ(s.values().at("menu/note"), L"plain text");
}

// The skin file is replaced before Build, so the skins are created from the new content.
TEST_F(SkinTest, FractionsAreTruncatedTowardZero) {
    Write("data/skin.xml", "<menu><a up=\"2.9\" down=\"-2.9\" huge=\"1e30\"/></menu>");
    Build();
    EXPECT_EQ(skin().get_int("menu/a", "up"), 2);
    // Rounding down would give -3 here; truncation gives -2.
    EXPECT_EQ(skin().get_int("menu/a", "down"), -2);
    // 1e30 does not fit an int and is held at the largest one.
    EXPECT_EQ(skin().get_int("menu/a", "huge"), 2147483647);
}

TEST_F(SkinTest, MissingValuesAndResourcesGiveTheirErrorTexts) {
    Build();
    Skin& s = skin();
    EXPECT_EQ(ErrorOf([&] { s.get_float("menu/none", "speed"); }),
              "Attempt to read incorrect value of parameter 'speed' on a path 'menu/none'");
    // An attribute that is present but not numeric gives the same message as one that is missing.
    EXPECT_EQ(ErrorOf([&] { s.get_int("menu/main/bad", "speed"); }),
              "Attempt to read incorrect value of parameter 'speed' on a path 'menu/main/bad'");
    EXPECT_EQ(ErrorOf([&] { s.image("nope"); }), "Image resource not found: nope");
    EXPECT_EQ(ErrorOf([&] { s.font("nope"); }), "Font resource not found: nope");
    // value_exist needs a key that names an attribute, such as menu/main/@name. The path of a node
    // alone is an error, not a plain false.
    EXPECT_EQ(ErrorOf([&] { s.value_exist("menu/main"); }),
              "Invalid path at attempt to check up existence of attribute");
    // The find_ getters return null for an unknown id, where image and font throw.
    EXPECT_EQ(s.find_image("nope"), nullptr);
    EXPECT_EQ(s.find_font("nope"), nullptr);
}

TEST_F(SkinTest, ImagesFontsAndAnimationDataComeFromTheResources) {
    Build();
    Skin& s = skin();
    // The lookups by id below depend on this: the resources of a group are loaded first and asked
    // for afterwards.
    ASSERT_TRUE(s.load_resources("Init"));
    Lyra::Image* back = s.image("back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 4);
    EXPECT_NE(s.font("font_title"), nullptr);
    // The node's id attribute is font_title, and that names the font resource.
    EXPECT_EQ(s.font_by_id("menu/main"), s.font("font_title"));
    EXPECT_EQ(s.font_by_id("menu/none"), nullptr);

    const std::shared_ptr<Lyra::Image> by_path = s.image_by_path("menu/main");
    ASSERT_NE(by_path, nullptr);
    EXPECT_EQ(by_path->GetHeight(), 2);
    EXPECT_EQ(s.node_image("menu/main"), by_path);  // from the cache
    // A picture asked for by path gives null when its file is missing, while the resource group
    // Broken below throws.
    EXPECT_EQ(s.image_by_path("menu/main/missing"), nullptr);

    // No "_anim.dat": the cel grid, column by column.
    std::shared_ptr<AnimationData> grid = s.animation_data(s.image("strip"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->frame_count(), 8);
    EXPECT_EQ(grid->frame_size(), Dimensions2<int>(32, 32));
    // Frame 1 is the second row of the first column: left 0, top 32, right 32, bottom 64. Counting
    // row by row would have put it at left 32, top 0.
    EXPECT_EQ(grid->frame(1).rect, tolva::math::Rect<int>(0, 32, 32, 64));
    EXPECT_EQ(s.animation_data(s.image("strip")), grid);  // cached

    EXPECT_EQ(ErrorOf([&] { s.load_resources("Broken"); }), "Failed to load image: data/images/none.png");
}

// Both sources give equal frames here, so the frames alone cannot show which one was used; the
// check of the type does that.
TEST_F(SkinTest, AnimationDataFileTakesPrecedenceAndGivesTheSameFramesAsTheGrid) {
    // A file listing exactly the grid's frames gives what the grid gives.
    AnimationRegularData regular(Point2<int>(128, 64), Point2<int>(4, 2));
    AnimationOptimizedData written;
    for (int i = 0; i < regular.frame_count(); ++i) written.add_frame(regular.frame(i));
    written.set_frame_size(regular.frame_size());
    // The name is the picture's own path with "_anim.dat" in place of ".png". The file must exist
    // before the animation data is first asked for, because a grid would then be cached.
    ASSERT_TRUE(written.save("data/images/strip_anim.dat"));
    Build();
    ASSERT_TRUE(skin().load_resources("Init"));
    std::shared_ptr<AnimationData> from_file = skin().animation_data(skin().image("strip"));
    ASSERT_NE(from_file, nullptr);
    // The cast succeeds only for data of the file's type and so proves that the grid was not used.
    EXPECT_NE(dynamic_cast<AnimationOptimizedData*>(from_file.get()), nullptr);
    ASSERT_EQ(from_file->frame_count(), regular.frame_count());
    for (int i = 0; i < regular.frame_count(); ++i) EXPECT_EQ(from_file->frame(i), regular.frame(i)) << i;
    EXPECT_EQ(from_file->frame_size(), regular.frame_size());
}

TEST_F(SkinTest, ImagesByPathPreferTheLanguageFolderAndAreCachedEvenWhenMissing) {
    // At 3 by 3 this picture differs from the 4 by 2 one in data/images, so the width tells which
    // file was loaded.
    Picture("data/en/images/back.png", 3, 3, 0xFFFFFFFF);
    Build();
    std::shared_ptr<Lyra::Image> back = skin().get_image("data/images/back.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 3);  // data/en/images/back.png
    // A missing picture is remembered as missing, even when asked for without the cache later.
    EXPECT_EQ(skin().get_image("data/images/late.png"), nullptr);
    Picture("data/images/late.png", 2, 2, 0xFF000000);
    EXPECT_EQ(skin().get_image("data/images/late.png", true), nullptr);
    // The skin's own cache holds the remembered miss. It is cleared together with the
    // application's shared images before the file is looked for again.
    skin().clear_image_cache();
    app->CleanSharedImages();  // as the application's next update does with unused pictures
    EXPECT_NE(skin().get_image("data/images/late.png"), nullptr);
    // A picture not loaded from a file gets its grid, uncached.
    Lyra::MemoryImage drawn;
    drawn.Create(20, 10);
    // Two columns over the single default row make the two frames expected below.
    drawn.mCelCols = 2;
    std::shared_ptr<AnimationData> grid = skin().animation_data(&drawn);
    ASSERT_EQ(grid->frame_count(), 2);
    // The first grid is still held, so a second one cannot reuse its address; different pointers
    // mean it was built anew.
    EXPECT_NE(skin().animation_data(&drawn), grid);
}

TEST_F(SkinTest, TextsComeFromTheLanguageFile) {
    Build();
    Skin& s = skin();
    EXPECT_EQ(s.text("menu/main"), L"Main menu title");
    EXPECT_EQ(s.text("menu/main/@welcome"), L"Hello %name%!");
    // An attribute key absent from the language file falls back to the skin's own value.
    EXPECT_EQ(s.text("menu/main/@name"), L"Main menu");
    // A missing text shows up as its own key, which never leaves the caller with an empty string.
    EXPECT_EQ(s.text("menu/absent"), L"menu/absent");
    EXPECT_EQ(s.text("menu/main/@absent"), L"menu/main/@absent");
    EXPECT_TRUE(s.text_exists("menu/greet"));
    EXPECT_TRUE(s.text_exist("menu/main/@welcome"));
    EXPECT_FALSE(s.text_exists("menu/absent"));
    // The key includes the percent signs, since it is matched literally.
    EXPECT_EQ(s.text("menu/main/@welcome", {{L"%name%", L"Ann"}}), L"Hello Ann!");
    EXPECT_EQ(s.text("menu/greet", {{L"%n%", L"Bo"}}), L"Hi Bo, bye Bo");
    // The common skin has no texts.
    EXPECT_EQ(common_skin().text("menu/main"), L"menu/main");
}

// A replacement that contains its own key, and an empty key that would match everywhere, are the
// two inputs that could keep a replace loop running for ever.
TEST_F(SkinTest, SubstitutionsThatCouldLoopEnd) {
    Write("data/en.xml", "<menu><x>x%n%y</x></menu>");
    Build();
    // The search goes on behind the inserted text: "x%n%y" becomes "xa%n%y", and the new %n% is
    // not replaced again.
    EXPECT_EQ(skin().text("menu/x", {{L"%n%", L"a%n%"}}), L"xa%n%y");
    // The empty key is skipped and the other substitution still applies.
    EXPECT_EQ(skin().text("menu/x", {{L"", L"boom"}, {L"%n%", L"1"}}), L"x1y");
}

TEST_F(SkinTest, TheCommonSkinIsItsOwnFile) {
    Build();
    EXPECT_EQ(common_skin().position("menu/main"), Point2<int>(7, 8));
    EXPECT_EQ(common_skin().get_float("menu/main", "speed"), 0.5f);
    EXPECT_EQ(skin().position("menu/main"), Point2<int>(10, 20));
}

TEST_F(SkinTest, APropertyOverridesTheSkinAndAReadValueIsRegistered) {
    Managers();
    Build();
    {
        LyraPropertyHolder edited("menu/main", false);
        // Properties separate a pair with a semicolon, while the skin file uses a comma.
        edited.set_text("position", "5; 6");
        edited.set_text("speed", "3.25");
    }
    EXPECT_EQ(skin().position("menu/main"), Point2<int>(5, 6));
    EXPECT_EQ(skin().get_float("menu/main", "speed"), 3.25f);

    // What the skin gave is now a property of the node, in the skin's manager.
    EXPECT_EQ(skin().dimensions("menu/main"), Dimensions2<int>(300, 200));
    tolva::properties::PropertyNode* group = lang_property_manager()->find_node("menu/main");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->find_own("dimensions"), nullptr);
    // The skin's " 300 , 200 " is registered in the properties' own form, not as the text in the
    // file.
    EXPECT_EQ(group->find_own("dimensions")->value(), "300; 200");
    // The common skin has no offset, so the fallback of 0, 0 is what gets registered.
    common_skin().offset("menu/main");
    ASSERT_NE(common_property_manager()->find_node("menu/main"), nullptr);
    EXPECT_EQ(common_property_manager()->find_node("menu/main")->find_own("offset")->value(), "0; 0");
    // The common skin takes a property still kept by the language manager over, edits and all.
    EXPECT_EQ(common_skin().position("menu/main"), Point2<int>(5, 6));
    EXPECT_EQ(lang_property_manager()->find_node("menu/main")->find_own("position"), nullptr);

    // An edited value that cannot be read is reported even with a default.
    { LyraPropertyHolder("menu/main", false).set_text("speed", "fast"); }
    // This differs from a bad value in the skin file, where the default is used.
    EXPECT_THROW(skin().get_float("menu/main", "speed", 1.0f), std::runtime_error);
}

// value_exist takes one key with "/@", value_exist_at takes the path and the name apart. Either
// one moves a property it finds with the other manager into that of the asking skin.
TEST_F(SkinTest, ValueExistRegistersAndMovesBetweenManagers) {
    Managers();
    Build();
    EXPECT_TRUE(skin().value_exist("menu/main/@name"));
    EXPECT_FALSE(skin().value_exist_at("menu/main", "none"));
    std::string out = "kept";
    EXPECT_FALSE(skin().try_get_string("menu/main", "none", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(skin().try_get_string("menu/main", "name", out));
    EXPECT_EQ(out, "Main menu");
    // A property of the language manager is taken over by the common skin when it asks.
    EXPECT_TRUE(common_skin().value_exist_at("menu/main", "name"));
    // The language group held only that property, so it went with it.
    EXPECT_EQ(lang_property_manager()->find_node("menu/main"), nullptr);
    EXPECT_EQ(common_property_manager()->find_node("menu/main")->find_own("name")->value(), "Main menu");
}

TEST_F(SkinTest, ReadingTheSkinWritesNoFile) {
    // The file gives position 1; 2 against the skin's 10,20, so the first check below proves that
    // it was read at all.
    Write("data/properties_en.xml", "<menu><main position=\"1; 2\"/></menu>");
    const std::string before = test_support::read_file(folder_ / "data/properties_en.xml");
    Managers();
    Build();
    EXPECT_EQ(skin().position("menu/main"), Point2<int>(1, 2));
    skin().dimensions("menu/main");
    skin().color("menu/main/wide");
    // The reads above registered properties without editing them, so saving the edits must find
    // nothing to write.
    lang_property_manager()->save_edits();
    registry.clear();  // the managers go, as at exit
    EXPECT_EQ(test_support::read_file(folder_ / "data/properties_en.xml"), before);
    EXPECT_FALSE(std::filesystem::exists(edited_property_file("data/properties_en.xml")));
    EXPECT_FALSE(std::filesystem::exists(edited_property_file("data/properties.xml")));
}

TEST_F(SkinTest, DeclaredEncodingsAreHonoured) {
    Write("data/skin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><menu><a name=\"Caf\xE9\"/></menu>");
    // In windows-1252 the byte 0x80 is the euro sign, while in ISO-8859-1 it is a control
    // character, so this file shows that the two sets are kept apart.
    Write("data/en.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><menu><a>Caf\xE9 \x80</a></menu>");
    Build();
    EXPECT_EQ(skin().values().at("menu/a/@name"), L"Caf\u00E9");
    // The values are kept as wide text, and get_string hands them out as UTF-8, where this letter
    // takes two bytes.
    EXPECT_EQ(skin().get_string("menu/a", "name"), "Caf\xC3\xA9");
    EXPECT_EQ(skin().text("menu/a"), L"Caf\u00E9 \u20AC");
}

TEST_F(SkinTest, TheDataFolderGetsItsSeparator) {
    set_skin_data_path("Data/");
    EXPECT_EQ(skin_data_path(), "Data/");
    // A backslash at the end counts as a separator too, and no slash is added after it.
    set_skin_data_path("Data\\");
    EXPECT_EQ(skin_data_path(), "Data\\");
    set_skin_data_path("media");
    EXPECT_EQ(skin_data_path(), "media/");
}

TEST_F(SkinTest, EmitterSettingsComeFromTheFileTheNodeNames) {
    ParticleEmitterInfo written;
    written.emission = 40;
    // Speed and gravity come back as a hundredth of what is set here, 250 as 2.5 and -50 as -0.5,
    // while life and colour come back unchanged.
    written.speed_min = 250.0f;
    written.gravity_max = -50.0f;
    written.life_max = 1.5f;
    written.color_start = {1.0f, 0.5f, 0.25f, 1.0f};
    // The node's psi attribute is effects/spark.psi, relative to the data folder.
    Write("data/effects/spark.psi", encode_emitter_info(written));
    Build();
    const ParticleEmitterInfo read = skin().emitter_info("menu/spark");
    EXPECT_EQ(read.emission, 40);
    EXPECT_FLOAT_EQ(read.speed_min, 2.5f);
    EXPECT_FLOAT_EQ(read.gravity_max, -0.5f);
    EXPECT_FLOAT_EQ(read.life_max, 1.5f);
    EXPECT_FLOAT_EQ(read.color_start[1], 0.5f);
    // A node without a file, or naming a missing one, gives the all-zero record.
    EXPECT_FLOAT_EQ(skin().emitter_info("menu/main").color_start[0], 0.0f);
}

TEST_F(SkinTest, WithoutFilesEveryGetterFallsBack) {
    set_skin_xml_path("data/absent.xml");
    set_skin_language_xml_path("data/absent_en.xml");
    Build();
    EXPECT_EQ(skin().position("menu/main"), Point2<int>(0, 0));
    EXPECT_EQ(skin().text("menu/main"), L"menu/main");
    EXPECT_EQ(skin().get_int("menu/main", "speed", 3), 3);
    // TearDown calls this again, so destroying skins that are already gone has to be harmless.
    destroy_skins();
    // Before any skin is created an empty one answers.
    EXPECT_EQ(skin().get_string("menu/main", "name"), "");
}

}  // namespace
}  // namespace skin_test
