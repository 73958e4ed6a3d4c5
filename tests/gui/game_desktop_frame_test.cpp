// One whole frame of the playfield: a test sub-level of five ways with some three hundred balls,
// shots that burst runs (effects and points), the shooter, shadows and the HUD, drawn at 800 x 600
// into a memory picture on the software road and into the reference 3D device's target, each
// matched against its own stored hash. Both pictures are written as PNG to the test output folder
// so that a changed hash can be judged by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../engine/display/d3d_test_support.hpp"
#include "engine/resources/image_file.hpp"
#include "logic/sequence.hpp"
#include "game_desktop_fixture.hpp"

namespace gui_test {
namespace {

std::filesystem::path output_folder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("ZARVOK_TEST_OUTPUT");
        auto f = std::filesystem::absolute(chosen != nullptr && *chosen != 0 ? chosen : "test-output");
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// FNV-1a over the colour bytes of 0xRRGGBB words.
std::uint32_t hash_of(const std::vector<std::uint32_t>& words) {
    std::uint32_t h = 2166136261u;
    for (std::uint32_t w : words) {
        for (int shift = 0; shift < 24; shift += 8) {
            h ^= (w >> shift) & 0xFFu;
            h *= 16777619u;
        }
    }
    return h;
}

void write_picture(const std::string& name, const std::vector<std::uint32_t>& rgb, int width, int height) {
    ImageLib::Image image(width, height);
    for (std::size_t i = 0; i < rgb.size(); ++i) image.mBits[i] = 0xFF000000u | rgb[i];
    EXPECT_TRUE(ImageLib::WritePNG((output_folder() / name).string(), image));
}

class PlayfieldFrame : public DesktopTest {
protected:
    using ImageRes = Lyra::ResourceManager::ImageRes;

    void SetUp() override {
        output_folder();
        DesktopTest::SetUp();
    }
    bool write_level_files() override {
        return playfield_scene::write_catalogue(playfield_scene::frame_settings(), playfield_scene::frame_graphics(),
                                                playfield_scene::frame_ways(), playfield_scene::frame_contour());
    }
    void play_and_draw(Lyra::Graphics& graphics) { playfield_scene::play_frame(*desktop, graphics); }

    int ball_count() const {
        int balls = 0;
        for (const auto& chain : desktop->game().sequences()) balls += static_cast<int>(chain->size());
        return balls;
    }
};

TEST_F(PlayfieldFrame, SoftwareRoadMatchesItsStoredHash) {
    Canvas canvas(800, 600);
    Lyra::Graphics graphics(&canvas.image);
    play_and_draw(graphics);
    EXPECT_GE(ball_count(), 250) << "a few hundred balls in the frame";
    std::vector<std::uint32_t> rgb;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) rgb.push_back(canvas.rgb(x, y));
    }
    write_picture("playfield_software.png", rgb, 800, 600);
    EXPECT_EQ(hash_of(rgb), 1796802645u);
}

TEST_F(PlayfieldFrame, ReferenceThreeDRoadMatchesItsOwnStoredHash) {
    d3d_test::Rig3D rig(800, 600);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    Lyra::Graphics graphics(rig.screen);
    ASSERT_TRUE(graphics.mIs3D);
    rig.renderer().BeginFrame();
    play_and_draw(graphics);
    const std::vector<std::uint32_t> rgb = rig.Frame();
    EXPECT_GE(ball_count(), 250);
    write_picture("playfield_3d.png", rgb, 800, 600);
    EXPECT_EQ(hash_of(rgb), 5889349u);
    // The pictures hold textures of this device: they let go of them before it goes.
    scene.reset();
    for (const auto& [id, entry] : resources.GetImageMap()) {
        const auto* image = dynamic_cast<const ImageRes*>(entry.get());
        if (Lyra::MemoryImage* picture = image != nullptr ? image->mImage.GetMemoryImage() : nullptr) picture->DeleteDerivedBuffers();
    }
}

}  // namespace
}  // namespace gui_test
