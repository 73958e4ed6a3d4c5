// What the skin tests share: a fresh current folder holding a data folder, a bare application
// whose shared images load real files from it, the framework's resource manager, and the two
// property managers published as the application publishes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/property_files.hpp"
#include "lyra/resource_manager.hpp"
#include "lyra/skin.hpp"
#include "test_support/temp_home.hpp"

namespace skin_test {

class InDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        folder_ = test_support::current_home().tmp() / "game";
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        app = std::make_unique<Lyra::LyraAppBase>();
        resources = std::make_unique<tolva::lyra::ResourceManager>(app.get());
        tolva::lyra::reset_skin_settings();
        tolva::lyra::set_property_registry(&registry);
    }
    void TearDown() override {
        tolva::lyra::destroy_skins();
        tolva::lyra::set_property_registry(nullptr);
        tolva::lyra::set_property_editing(false);
        registry.clear();
        resources.reset();
        app->CleanSharedImages();
        app.reset();
        tolva::lyra::reset_skin_settings();
        std::filesystem::current_path(saved_);
    }

    void Write(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = folder_ / relative;
        std::filesystem::create_directories(path.parent_path());
        test_support::write_file(path, bytes);
    }
    void Picture(const std::string& relative, int width, int height, std::uint32_t pixel) {
        ImageLib::Image image(width, height);
        image.mBits.assign(static_cast<std::size_t>(width) * height, pixel);
        Write(relative, "");
        ASSERT_TRUE(ImageLib::WritePNG((folder_ / relative).string(), image)) << ImageLib::GetLastError();
    }
    // Both managers, pointed at their (maybe missing) files, as the application makes them.
    void Managers(const std::string& common_file = "data/properties.xml",
                  const std::string& lang_file = "data/properties_en.xml") {
        tolva::lyra::register_property_manager(registry, tolva::lyra::kCommonPropertyManagerId, common_file);
        tolva::lyra::register_property_manager(registry, tolva::lyra::kLangPropertyManagerId, lang_file);
    }

    std::filesystem::path folder_;
    std::filesystem::path saved_;
    std::unique_ptr<Lyra::LyraAppBase> app;
    std::unique_ptr<tolva::lyra::ResourceManager> resources;
    tolva::lyra::PropertyManagerRegistry registry;
};

}  // namespace skin_test
