// links: zarvok_gui zarvok_platform
// What one whole 800 x 600 game frame costs on one core: the playfield of the desktop tests' frame
// sub-level (some three hundred balls on five hairpin ways, the shooter with its shadow, two bursts
// of stars, the storage balls and the HUD) drawn by the game desktop, on the software road into a
// surface image over an X8R8G8B8 surface (the screen of that road) and on the 3D road into the
// reference 3D device's target. Beside each frame time
// the counters give one memcpy of the frame's bytes (the floor no drawing can go below) and the
// ratio to it. The scene is built and played once per road before timing; every timed frame draws
// the same state (the game does not advance between draws). The after-a-wait case times the 3D
// road's frame as the game's loop meets it, its caches taken by other work while it waited.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/gui/playfield_scene.hpp"
#include "bench_home.hpp"
#include "frames_after_a_wait.hpp"
#include "../tests/lyra/gui/test_resources.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/reference3d/texel_prefetch.hpp"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class App3D : public Lyra::LyraAppBase {
public:
    ~App3D() override { Shutdown(); }
};

// One road: the application (with a 3D driver or without), the skin, the scene, played to its frame.
class Road {
public:
    explicit Road(bool three_d) : saved_(std::filesystem::current_path()) {
        const std::filesystem::path folder = bench_support::bench_folder("game-frame") / (three_d ? "3d" : "software");
        std::filesystem::create_directories(folder / "data");
        std::filesystem::current_path(folder);
        app_ = three_d ? std::make_unique<App3D>() : std::make_unique<Lyra::LyraAppBase>();
        if (three_d) {
            app_->mWidth = kWidth;
            app_->mHeight = kHeight;
            auto display = std::make_unique<platform::HeadlessDisplay>();
            display->set_desktop_mode({1024, 768, 32, 60});
            app_->SetDisplay(std::move(display));
            app_->mDDInterface = std::make_unique<Lyra::DDInterface>(app_.get());
            app_->mDDInterface->mIs3D = true;
            ok_ = app_->mDDInterface->Init(1, true) == Lyra::DDInterface::RESULT_OK;
            if (ok_) screen_ = Lyra::WrapDrawSurface(*app_->mDDInterface);
        } else {
            // The screen of the software road: a surface image over an X8R8G8B8 surface.
            software_driver_ = std::make_unique<Lyra::DDInterface>(nullptr);
            software_driver_->SetPixelFormat(*platform::describe_layout(platform::PixelLayout::xrgb8888));
            std::string error;
            surface_ = platform::Surface::create({kWidth, kHeight, platform::PixelLayout::xrgb8888, 0}, &error);
            ok_ = surface_ != nullptr;
            if (ok_) {
                surface_image_ = std::make_unique<Lyra::DDImage>(software_driver_.get());
                surface_image_->SetSurface(surface_.get());
            }
        }
        resources_ = std::make_unique<gui_test::TestResources>(app_.get());
        widgets_ = std::make_unique<Lyra::WidgetManager>(nullptr);
        widgets_->SetLogicalArea(Lyra::Rect(0, 0, kWidth, kHeight), Lyra::Rect(0, 0, kWidth, kHeight));
        install_skin();
        for (const char* key : {"debug/@draw_stats", "debug/@draw_ways", "debug/@draw_medals_stats", "debug/@draw_bonus_name",
                                "debug/@draw_medal_name"})
            tolva::lyra::config_set_bool(tolva::lyra::app_config(), key, false);
        tolva::lyra::app_config().read_all_values();
        ok_ = ok_ && playfield_scene::write_catalogue(playfield_scene::frame_settings(), playfield_scene::frame_graphics(),
                                                      playfield_scene::frame_ways(), playfield_scene::frame_contour());
        if (!ok_) return;
        playfield_scene::add_pictures(*resources_);
        scene_ = std::make_unique<playfield_scene::Scene>(widgets_.get(), resources_.get());
        Lyra::Graphics graphics = context();
        if (three_d) renderer().BeginFrame();
        playfield_scene::play_frame(*scene_->desktop, graphics);
        if (three_d) renderer().EndFrame();
    }
    ~Road() {
        scene_.reset();
        resources_->drop_textures();
        surface_image_.reset();
        widgets_->RemoveAllWidgets(false, false);
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        widgets_.reset();
        resources_.reset();
        app_.reset();
        std::filesystem::current_path(saved_);
    }

    bool ok() const { return ok_; }
    bool three_d() const { return screen_ != nullptr; }
    Lyra::D3DInterface& renderer() { return *app_->mDDInterface->mD3DInterface; }
    Lyra::Graphics context() { return screen_ != nullptr ? Lyra::Graphics(screen_) : Lyra::Graphics(surface_image_.get()); }

    // One frame: the desktop (background, renderers by layer) and the HUD over it.
    void draw_frame() {
        Lyra::Graphics graphics = context();
        if (three_d()) renderer().BeginFrame();
        scene_->desktop->draw(&graphics);
        scene_->desktop->hud().draw(&graphics);
        if (three_d()) renderer().EndFrame();
    }

private:
    void install_skin() {
        playfield_scene::write_text("data/skin.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu>" +
                                                         playfield_scene::skin_nodes() + "</menu>");
        playfield_scene::write_text("data/en.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu>" +
                                                       playfield_scene::skin_texts() + "</menu>");
        playfield_scene::write_text("data/common_skin.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu></menu>");
        tolva::lyra::reset_skin_settings();
        tolva::lyra::set_skin_xml_path("data/skin.xml");
        tolva::lyra::set_common_skin_xml_path("data/common_skin.xml");
        tolva::lyra::set_skin_language("en");
        tolva::lyra::set_skin_language_xml_path("data/en.xml");
        tolva::lyra::set_skin_data_path("data");
        tolva::lyra::create_skin(resources_.get());
        tolva::lyra::create_common_skin(resources_.get());
    }

    std::filesystem::path saved_;
    std::unique_ptr<Lyra::LyraAppBase> app_;
    Lyra::DDImage* screen_ = nullptr;
    std::unique_ptr<Lyra::DDInterface> software_driver_;
    std::unique_ptr<platform::Surface> surface_;
    std::unique_ptr<Lyra::DDImage> surface_image_;
    std::unique_ptr<gui_test::TestResources> resources_;
    std::unique_ptr<Lyra::WidgetManager> widgets_;
    std::unique_ptr<playfield_scene::Scene> scene_;
    bool ok_ = false;
};

// Microseconds of one memcpy of a whole 32-bit frame, the best of many.
double frame_copy_us() {
    std::vector<std::uint32_t> from(kWidth * kHeight, 0x204060u), to(kWidth * kHeight);
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

void run_frames(benchmark::State& state, bool three_d) {
    Road road(three_d);
    if (!road.ok()) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    road.draw_frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) road.draw_frame();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    const double frame_us = spent.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double floor_us = frame_copy_us();
    state.counters["frame_us"] = frame_us;
    state.counters["memcpy_us"] = floor_us;
    state.counters["x_memcpy"] = frame_us / floor_us;
}

void BM_GameFrameSoftware(benchmark::State& state) { run_frames(state, false); }
void BM_GameFrameReference3D(benchmark::State& state) { run_frames(state, true); }

// The 3D road's frame after a wait for the refresh, with the balls' texels asked for ahead
// (prefetch:1, as the game draws) and not (prefetch:0).
void BM_GameFrameReference3DAfterAWait(benchmark::State& state) {
    Road road(true);
    if (!road.ok()) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    road.draw_frame();
    const bool former = platform::reference3d::allow_texel_prefetch(state.range(0) != 0);
    bench_support::time_frames_after_a_wait(state, [&] { road.draw_frame(); });
    platform::reference3d::allow_texel_prefetch(former);
}

BENCHMARK(BM_GameFrameSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrameReference3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrameReference3DAfterAWait)->ArgName("prefetch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
