// A game desktop over a small level catalogue of the test sub-level (two levels of two and one
// sub-levels), a player logged on, and the playfield scene's skin, pictures and box fonts, with the
// developer overlays off.
#pragma once

#include <memory>
#include <string>

#include "lyra/config_store.hpp"
#include "playfield_scene.hpp"
#include "renderer_fixture.hpp"
#include "test_sub_level.hpp"

namespace gui_test {

class DesktopTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        set_overlays(false);
        ASSERT_TRUE(write_level_files());
        playfield_scene::add_pictures(resources);
        scene = std::make_unique<playfield_scene::Scene>(&manager, &resources);
        session = scene->session.get();
        system = scene->system.get();
        root = scene->root.get();
        desktop = scene->desktop.get();
    }
    void TearDown() override {
        scene.reset();
        set_overlays(true);
        RendererTest::TearDown();
    }

    static void set_overlays(bool on) {
        for (const char* key : {"debug/@draw_stats", "debug/@draw_ways", "debug/@draw_medals_stats", "debug/@draw_bonus_name",
                                "debug/@draw_medal_name"})
            tolva::lyra::config_set_bool(tolva::lyra::app_config(), key, on);
        tolva::lyra::app_config().read_all_values();
    }

    // The test sub-level; a test may play another.
    virtual bool write_level_files() {
        playfield_scene::Keys graphics = test_graphics().values();
        std::erase_if(graphics, [](const auto& entry) {
            return entry.first.rfind("sub-level/portals", 0) == 0 || entry.first.rfind("sub-level/animated_sprites", 0) == 0;
        });
        return playfield_scene::write_catalogue(test_settings().values(), graphics, test_ways(), test_contour());
    }

    std::string skin_nodes() const override { return playfield_scene::skin_nodes(); }
    std::string skin_texts() const override { return playfield_scene::skin_texts(); }

    tolva::orx::core::CampaignPlayer& player() { return scene->player(); }

    std::unique_ptr<playfield_scene::Scene> scene;
    tolva::orx::core::SingleSession* session = nullptr;
    tolva::orx::gui::ScreenSystem* system = nullptr;
    tolva::lyra::Control* root = nullptr;
    tolva::orx::gui::GameDesktop* desktop = nullptr;
};

}  // namespace gui_test
