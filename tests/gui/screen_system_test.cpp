// The game screen system: one controller per class in its registry, the current controller
// started at the first update and run at each, the mouse position it reports, and the order in
// which it takes its screens and controllers down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../lyra/gui/skinned_fixture.hpp"
#include "core/profiles.hpp"
#include "gui/flow/screen_bases.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "platform/messages.hpp"

namespace {

using tolva::orx::gui::ScreenKind;
using tolva::orx::gui::ScreenSystem;
using tolva::orx::gui::SessionControllerBase;
using Notes = std::vector<std::string>;

// Counts its starts and updates and, once given a list, notes its end there, so the tests can see
// when the system calls it and when it goes.
class NotingController : public SessionControllerBase {
public:
    NotingController(ScreenSystem* system, tolva::orx::core::Profiles& profiles)
        : SessionControllerBase(system, profiles) {}
    ~NotingController() override {
        // The controller's own note comes before destroy_screens, so the screens it still holds
        // are noted after it.
        if (notes != nullptr) notes->push_back("controller");
        destroy_screens();
    }
    void start() override { ++starts; }
    void update() override { ++updates; }

    // Puts a screen that notes its end in a slot.
    void hold(ScreenKind kind, const std::string& name);

    // May stay null for a controller without screens. hold passes this pointer on and NotingScreen
    // uses it unchecked, so it has to be set before hold is called.
    Notes* notes = nullptr;
    int starts = 0;
    int updates = 0;
};

class NotingScreen : public tolva::orx::gui::BasicScreen {
public:
    NotingScreen(ScreenSystem* system, Notes* notes, std::string name)
        : BasicScreen(system, ""), notes_(notes), name_(std::move(name)) {}
    // The list belongs to the test and has to outlast the screen.
    ~NotingScreen() override { notes_->push_back(name_); }

private:
    Notes* notes_;
    std::string name_;
};

// Defined down here because making a NotingScreen needs its complete class.
void NotingController::hold(ScreenKind kind, const std::string& name) {
    install(kind, std::make_unique<NotingScreen>(screen_system(), notes, name));
}

class OtherController : public NotingController {
    using NotingController::NotingController;
};

class GameScreenSystem : public gui_test::SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        install("");
        system = std::make_unique<ScreenSystem>(&manager, &resources, profiles, nullptr);
    }
    void TearDown() override {
        // The system was given pointers to the fixture's manager and resources, so it goes before
        // the base class takes its own things down.
        system.reset();
        SkinnedTest::TearDown();
    }

    // Declared before the system and so destroyed after it: the controllers refer to this very
    // object, not to a copy.
    tolva::orx::core::Profiles profiles;
    std::unique_ptr<ScreenSystem> system;
};

TEST_F(GameScreenSystem, TheRegistryHoldsOneControllerPerClass) {
    // A plain get only looks up and makes nothing; the controller first appears with
    // get_or_create.
    EXPECT_EQ(system->get<NotingController>(), nullptr);
    const auto made = system->get_or_create<NotingController>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->screen_system(), system.get());
    EXPECT_EQ(&made->profiles(), &profiles);
    EXPECT_EQ(system->get_or_create<NotingController>(), made);
    EXPECT_EQ(system->get<NotingController>(), made);
    EXPECT_EQ(system->get<OtherController>(), nullptr) << "a class of its own, though derived";
    EXPECT_EQ(system->screen_factory(), nullptr) << "registered is not yet current";
}

TEST_F(GameScreenSystem, TheCurrentControllerStartsAtTheFirstUpdateAndRunsAtEach) {
    const auto controller = system->get_or_create<NotingController>();
    // This only makes the controller current. The first update then both starts it and runs it,
    // which gives one start and two updates after two calls.
    system->set_controller(controller);
    EXPECT_EQ(system->screen_factory(), controller.get());
    EXPECT_FALSE(system->controller_started());
    EXPECT_EQ(controller->starts, 0);
    system->update();
    system->update();
    EXPECT_TRUE(system->controller_started());
    EXPECT_EQ(controller->starts, 1);
    EXPECT_EQ(controller->updates, 2);
}

TEST_F(GameScreenSystem, TheCursorPositionIsWhereTheLastMouseMessagePutIt) {
    // A mouse message packs x into the low 16 bits and y into the high 16; the shift binds tighter
    // than the |, so no brackets are needed.
    system->handle_input_message(platform::wm::kMouseMove, 0, 123 | 456 << 16);
    system->update();
    EXPECT_EQ(system->cursor_position(), (tolva::math::Point2<int>(123, 456)));
}

// The game screen goes first, while the controller and its session still stand; then the
// controller and with it the screens it still holds.
TEST_F(GameScreenSystem, TheGameScreenGoesFirstThenTheController) {
    Notes notes;
    auto controller = system->get_or_create<NotingController>();
    controller->notes = &notes;
    controller->hold(ScreenKind::main_menu, "main menu");
    // The game screen is put in neither first nor last, so its going first cannot come from the
    // order of filling.
    controller->hold(ScreenKind::game, "game");
    controller->hold(ScreenKind::options, "options");
    system->set_controller(controller);
    // The test gives up its own share, so the system's end is also the controller's. Otherwise the
    // controller would still be alive at the check and its note would be absent.
    controller.reset();
    system.reset();
    EXPECT_EQ(notes, (Notes{"game", "controller", "options", "main menu"}));
}

}  // namespace
