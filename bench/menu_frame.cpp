// links: zarvok_gui zarvok_platform GTest::gtest
// What one frame of the animated main menu costs on one core, beside the playfield frame of
// game_frame.cpp: the game application over the build's generated data on the headless desktop
// (the logo pictures left out, so the logos end at once), walked as a first start is to the main
// menu, then run by its own loop. A frame is what the loop does from one drawn frame to the next:
// the update steps that fall due, the shell's tick, the widgets' drawing and the present. Time in
// the loop's waits passes on a fake clock at once, so only work is timed. Once on the 3D road (the
// reference device, as the game chooses it where 3D works) and once on the software road (the 3D
// test failed). The after-a-wait case times the 3D road's frame as the game's loop meets it,
// after a wait for the refresh in which other work takes the caches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/engine/app/app_fixture.hpp"
#include "../tests/gui/menu_driver.hpp"
#include "bench_home.hpp"
#include "frames_after_a_wait.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "gui/app/game_app.hpp"
#include "gui/screens/main_menu_screen.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "platform/clock.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/message_box.hpp"
#include "platform/reference3d/texel_prefetch.hpp"

namespace {

namespace fs = std::filesystem;

class BenchGameApp : public tolva::orx::GameApp {
public:
    ~BenchGameApp() override { Shutdown(); }
    tolva::lyra::ShellScreenSystem* create_screen_system() override {
        // A machine where 3D does not work: the display's test result is spoilt before the game
        // reads it, so the game draws on the software road.
        if (!three_d && mDDInterface != nullptr && mDDInterface->mD3DTester != nullptr) {
            mDDInterface->mD3DTester->mFailureReason = "3D left out for the benchmark";
        }
        return GameApp::create_screen_system();
    }
    bool OverrideChangeDir(const std::string&) override { return true; }
    bool three_d = true;
};

void link_into(const fs::path& target, const fs::path& name) {
    fs::create_directories(name.parent_path());
    fs::create_symlink(target, name);
}

// The generated data of the build, less the logo pictures, linked into a folder of the run's own;
// the per-user folders start empty, so that every run is a first start.
fs::path data_folder(const std::string& road) {
    const fs::path data = fs::path(ZARVOK_PROGRAM_FOLDER) / "data";
    const fs::path folder = bench_support::bench_folder("menu-frame") / road;
    fs::remove_all(folder);
    fs::remove_all(bench_support::bench_folder("menu-frame") / "home");
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().filename() != "gui") link_into(entry.path(), folder / "data" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(data / "gui")) {
        if (entry.path().filename() != "logo") link_into(entry.path(), folder / "data" / "gui" / entry.path().filename());
    }
    return folder;
}

// The game, from its start to the main menu, on one road.
class MainMenu {
public:
    explicit MainMenu(bool three_d) : saved_(fs::current_path()) {
        boxes_.set_sink([](const std::string&) {});
        platform::set_message_box_backend(&boxes_);
        fs::current_path(data_folder(three_d ? "3d" : "software"));
        tolva::lyra::app_config().clear();
        tolva::lyra::user_config().clear();
        app_ = std::make_unique<BenchGameApp>();
        app_->three_d = three_d;
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock_);
        desktop_ = windows.get();
        app_->SetDisplay(std::make_unique<platform::HeadlessDisplay>(windows.get()));
        app_->SetWindowSystem(std::move(windows));
        app_->Init();
        player_ = std::make_unique<game_test::MenuDriver>(*app_, desktop_->desktop(), *app_->game_screen_system());
        menu_ = game_test::walk_to_main_menu_as_first_player(*player_, L"Bench");
        ok_ = menu_ != nullptr && app_->Is3DAccelerated() == three_d;
    }
    ~MainMenu() {
        tolva::lyra::skin().clear_image_cache();
        tolva::lyra::common_skin().clear_image_cache();
        player_.reset();
        app_.reset();
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        fs::current_path(saved_);
        platform::set_message_box_backend(nullptr);
    }

    bool ok() const { return ok_; }
    bool still_on_main_menu() const { return player_->top_as<tolva::orx::gui::MainMenuScreen>() == menu_; }

    // The loop's passes until it has drawn one more frame.
    void run_one_frame() {
        const int drawn = app_->mDrawCount.load();
        while (app_->mDrawCount.load() == drawn) app_->RunUntilUpdated();
    }

private:
    fs::path saved_;
    platform::FakeClock clock_{1000};
    platform::ScopedClock scoped_clock_{clock_};
    platform::HeadlessMessageBoxes boxes_;
    app_test::FakeTimeDesktop* desktop_ = nullptr;
    std::unique_ptr<BenchGameApp> app_;
    std::unique_ptr<game_test::MenuDriver> player_;
    tolva::orx::gui::MainMenuScreen* menu_ = nullptr;
    bool ok_ = false;
};

void run_frames(benchmark::State& state, bool three_d) {
    MainMenu menu(three_d);
    if (!menu.ok()) {
        state.SkipWithError("the main menu was not reached on the asked road");
        return;
    }
    // The menu's pictures and textures are made by the first frames, not timed ones.
    for (int i = 0; i < 10; ++i) menu.run_one_frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) menu.run_one_frame();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_us"] =
        spent.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (!menu.still_on_main_menu()) state.SkipWithError("the main menu left the top of the screen stack");
}

void BM_MainMenuFrameSoftware(benchmark::State& state) { run_frames(state, false); }
void BM_MainMenuFrameReference3D(benchmark::State& state) { run_frames(state, true); }

// The 3D road's frames after a wait for the refresh, with the turned pictures' texels read into the
// caches ahead (prefetch:1, as the game draws) and not (prefetch:0). Both draw the same pixels.
void BM_MainMenuFrameReference3DAfterAWait(benchmark::State& state) {
    MainMenu menu(true);
    if (!menu.ok()) {
        state.SkipWithError("the main menu was not reached on the 3D road");
        return;
    }
    for (int i = 0; i < 10; ++i) menu.run_one_frame();
    const bool former = platform::reference3d::allow_texel_prefetch(state.range(0) != 0);
    bench_support::time_frames_after_a_wait(state, [&] { menu.run_one_frame(); });
    platform::reference3d::allow_texel_prefetch(former);
}

BENCHMARK(BM_MainMenuFrameSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainMenuFrameReference3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainMenuFrameReference3DAfterAWait)->ArgName("prefetch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
