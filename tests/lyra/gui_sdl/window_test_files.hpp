// Files of the framework's window tests: the skin files written into the test's folder and
// installed, and the window's screenshots kept as PNG in the test output folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../../engine/sdl/engine_window_fixture.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace window_test_files {

// $ZARVOK_TEST_OUTPUT, else test-output/ in the current folder.
inline std::filesystem::path OutputFolder() {
    const char* chosen = std::getenv("ZARVOK_TEST_OUTPUT");
    return chosen != nullptr && *chosen != 0 ? std::filesystem::path(chosen) : std::filesystem::path("test-output");
}

inline bool WriteScreenshot(const engine_sdl_test::Screenshot& shot, const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    ImageLib::Image image(shot.width, shot.height);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) image.mBits[i] = 0xFF000000u | shot.pixels[i];
    return ImageLib::WritePNG(path.string(), image);
}

// Installs the skin files written into data/ of the current folder (English texts in en.xml).
inline void install_skins(Lyra::ResourceManager* resources) {
    tolva::lyra::set_skin_xml_path("data/skin.xml");
    tolva::lyra::set_common_skin_xml_path("data/common_skin.xml");
    tolva::lyra::set_skin_language("en");
    tolva::lyra::set_skin_language_xml_path("data/en.xml");
    tolva::lyra::set_skin_data_path("data");
    tolva::lyra::create_skin(resources);
    tolva::lyra::create_common_skin(resources);
}

// Undoes install_skins once the screens are gone: the skins, then the resources (their pictures are
// registered with the application, so they go before it), the settings and the test's folder.
template <typename Resources>
void remove_skins(std::unique_ptr<Resources>& resources, const std::filesystem::path& saved_folder) {
    tolva::lyra::destroy_skins();
    resources.reset();
    tolva::lyra::reset_skin_settings();
    if (!saved_folder.empty()) std::filesystem::current_path(saved_folder);
}

}  // namespace window_test_files
