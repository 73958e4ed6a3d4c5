// The game's own fonts as the game loads them: the build's generated resource list read by the
// resource manager, and a font of it loaded by its id, its descriptor and strip read from the
// build's data folder and the strip decoded into a surface image of the screen's driver (the list
// asks for no font picture to be kept in a surface; none for the memory road).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/resource_manager.hpp"

namespace game_fonts {

// Loads pictures as the application does, for the given driver.
class GameApp : public Lyra::LyraAppBase {
public:
    explicit GameApp(Lyra::DDInterface* driver) : mDriver(driver) {}
    ~GameApp() override { Shutdown(); }
    Lyra::DDImage* LoadImageFile(const std::string& path, bool commitBits) override {
        std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(path, true));
        if (!picture) return nullptr;
        auto* image = new Lyra::DDImage(mDriver);
        image->SetBits(picture->GetBits(), picture->mWidth, picture->mHeight, commitBits || mDriver == nullptr);
        image->mFilePath = path;
        return image;
    }
    Lyra::DDInterface* mDriver;
};

// The font of the resource list's id; the data folder is that of the program's build.
struct Fixture {
    Fixture(Lyra::DDInterface* driver, const std::string& id) : app(driver), resources(&app) {
        const std::filesystem::path saved = std::filesystem::current_path();
        // The list names its files from the program's folder, as the game runs there.
        std::filesystem::current_path(ZARVOK_PROGRAM_FOLDER);
        if (resources.ReadManifestFile("data/resources.xml"))
            font = dynamic_cast<Lyra::ImageFont*>(resources.LoadFontById(id));
        std::filesystem::current_path(saved);
        if (font == nullptr)
            throw std::runtime_error("the game's font " + id + " did not load: " + resources.GetErrorText());
    }
    GameApp app;
    Lyra::ResourceManager resources;
    Lyra::ImageFont* font = nullptr;
};

}  // namespace game_fonts
