// A game application on the headless desktop and a fake clock, run from a small data folder in
// the test's temporary home, which is also the current folder (as the executable's folder is).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../engine/app/app_fixture.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/app/game_app.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "test_support/temp_home.hpp"

namespace game_test {

// Lays out a playable miniature installation and gives tests an application they can step by hand.
// The fixture's constructor writes the files, makes their folder current and empties both
// configuration stores; a test then calls start(), or make_app() when it wants to run Init itself,
// and moves on with step() or step_until(). The window system and the fixture share one clock, so
// time passes in the game as the test advances it. The application class turns a request to leave
// the process into an exception. Teardown destroys the application before the global state it was
// started with.
class TestGameApp : public tolva::orx::GameApp {
public:
    // Shutdown runs here because virtual calls made from this destructor still reach the two
    // overrides below; from the base destructor they would not. Overrides of a class derived from
    // this one are already gone by then.
    ~TestGameApp() override { Shutdown(); }
    void RestoreResolutionAndExit(int exitCode) override { throw app_test::ExitRequested{exitCode}; }
    // Reports success without moving, so the current folder stays the one the fixture chose.
    bool OverrideChangeDir(const std::string&) override { return true; }
};

// The assertion returns from this function only: a failed write marks the test failed, but the
// caller goes on.
inline void write_picture(const std::filesystem::path& path, int width, int height) {
    std::filesystem::create_directories(path.parent_path());
    ImageLib::Image image(width, height);
    // One opaque pixel value per position, 16 entries for a 4 by 4 cursor. The cast comes before
    // the multiplication so that the product is computed as a size_t.
    image.mBits.assign(static_cast<std::size_t>(width) * height, 0xFF336699u);
    ASSERT_TRUE(ImageLib::WritePNG(path.string(), image)) << ImageLib::GetLastError();
}

// The menus' part of the small data folder: fonts for the edit field and the list, the logos of
// the main menu, and the nodes and texts of the main menu, the player screens, the credits and a
// help page without effects.
inline constexpr const char* kMenuTestFonts =
    "<Font path=\"!sys:DejaVu Sans\" id=\"menu/new-player/edit/font\" size=\"14\"/>"
    "<Font path=\"!sys:DejaVu Sans\" id=\"menu/select-player/list-box/font\" size=\"14\"/>";
inline constexpr const char* kMenuTestResources =
    "<Image path=\"data/gui/one.png\" id=\"menu/main/publisher\"/>"
    "<Image path=\"data/gui/two.png\" id=\"menu/main/developer\"/>";
// A fragment that is valid only inside the skin's <menu> element. It relies on "font_dialog" from
// the "Init" group. The main menu's middle buttons are 40 high and start 50 apart, from 200 to
// 400, so they do not overlap.
inline constexpr const char* kMenuTestSkin =
    "    <buttons><small dimensions=\"100,30\"><font id=\"font_dialog\"/></small></buttons>\r\n"
    "    <main dimensions=\"800,600\">"
    "<play position=\"300,200\" dimensions=\"200,40\"/><options position=\"300,250\" dimensions=\"200,40\"/>"
    "<results position=\"300,300\" dimensions=\"200,40\"/><trophy_room position=\"300,350\" dimensions=\"200,40\"/>"
    "<help position=\"300,400\" dimensions=\"200,40\"/><logoff position=\"20,540\" dimensions=\"150,40\"/>"
    "<exit position=\"630,540\" dimensions=\"150,40\"/><publisher_button position=\"650,20\" dimensions=\"130,40\"/>"
    "<publisher_text position=\"240,568\" color=\"255,255,255\"/>"
    "<welcome position=\"0,150\" color=\"255,255,0\"><font id=\"font_dialog\"/></welcome>"
    "<publisher position=\"24,20\" scale=\"1\"/><developer position=\"110,20\" scale=\"1\"/></main>\r\n"
    "    <select-player dimensions=\"460,420\">"
    "<ok position=\"280,350\" type=\"small\"/><new-player position=\"30,350\" type=\"small\"/>"
    "<remove-player position=\"155,350\" type=\"small\"/><list-box position=\"40,80\" dimensions=\"380,250\"/>"
    "</select-player>\r\n"
    "    <new-player dimensions=\"420,240\"><edit position=\"50,90\" dimensions=\"320,40\"/>"
    "<ok position=\"50,170\" type=\"small\"/><cancel position=\"220,170\" type=\"small\"/></new-player>\r\n"
    "    <confirm-remove-player type=\"small\"><text x=\"20\" y=\"60\"/>"
    "<name position=\"0,120\" color=\"200,50,0\"><font id=\"font_dialog\"/></name>"
    "<ok position=\"50,160\" type=\"small\"/><cancel position=\"220,160\" type=\"small\"/></confirm-remove-player>\r\n"
    "    <credits dimensions=\"800,600\"><ok position=\"350,500\" type=\"small\"/></credits>\r\n"
    "    <help dimensions=\"800,600\" static_effects_size=\"0\" movable_effects_size=\"0\"/>\r\n"
    "    <players-kept-aside type=\"small\"><text x=\"20\" y=\"60\"/><ok position=\"150,160\" type=\"small\"/>"
    "</players-kept-aside>\r\n";
// Element names here pair with those in kMenuTestSkin, and %name% is left in the text as a
// placeholder.
inline constexpr const char* kMenuTestTexts =
    "  <main publisher_text=\"Made by the test team\"><welcome>Welcome, %name%!</welcome></main>\r\n"
    "  <confirm-remove-player title=\"Remove player\" text=\"Remove this player?\"/>\r\n"
    "  <buttons ok=\"OK\" cancel=\"Cancel\"/>\r\n"
    "  <players-kept-aside title=\"Players\" text=\"The players' file could not be read. It was kept aside.\"/>\r\n";

// The small data folder: the start file, a skin with the window name and the menus, the cursors
// and fonts in "Init" and a "Common" group of pictures, one of them missing.
inline void write_test_data(const std::filesystem::path& folder) {
    using test_support::write_file;
    // Only the section header, with no URL entry; a test that needs an address overwrites the
    // file.
    write_file(folder / "play.url", "[InternetShortcut]\r\n");
    // These names must match the cursor paths in the manifest below.
    for (const char* name : {"pointer", "hand", "dragging", "aiming"}) {
        write_picture(folder / "data" / "cursors" / (std::string(name) + ".png"), 4, 4);
    }
    write_picture(folder / "data" / "gui" / "one.png", 2, 2);
    write_picture(folder / "data" / "gui" / "two.png", 2, 2);
    // Each of the two gui pictures is listed under two ids, a plain one and one for the main menu.
    // The fragments are wrapped in std::string because two character pointers cannot be joined
    // with +.
    write_file(folder / "data" / "resources.xml",
               "<ResourceManifest><Resources id=\"Init\">"
               "<Font path=\"!sys:DejaVu Sans\" id=\"font_dialog\" size=\"14\"/>"
               "<Image path=\"data/cursors/pointer.png\" id=\"cursor/pointer\"/>"
               "<Image path=\"data/cursors/hand.png\" id=\"cursor/hand\"/>"
               "<Image path=\"data/cursors/dragging.png\" id=\"cursor/dragging\"/>"
               "<Image path=\"data/cursors/aiming.png\" id=\"cursor/aiming\"/>"
               + std::string(kMenuTestFonts) +
               "</Resources><Resources id=\"Common\">"
               "<Image path=\"data/gui/one.png\" id=\"one\"/>"
               "<Image path=\"data/gui/two.png\" id=\"two\"/>"
               + std::string(kMenuTestResources) +
               "</Resources></ResourceManifest>");
    write_file(folder / "data" / "Skin.xml",
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu window_name=\"Zarvok\">\r\n"
               "    <dialogs><small><title x=\"0\" y=\"12\"><font id=\"font_dialog\"/></title>"
               "<text><font id=\"font_dialog\"/></text></small></dialogs>\r\n"
               "    <confirm-close-game type=\"small\"><text x=\"20\" y=\"60\"/></confirm-close-game>\r\n"
               + std::string(kMenuTestSkin) +
               "</menu>\r\n");
    // The window name differs from the skin's "Zarvok" so that a test can tell which one was used.
    // One test cuts the <window_name> line out by its exact spacing and line ending, so change
    // both together.
    write_file(folder / "Data" / "en.xml",
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu>\r\n  <window_name>Zarvok Test</window_name>\r\n"
               "  <confirm-close-game title=\"Leave the game?\" text=\"Do you really want to quit?\"/>\r\n"
               + std::string(kMenuTestTexts) +
               "</menu>\r\n");
}

class GameAppTest : public ::testing::Test {
protected:
    GameAppTest() {
        boxes.set_sink([](const std::string&) {});
        // The backend is given the address of a member, so the destructor has to take it back
        // before boxes goes.
        platform::set_message_box_backend(&boxes);
        folder = test_support::current_home().root() / "game";
        std::filesystem::create_directories(folder);
        write_test_data(folder);
        // Read before the change below, as the destructor returns to it.
        saved_folder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        // Both stores are reached through global functions and outlive a fixture, so values left
        // by an earlier test would otherwise count as configured.
        tolva::lyra::app_config().clear();
        tolva::lyra::user_config().clear();
    }
    ~GameAppTest() override {
        // First, because shutting down writes the statistics, profiles and settings and still
        // needs the current folder, the skin and the message boxes. Nothing happens if the test
        // has already reset it.
        app.reset();
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        std::filesystem::current_path(saved_folder);
        platform::set_message_box_backend(nullptr);
    }

    std::unique_ptr<TestGameApp> make_app() {
        auto made = std::make_unique<TestGameApp>();
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        // Taken before the move, which leaves windows empty. The application owns the desktop, so
        // this pointer is good only while that application lives.
        desktop = windows.get();
        made->SetWindowSystem(std::move(windows));
        return made;
    }
    void start() {
        // The new application is built before the assignment destroys an old one, so a test that
        // starts twice resets app first to have the first run's files written.
        app = make_app();
        app->Init();
    }
    // One tick with a whole step's time, so the screen system runs once.
    void step() {
        clock.advance_ms(app->step_ms());
        app->tick();
    }
    // Steps until the predicate holds; false after too many.
    template <class Predicate>
    bool step_until(Predicate done, int limit = 5000) {
        // The predicate is tested before each step, so a condition that already holds costs no
        // time. With a limit of 3 there are at most three steps and four tests.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        // The last step may have met the condition, so it is tested once more; with a limit of 0
        // this is the only test.
        return done();
    }

    platform::FakeClock clock{1000};
    // Declared after clock, which it is built from: members are made in this order and destroyed
    // in reverse.
    platform::ScopedClock scoped_clock{clock};
    platform::HeadlessMessageBoxes boxes;
    app_test::FakeTimeDesktop* desktop = nullptr;
    std::filesystem::path folder;
    std::filesystem::path saved_folder;
    std::unique_ptr<TestGameApp> app;
};

}  // namespace game_test
