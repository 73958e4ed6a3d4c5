// The generated skin opened as the game opens it: the main skin with its language texts and
// resource manager, and the common skin, over the generated folder; or, for what reads the
// installed skins, made by the program's own start-up over its configuration.
#pragma once

#include <memory>

#include "content_fixture.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "core/skin_access.hpp"
#include "engine/resources/resource_manager.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/game_settings.hpp"
#include "gui/support/skin_values.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace content_test {

class InGeneratedSkin : public InContentFolder {
protected:
    void SetUp() override {
        InContentFolder::SetUp();
        tolva::lyra::set_resources_xml_path("data/resources.xml");
        tolva::lyra::set_skin_language("en");
        tolva::lyra::set_skin_data_path("data/");
        app = std::make_unique<Lyra::LyraAppBase>();
        manager = std::make_unique<Lyra::ResourceManager>(app.get());
        skin = std::make_unique<tolva::lyra::Skin>(tolva::lyra::Skin::Kind::Main, manager.get(), "data/skin.xml", "data/en.xml");
        common = std::make_unique<tolva::lyra::Skin>(tolva::lyra::Skin::Kind::Common, nullptr, "data/common_skin.xml", "");
    }
    void TearDown() override {
        common.reset();
        skin.reset();
        manager.reset();
        app->CleanSharedImages();
        app.reset();
        InContentFolder::TearDown();
    }

    std::unique_ptr<Lyra::LyraAppBase> app;
    std::unique_ptr<Lyra::ResourceManager> manager;
    std::unique_ptr<tolva::lyra::Skin> skin;
    std::unique_ptr<tolva::lyra::Skin> common;
};

// The program's configuration and its skins, installed as the game application's start-up makes
// them; `skin` is the main one.
class InProgramSkins : public InContentFolder {
protected:
    void SetUp() override {
        InContentFolder::SetUp();
        ASSERT_TRUE(tolva::lyra::app_config().load("config/orbix.cfg.xml"));
        tolva::lyra::app_config().read_all_values();
        app = std::make_unique<Lyra::LyraAppBase>();
        manager = std::make_unique<Lyra::ResourceManager>(app.get());
        // The common skin is found in the configured data folder, which start-up sets first.
        tolva::orx::set_data_path(tolva::orx::g_data_path.get());
        tolva::orx::gui::create_game_skins(manager.get());
        skin = &tolva::lyra::skin();
    }
    void TearDown() override {
        skin = nullptr;
        tolva::lyra::skin().clear_image_cache();
        tolva::lyra::common_skin().clear_image_cache();
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        tolva::orx::core::set_skin_values(nullptr);
        tolva::orx::set_data_path(std::string());
        manager.reset();
        if (app) app->CleanSharedImages();
        app.reset();
        tolva::lyra::app_config().clear();
        tolva::lyra::app_config().read_all_values();
        InContentFolder::TearDown();
    }

    std::unique_ptr<Lyra::LyraAppBase> app;
    std::unique_ptr<Lyra::ResourceManager> manager;
    tolva::lyra::Skin* skin = nullptr;
};

}  // namespace content_test
