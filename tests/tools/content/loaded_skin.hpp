// The generated skin loaded through the framework's own skin and resource manager, as the game
// loads it at start-up, with its start-up and common groups: the fixture of the tests that read
// numbers, fonts and pictures the way the screens read them.
#pragma once

#include <memory>

#include "content_fixture.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/resource_manager.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace content_test {

class LoadedSkin : public InContentFolder {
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

}  // namespace content_test
