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
#include "gui/effect_builders.hpp"
#include "gui/game_action_host.hpp"
#include "gui/game_desktop_hud.hpp"
#include "logic/game.hpp"
#include "logic/ball.hpp"
#include "logic/platform.hpp"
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
    std::vector<tolva::orx::logic::WayDesc> level_ways() const override {
        std::vector<tolva::orx::logic::WayDesc> ways;
        // Five hairpins across the field, each a row to the left and one back to the right.
        for (int i = 0; i < 5; ++i) {
            const float y = 70.0f + 110.0f * static_cast<float>(i);
            ways.push_back(way_through({{1000, y}, {20, y}, {20, y + 50}, {1000, y + 50}, {1010, y + 80}}));
        }
        return ways;
    }
    void tune_settings(std::map<std::string, std::string>& s) const override {
        s["sub-level/settings/@num_ways"] = "5";
        s["sub-level/settings/@num_balls_for_complete_level"] = "2000";
        const auto way0 = s;
        for (int i = 1; i < 5; ++i) {
            for (const auto& [key, value] : way0) {
                const std::string from = "sub-level/settings/way0_settings/";
                if (key.rfind(from, 0) == 0)
                    s["sub-level/settings/way" + std::to_string(i) + "_settings/" + key.substr(from.size())] = value;
            }
        }
        for (int i = 0; i < 5; ++i) {
            const std::string way = "sub-level/settings/way" + std::to_string(i) + "_settings/";
            s[way + "@sequences_size"] = "60";
            s[way + "@path_roll_out"] = "1400";
            s[way + "speeds_sequences/@speed_roll_out"] = "900;900;900";
        }
    }

    // Plays 6 seconds of game time with a shot every half second, drawing every fifth step so the
    // effects age as on screen, then draws the final frame with the HUD.
    void play_and_draw(Lyra::Graphics& graphics) {
        desktop->game().random().seed(12345);
        desktop->start_game();
        for (int step = 1; step <= 600; ++step) {
            if (step % 50 == 0) {
                desktop->game().move_platform(100.0f + static_cast<float>(step));
                desktop->game().shoot();
            }
            if (step == 580) {
                // A bomb on the shooter (its glow) and two bursts of stars still flying at the end.
                desktop->game().platform()->make_special_ball(tolva::orx::logic::ball_type::bomb);
                tolva::orx::gui::RendererHost* host = desktop->action_host().renderer_host();
                desktop->add_renderer(tolva::orx::gui::make_explosion_effect(host, {400.0f, 300.0f}, false));
                desktop->add_renderer(tolva::orx::gui::make_catch_bonus_effect(host, {200.0f, 480.0f}));
            }
            desktop->update();
            if (step % 5 == 0) desktop->draw(&graphics);
        }
        desktop->hud().draw(&graphics);
    }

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
    EXPECT_EQ(hash_of(rgb), 484811027u);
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
    EXPECT_EQ(hash_of(rgb), 2594995269u);
    // The pictures hold textures of this device: they let go of them before it goes.
    desktop.reset();
    for (const auto& [id, entry] : resources.GetImageMap()) {
        const auto* image = dynamic_cast<const ImageRes*>(entry.get());
        if (Lyra::MemoryImage* picture = image != nullptr ? image->mImage.GetMemoryImage() : nullptr) picture->DeleteDerivedBuffers();
    }
}

}  // namespace
}  // namespace gui_test
