// A screen with an animated ".a3d" background in the real window: the file made by the mesh tool,
// its textures found through the installed skin, the animation moving with the application's
// own updates on the platform's fake clock (so how far it gets depends on the updates run, not on
// how fast the machine runs them); the window is read back at two places of the animation and
// kept as a PNG.
#include <filesystem>
#include <memory>
#include <string>

#include "../../engine/sdl/engine_window_fixture.hpp"
#include "../../platform/sdl/fast_forward_window_system.hpp"
#include "a3d_maker.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/screen_control.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/resource_manager.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "platform/clock.hpp"
#include "test_support/temp_home.hpp"
#include "window_test_files.hpp"

namespace animated_background_sdl_test {
namespace {

using engine_sdl_test::Expected;
using test_support::write_file;

constexpr std::uint32_t kField = 0x2E7D32, kSquare = 0x1565C0;
// Two whole turns of the animation on the application's clock: time enough to pass each place.
constexpr std::int32_t kAnimationLimitMs = 8000;

const char* const kSkin = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu><glide dimensions=\"800,600\"/></menu>";
const char* const kCommonSkin =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu><glide><backgroundA3D-image path=\"data/anim/glide.a3d\"/>"
    "</glide></menu>";

void write_picture(const std::filesystem::path& path, std::uint32_t rgb) {
    ImageLib::Image image(8, 8);
    image.mBits.assign(64, 0xFF000000u | rgb);
    ASSERT_TRUE(ImageLib::WritePNG(path.string(), image)) << ImageLib::GetLastError();
}

// A field over the whole screen and a 200 x 200 square in front of it that glides from x 0 to
// x 400 and back every four seconds.
void write_glide(const std::filesystem::path& path) {
    namespace maker = zarvok::a3d_maker;
    maker::AnimationDescription description;
    maker::MeshDescription& field = description.meshes.emplace_back();
    field.shape = {0, 0, 800, -600, 0};
    field.texture = "field.png";
    maker::MeshDescription& square = description.meshes.emplace_back();
    square.shape = {0, -100, 200, -300, 0};
    square.texture = "square.png";
    square.position_keys = {{0, 0, 0, 0}, {2, 400, 0, 0}, {4, 0, 0, 0}};
    std::string error;
    ASSERT_TRUE(maker::write_animation_file(path.string(), *maker::build_animation(description), error)) << error;
}

class AnimatedBackgroundWindow : public engine_sdl_test::EngineWindowTest {
protected:
    void SetUp() override {
        output_ = std::filesystem::absolute(window_test_files::OutputFolder());
        EngineWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        saved_ = std::filesystem::current_path();
        const std::filesystem::path folder = test_support::current_home().tmp() / "animated_background_window";
        write_file(folder / "data/skin.xml", kSkin);
        write_file(folder / "data/common_skin.xml", kCommonSkin);
        write_file(folder / "data/en.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menu/>");
        std::filesystem::create_directories(folder / "data/anim");
        write_picture(folder / "data/anim/field.png", kField);
        write_picture(folder / "data/anim/square.png", kSquare);
        write_glide(folder / "data/anim/glide.a3d");
        std::filesystem::current_path(folder);
        resources = std::make_unique<tolva::lyra::ResourceManager>(app.get());
        window_test_files::install_skins(resources.get());
        system = std::make_unique<tolva::lyra::ScreenSystem>(app->mWidgetManager.get(), nullptr);
        screen = std::make_unique<tolva::lyra::BasicScreen>(system.get(), "menu/glide");
        system->push_screen(screen.get());
        system->update();
    }

    void TearDown() override {
        screen.reset();
        system.reset();
        window_test_files::remove_skins(resources, saved_);
        EngineWindowTest::TearDown();
    }

    std::unique_ptr<platform::WindowSystem> WrapWindows(std::unique_ptr<platform::WindowSystem> windows) override {
        return std::make_unique<sdl_test::FastForwardWindows>(std::move(windows), clock_);
    }

    // Passes of the application's loop, the window read back after each new frame, until it shows
    // the expected pixels or the animation's clock has run its limit.
    bool RunScreensUntilShown(const std::vector<Expected>& expected) {
        const std::uint32_t start = clock_.now_ms();
        int drawn = -1;
        while (platform::ms_difference(clock_.now_ms(), start) < kAnimationLimitMs) {
            if (app->mDrawCount.load() != drawn) {
                drawn = app->mDrawCount.load();
                lastShot = Shot();
                if (Shows(lastShot, expected)) return true;
            }
            app->ProcessOneStep(nullptr);
            system->update();
        }
        return false;
    }

    platform::FakeClock clock_{1000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<tolva::lyra::ResourceManager> resources;
    std::unique_ptr<tolva::lyra::ScreenSystem> system;
    std::unique_ptr<tolva::lyra::BasicScreen> screen;
    std::filesystem::path output_;

private:
    std::filesystem::path saved_;
};

TEST_F(AnimatedBackgroundWindow, TheScreensMeshBackgroundMovesInTheWindow) {
    auto* root = dynamic_cast<tolva::lyra::ScreenControl*>(screen->control());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->has_animated_background());
    // The square near its start, then near its far end: only the application's updates move it.
    const std::vector<Expected> left = {
        {60, 200, kSquare, "square at its start"}, {560, 200, kField, "field at the far end"},
        {60, 400, kField, "field below the square"}};
    ASSERT_TRUE(RunScreensUntilShown(left)) << Mismatches(left);
    const std::vector<Expected> right = {
        {60, 200, kField, "field where the square started"}, {560, 200, kSquare, "square near its far end"},
        {560, 400, kField, "field below the square"}};
    const bool moved = RunScreensUntilShown(right);
    const std::filesystem::path shot = output_ / "lyra_animated_background.png";
    EXPECT_TRUE(window_test_files::WriteScreenshot(lastShot, shot)) << "to " << shot.string();
    EXPECT_TRUE(moved) << Mismatches(right);
}

}  // namespace
}  // namespace animated_background_sdl_test
