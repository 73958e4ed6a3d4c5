// The stored 3D choice ("Is3D") and the hardware test: a test that ran while the main window was
// set up and found something new makes the stored choice void; an outcome read from the test's
// cache, or a set-up that ran no test, leaves it standing.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "platform/registry_store.hpp"

namespace app_test {
namespace {

constexpr const char* kRegistryKey = "Tolvarin\\ZarvokTest";

class App3DChoice : public AppTest {
protected:
    void StartFreshApp() {
        app.reset();
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        desktop = windows.get();
        app = std::make_unique<TestApp>();
        app->SetWindowSystem(std::move(windows));
        app->mRegKey = kRegistryKey;
    }
};

TEST_F(App3DChoice, OnlyAFreshHardwareTestForgetsTheStoredChoice) {
    std::filesystem::remove(platform::default_registry_path());
    app->mRegKey = kRegistryKey;
    ASSERT_TRUE(app->SaveRegistryBool("Is3D", true));
    app->Init();
    ASSERT_NE(app->mDDInterface->mD3DTester, nullptr);
    EXPECT_TRUE(app->mDDInterface->mD3DTester->mFreshResults);
    EXPECT_TRUE(app->Is3DAccelerated());
    bool stored = false;
    EXPECT_FALSE(app->LoadRegistryBool("Is3D", stored));

    // Setting the window up again runs no new test: a choice stored since stays.
    ASSERT_TRUE(app->SaveRegistryBool("Is3D", true));
    app->CreateMainWindow();
    EXPECT_TRUE(app->LoadRegistryBool("Is3D", stored));

    // The next start reads the test's outcome from its cache.
    StartFreshApp();
    app->Init();
    ASSERT_NE(app->mDDInterface->mD3DTester, nullptr);
    EXPECT_FALSE(app->mDDInterface->mD3DTester->mFreshResults);
    EXPECT_TRUE(app->LoadRegistryBool("Is3D", stored));
    EXPECT_TRUE(stored);
}

}  // namespace
}  // namespace app_test
