// What the tests of skinned controls share: a small skin written into a fresh data folder and
// installed as the main and common skin, over a resource manager into which the test puts its
// own pictures and box fonts by id, and a widget manager over an 800 x 600 playfield.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "gui_test_support.hpp"
#include "test_resources.hpp"
#include "lyra/resource_manager.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "test_support/temp_home.hpp"

namespace gui_test {

class SkinnedTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        folder_ = test_support::current_home().tmp() / "skinned";
        std::filesystem::create_directories(folder_ / "data");
        std::filesystem::current_path(folder_);
        tolva::lyra::reset_skin_settings();
        manager.SetLogicalArea(Lyra::Rect(0, 0, 800, 600), Lyra::Rect(0, 0, 800, 600));
    }
    void TearDown() override {
        manager.RemoveAllWidgets(false, false);
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        std::filesystem::current_path(saved_);
    }
    // Installs the skin: the main skin's nodes (inside <menu>), its texts and the common skin's.
    void install(const std::string& nodes, const std::string& texts = "", const std::string& common = "") {
        write("data/skin.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu>" + nodes + "</menu>");
        write("data/en.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu>" + texts + "</menu>");
        write("data/common_skin.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu>" + common + "</menu>");
        tolva::lyra::set_skin_xml_path("data/skin.xml");
        tolva::lyra::set_common_skin_xml_path("data/common_skin.xml");
        tolva::lyra::set_skin_language("en");
        tolva::lyra::set_skin_language_xml_path("data/en.xml");
        tolva::lyra::set_skin_data_path("data");
        tolva::lyra::create_skin(&resources);
        tolva::lyra::create_common_skin(&resources);
    }
    void write(const std::string& relative, const std::string& bytes) { test_support::write_file(folder_ / relative, bytes); }
    // One full left click at a point, through the widget manager.
    void click(int x, int y) {
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
    }

    std::unique_ptr<Lyra::LyraAppBase> app = std::make_unique<Lyra::LyraAppBase>();
    TestResources resources{app.get()};
    Lyra::WidgetManager manager{nullptr};

private:
    std::filesystem::path saved_;
    std::filesystem::path folder_;
};

}  // namespace gui_test
