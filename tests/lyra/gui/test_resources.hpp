// A resource manager for tests and benchmarks: pictures of one colour and fonts handed in by id,
// without the data files a real manager loads them from. Free of the test framework, so the
// benchmarks build the same scenes.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"
#include "gui_test_support.hpp"
#include "lyra/resource_manager.hpp"

namespace gui_test {

// The framework's resource manager with pictures and fonts that the test hands it by id.
class TestResources : public tolva::lyra::ResourceManager {
public:
    explicit TestResources(Lyra::LyraAppBase* app) : tolva::lyra::ResourceManager(app) {}
    // A picture of one colour under the id, kept by the manager.
    Lyra::MemoryImage* add_picture(const std::string& id, int width, int height, std::uint32_t argb) {
        pictures_.emplace_back();
        fill_image(pictures_.back(), width, height, argb);
        auto entry = std::make_unique<ImageRes>();
        entry->mId = id;
        entry->mFromProgram = true;
        entry->mImage = &pictures_.back();
        mImageMap[id] = std::move(entry);
        return &pictures_.back();
    }
    // The font is owned by the manager from now on.
    void add_font(const std::string& id, Lyra::Font* font) {
        auto entry = std::make_unique<FontRes>();
        entry->mId = id;
        entry->mFromProgram = true;
        entry->mFont = font;
        mFontMap[id] = std::move(entry);
    }

    // Before a 3D device goes, the pictures let go of its textures.
    void drop_textures() {
        for (auto& picture : pictures_) picture.DeleteDerivedBuffers();
    }

private:
    std::list<Lyra::MemoryImage> pictures_;
};

}  // namespace gui_test
