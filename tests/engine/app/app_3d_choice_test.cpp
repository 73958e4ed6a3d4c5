// The stored 3D choice ("Is3D") and the hardware test: a test that ran while the main window was
// set up and found something new makes the stored choice void; an outcome read from the test's
// cache, or a set-up that ran no test, leaves it standing. What the test found decides whether 3D
// counts as supported and recommended, and with that the questions asked when the program ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "engine/display/d3d_interface.hpp"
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

TEST_F(App3DChoice, SupportedAndRecommendedComeFromTheHardwareTestsFindings) {
    EXPECT_FALSE(app->Is3DAccelerationSupported());
    EXPECT_FALSE(app->Is3DAccelerationRecommended());
    app->mDDInterface = std::make_unique<Lyra::DDInterface>(app.get());
    EXPECT_FALSE(app->Is3DAccelerationSupported());  // no test ran
    app->mDDInterface->mD3DTester = std::make_unique<Lyra::D3DTester>(app.get());
    Lyra::D3DTester& tester = *app->mDDInterface->mD3DTester;
    struct Case {
        const char* failure;
        const char* warning;
        bool supported;
        bool recommended;
    };
    for (const Case& c : {Case{"", "", true, true}, Case{"", "slow card", true, false},
                          Case{"no blending", "", false, false}, Case{"no blending", "slow card", false, false}}) {
        tester.mFailureReason = c.failure;
        tester.mWarning = c.warning;
        EXPECT_EQ(app->Is3DAccelerationSupported(), c.supported) << c.failure << "/" << c.warning;
        EXPECT_EQ(app->Is3DAccelerationRecommended(), c.recommended) << c.failure << "/" << c.warning;
    }
}

// The application ends after a session on the reference device: the hardware test ran, 3D was
// switched on by the player, and the renderer may have lost its draw surface.
TEST_F(App3DChoice, TheQuestionsAtExitFollowTheTestsFindingsAndAFailedRenderTarget) {
    struct Case {
        const char* name;
        const char* warning;       // injected into the test's findings after it ran
        bool renderTargetFails;    // injected: the draw surface is lost when a frame begins
        bool screenSaver;
        std::vector<platform::MessageAnswer> answers;
        std::vector<std::string> asked;  // the boxes' texts, by their first words
        int stored;                // "Is3D" afterwards: -1 absent, 0 false, 1 true
    };
    using platform::MessageAnswer;
    const Case cases[] = {
        {"recommended: kept without asking", "", false, false, {}, {}, 1},
        {"warned: asked, kept", "Low video memory.", false, false, {MessageAnswer::Yes}, {"Hardware Acceleration was"}, 1},
        {"warned: asked, switched off", "Low video memory.", false, false, {MessageAnswer::No},
         {"Hardware Acceleration was"}, -1},
        {"render target failed: asked, switched off", "", true, false, {MessageAnswer::No},
         {"Hardware Acceleration may"}, 0},
        {"render target failed: asked, kept", "", true, false, {MessageAnswer::Yes}, {"Hardware Acceleration may"}, 1},
        {"render target failed in screensaver mode", "", true, true, {}, {}, 1},
        {"the first question answered: no second one", "Low video memory.", true, false, {MessageAnswer::Yes},
         {"Hardware Acceleration was"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFreshApp();
        std::filesystem::remove(platform::default_registry_path());
        boxes.clear_shown();
        boxes.script_answers(c.answers);
        app->mRun3DTest = true;
        app->Init();
        ASSERT_NE(app->mDDInterface->mD3DTester, nullptr);
        // The reference device passes every test.
        EXPECT_TRUE(app->Is3DAccelerationRecommended());
        app->mDDInterface->mD3DTester->mWarning = c.warning;
        ASSERT_FALSE(app->Is3DAccelerated());
        app->Set3DAcceleration(true, true);
        ASSERT_TRUE(app->Is3DAccelerated());
        Lyra::gD3DRenderTargetFailed = false;
        if (c.renderTargetFails) {
            app->mDDInterface->mD3DInterface->EndFrame();
            app->mDDInterface->GetDrawSurface()->mark_lost();
            EXPECT_FALSE(app->mDDInterface->mD3DInterface->BeginFrame());
            ASSERT_TRUE(Lyra::gD3DRenderTargetFailed);
        }
        app->mIsScreenSaver = c.screenSaver;
        app.reset();
        Lyra::gD3DRenderTargetFailed = false;

        std::vector<std::string> asked;
        for (const platform::MessageBoxRequest& box : boxes.shown()) asked.push_back(box.text.substr(0, 25));
        EXPECT_EQ(asked, c.asked);
        Lyra::LyraAppBase reader;
        reader.mRegKey = kRegistryKey;
        bool stored = false;
        const int found = reader.LoadRegistryBool("Is3D", stored) ? (stored ? 1 : 0) : -1;
        EXPECT_EQ(found, c.stored);
    }
}

}  // namespace
}  // namespace app_test
