// The framework's resource manager: a group loaded one entry per call with counts that add up,
// the language folder's file preferred where it exists (and kept in the entry), and a failed
// entry reported when the group runs out.
#include <gtest/gtest.h>

#include "engine/graphics/memory_image.hpp"
#include "skin_fixture.hpp"

namespace skin_test {
namespace {

using tolva::lyra::set_skin_language;

class ResourceManagerTest : public InDataFolder {
protected:
    std::uint32_t PixelOf(const std::string& id) {
        Lyra::MemoryImage* image = resources->FindImage(id).GetMemoryImage();
        return image != nullptr ? image->GetBits()[0] : 0;
    }
};

TEST_F(ResourceManagerTest, AGroupLoadsOneEntryPerCallPreferringTheLanguageFolder) {
    Picture("data/images/menu.png", 1, 1, 0xFF0000FF);
    Picture("data/en/images/menu.png", 1, 1, 0xFFFF0000);
    Picture("data/images/plain.png", 1, 1, 0xFF00FF00);
    Picture("other/logo.png", 1, 1, 0xFF123456);
    Picture("data/en/other.png", 1, 1, 0xFF654321);
    set_skin_language("en");
    ASSERT_TRUE(resources->ReadManifestBuffer(
        "<ResourceManifest><Resources id=\"Common\">"
        "<Image path=\"data/images/menu\" id=\"menu\"/>"
        "<Image path=\"data/images/plain.png\" id=\"plain\"/>"
        "<Image path=\"other/logo.png\" id=\"logo\"/>"
        "<Image path=\"!program\" id=\"program\"/>"
        "</Resources></ResourceManifest>",
        "res.xml"));
    EXPECT_EQ(resources->start_group_load("Common"), 3);
    EXPECT_EQ(resources->loaded_count(), 0);
    std::vector<int> progress;
    while (resources->load_next()) progress.push_back(resources->loaded_count());
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(resources->loaded_count(), resources->total_count());
    EXPECT_TRUE(resources->IsGroupLoaded("Common"));
    EXPECT_EQ(PixelOf("menu"), 0xFFFF0000u);  // from data/en/, extension found by the loader
    EXPECT_EQ(PixelOf("plain"), 0xFF00FF00u);
    EXPECT_EQ(PixelOf("logo"), 0xFF123456u);
    EXPECT_EQ(resources->GetImageMap().at("menu")->mPath, "data/en/images/menu");
    EXPECT_EQ(resources->GetImageMap().at("plain")->mPath, "data/images/plain.png");

    // A second pass finds everything loaded: nothing to do, and the counts still add up.
    EXPECT_EQ(resources->start_group_load("Common"), 3);
    EXPECT_FALSE(resources->load_next());
    EXPECT_EQ(resources->loaded_count(), 3);
}

TEST_F(ResourceManagerTest, AFailedEntryIsReportedWhenTheGroupRunsOut) {
    Picture("data/images/good.png", 1, 1, 0xFF000000);
    ASSERT_TRUE(resources->ReadManifestBuffer(
        "<ResourceManifest><Resources id=\"G\">"
        "<Image path=\"data/images/missing.png\" id=\"missing\"/>"
        "<Image path=\"data/images/good.png\" id=\"good\"/>"
        "</Resources></ResourceManifest>",
        "res.xml"));
    EXPECT_EQ(resources->start_group_load("G"), 2);
    try {
        while (resources->load_next()) {
        }
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't load resources");
    }
    EXPECT_NE(resources->GetErrorText().find("missing.png"), std::string::npos);
    EXPECT_FALSE(resources->IsGroupLoaded("G"));
    // The next start clears the error.
    resources->start_group_load("G");
    EXPECT_FALSE(resources->HadError());
}

}  // namespace
}  // namespace skin_test
