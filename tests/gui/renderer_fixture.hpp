// What the renderer tests share: a test skin with generated star pictures, a stand-in desktop
// that holds a renderer list, a game clock, a fixed-seed effect generator and a 3D switch, and
// the tuning values read from a fresh application configuration, as the program's start reads
// them.
#pragma once

#include <memory>

#include "../lyra/gui/skinned_fixture.hpp"
#include "gui/render/renderer_list.hpp"
#include "lyra/config_store.hpp"

namespace gui_test {

class RendererTestDesktop : public tolva::orx::gui::RendererHost {
public:
    void add_renderer(std::shared_ptr<tolva::orx::gui::BasicRenderer> renderer) override {
        list.add(std::move(renderer));
    }
    bool is_3d_accelerated() const override { return accelerated; }
    float game_time() const override { return time; }
    platform::CrtRandom& effect_random() override { return random; }

    // One frame as the desktop runs it: the clock, the list's update, then its layered draw.
    void frame(float dt, Lyra::Graphics* graphics, bool paused = false) {
        if (!paused) time += dt;
        list.update(paused ? 0.0f : dt);
        if (graphics != nullptr) list.draw(graphics, paused);
    }

    tolva::orx::gui::RendererList list;
    bool accelerated = false;
    float time = 0.0f;
    platform::CrtRandom random{1};
};

// Pictures: "star_tail" 4 x 4 green, "star_shining" 2 x 2 blue, "burst" a strip of four 4 x 4 cels
// (red, each cel a step brighter), "portal" a strip of two 6 x 6 cels.
class RendererTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        fresh_tuning();
        install(skin_nodes(), skin_texts());
        resources.add_picture("star_tail", 4, 4, 0xFF00FF00u);
        resources.add_picture("star_shining", 2, 2, 0xFF0000FFu);
        Lyra::MemoryImage* burst = resources.add_picture("burst", 16, 4, 0xFF000000u);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 16; ++x)
                burst->GetBits()[y * 16 + x] = 0xFF000000u | ((64u + 48u * (x / 4)) << 16);
        }
        burst->mCelCols = 4;
        burst->OnPixelsChanged();
        Lyra::MemoryImage* portal = resources.add_picture("portal", 12, 6, 0xFF808080u);
        portal->mCelCols = 2;
        portal->OnPixelsChanged();
    }

    void TearDown() override {
        fresh_tuning();
        SkinnedTest::TearDown();
    }

    // Every tuning value back at its registered default.
    static void fresh_tuning() {
        tolva::lyra::app_config().clear();
        tolva::lyra::app_config().read_all_values();
    }
    // A value as a configuration file sets it, read into the tuning values as at start-up.
    template <class T>
    static void tune(const char* key, const T& value) {
        tolva::lyra::config_set<T>(tolva::lyra::app_config(), key, value);
        tolva::lyra::app_config().read_all_values();
    }

    virtual std::string skin_nodes() const { return ""; }
    virtual std::string skin_texts() const { return ""; }

    RendererTestDesktop desktop;
};

}  // namespace gui_test
