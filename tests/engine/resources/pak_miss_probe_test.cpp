// The cheap miss check the alpha-picture search leans on: it rules out exactly the names no read
// open finds (archive members first, then real files in any letter case), and the alpha pictures
// it does not rule out are still found and merged.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../tools/fuzz_seeds/image_samples.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "pak_fixture.hpp"

namespace {

class PakMissProbeTest : public pak_test::InTempFolder {};

// Every answer is checked against what opening the name finds, so a name ruled out wrongly or a
// name left standing that cannot open both show.
void ExpectProbeAgreesWithOpen(const std::vector<std::pair<std::string, bool>>& cases) {
    PakMissProbe probe;  // one probe for all, as its folder listing must follow the names
    for (const auto& [name, missing] : cases) {
        EXPECT_EQ(probe.CertainlyMissing(name), missing) << name;
        PakFile* file = PakOpen(name, "rb");
        EXPECT_EQ(file == nullptr, missing) << name;
        if (file != nullptr) PakClose(file);
    }
}

TEST_F(PakMissProbeTest, RulesOutExactlyTheNamesThatCannotOpen) {
    Write("Images/Ball_.PNG", "x");
    Write("top.png", "x");
    Write("plain.txt", "x");
    Write("src/packed/inside.png", "x");
    std::vector<Lyra::PakMember> members;
    ASSERT_TRUE(Lyra::CollectPakMembers((mFolder / "src").string(), members));
    ASSERT_TRUE(Lyra::WritePakArchive((mFolder / "main.pak").string(), members));
    std::filesystem::remove_all(mFolder / "src");

    // Real files only first, then with the archive published.
    const std::vector<std::pair<std::string, bool>> onDisk = {
        {"images/ball_.png", false}, {"IMAGES\\BALL_.png", false}, {"images/ball_.tga", true},
        {"top.png", false},          {"TOP.PNG", false},           {"top_.png", true},
        {"nowhere/top.png", true},   {"plain.txt/top.png", true},  {"images/ball_.png", false},
        {"packed/inside.png", true},
    };
    ExpectProbeAgreesWithOpen(onDisk);

    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("main.pak"));
    ExpectProbeAgreesWithOpen({{"packed/inside.png", false},
                               {"PACKED\\INSIDE.PNG", false},
                               {"packed/other.png", true},
                               {"images/ball_.png", false},
                               {"images/ball.png", true}});
}

TEST_F(PakMissProbeTest, AlphaPicturesInAnArchiveOrInAnotherCaseAreStillMerged) {
    using ImageLib::Image;
    const std::vector<std::uint32_t> colour = {0xFF102030, 0xFF405060};
    const std::vector<std::uint32_t> mask = {0xFF000000, 0xFF000080};
    Write("src/images/a.tga", image_samples::tga(2, 1, colour));
    Write("src/images/a_.tga", image_samples::tga(2, 1, mask));
    Write("disk/b.tga", image_samples::tga(2, 1, colour));
    Write("disk/_B.TGA", image_samples::tga(2, 1, mask));
    PakInterface pak;
    ASSERT_TRUE(PackIntoArchive("src", "main.pak", pak));

    const std::vector<std::uint32_t> merged = {0x00102030, 0x80405060};
    for (const char* name : {"images/a.tga", "IMAGES/A", "disk/b.tga", "DISK\\b"}) {
        std::unique_ptr<Image> image(ImageLib::LoadImageFile(name, true));
        ASSERT_NE(image, nullptr) << name << ": " << ImageLib::GetLastError();
        EXPECT_EQ(std::vector<std::uint32_t>(image->mBits.begin(), image->mBits.end()), merged) << name;
    }
}

}  // namespace
