// The game application run up to its main menu on a data folder whose skin also lays out the
// options, help, game-mode and continue screens, with a logged-on player, and helpers that drive
// controls through the window's mouse messages and the shell's tick.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/campaign_player.hpp"
#include "core/profile.hpp"
#include "core/session.hpp"
#include "engine/widgets/widget.hpp"
#include "game_app_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/control.hpp"
#include "platform/messages.hpp"

namespace game_test {

// Writes the pictures, the resource manifest, the skin and the English texts into the given
// folder. The names must agree across them: an image id such as menu/options/music/track follows
// the skin's path of elements, and the text file repeats the skin's element names. The manifest
// also names one.png and the cursor pictures, which are not written here, so they have to be in
// the folder already.
inline void write_menu_screens_data(const std::filesystem::path& folder) {
    using test_support::write_file;
    for (const char* picture : {"track", "thumb", "check", "spark"}) {
        // The track is 200 by 16, the size the skin gives the music and sound sliders; the other
        // pictures are 16 by 16. The std::string makes the comparison go by text, since two const
        // char pointers would compare by address.
        write_picture(folder / "data" / "gui" / (std::string(picture) + ".png"), picture == std::string("track") ? 200 : 16,
                      16);
    }
    // The manifest cuts this sheet into 4 columns, so each cel is 32 / 4 = 8 pixels wide.
    write_picture(folder / "data" / "gui" / "cels.png", 32, 8);
    std::string init =
        "<Font path=\"!sys:DejaVu Sans\" id=\"font_dialog\" size=\"14\"/>"
        "<Image path=\"data/cursors/pointer.png\" id=\"cursor/pointer\"/>"
        "<Image path=\"data/cursors/hand.png\" id=\"cursor/hand\"/>"
        "<Image path=\"data/cursors/dragging.png\" id=\"cursor/dragging\"/>"
        "<Image path=\"data/cursors/aiming.png\" id=\"cursor/aiming\"/>";
    for (const char* bar : {"music", "sound"}) {
        init += std::string("<Image path=\"data/gui/track.png\" id=\"menu/options/") + bar + "/track\"/>";
        init += std::string("<Image path=\"data/gui/thumb.png\" id=\"menu/options/") + bar + "/thumb\"/>";
    }
    // The main menu and the game screen's HUD, which the play road reaches.
    init += "<Image path=\"data/gui/one.png\" id=\"menu/main/publisher\"/>"
            "<Image path=\"data/gui/one.png\" id=\"menu/main/developer\"/>";
    for (const char* name : {"life-image", "coin-image", "level-progress"}) {
        init += std::string("<Image path=\"data/gui/one.png\" id=\"menu/game/interface/") + name + "\"/>";
    }
    // The numbering has to match the help element of the skin: static_effects_size 1 goes with
    // static_effect0, and movable_effects_size 2 with movable_effect0 and movable_effect1.
    for (const char* effect : {"static_effect0", "movable_effect0", "movable_effect1"}) {
        init += std::string("<Image path=\"data/gui/cels.png\" cols=\"4\" id=\"menu/help/") + effect + "\"/>";
    }
    write_file(folder / "data" / "resources.xml",
               "<ResourceManifest><Resources id=\"Init\">" + init +
                   "</Resources><Resources id=\"Common\"><Image path=\"data/gui/one.png\" id=\"one\"/>"
                   "</Resources></ResourceManifest>");
    // The tail of a button element: it begins with a space because it follows the closing quote of
    // position, and it closes the element, so it cannot serve an element that has children.
    const std::string button = " dimensions=\"100,40\"/>";
    // The dialogs are laid out for an 800 by 600 screen and sit in its middle: the small one is at
    // (800 - 400) / 2 = 200 and (600 - 300) / 2 = 150, the options at 160 and 90. Elements with
    // type small name the shared layout under dialogs and add their own parts.
    write_file(
        folder / "data" / "Skin.xml",
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu window_name=\"Zarvok\">\r\n"
        "    <dialogs><small position=\"200,150\" dimensions=\"400,300\"><title position=\"0,12\"><font id=\"font_dialog\"/></title>"
        "<text><font id=\"font_dialog\"/></text></small></dialogs>\r\n"
        "    <confirm-close-game type=\"small\"><text position=\"20,60\"/></confirm-close-game>\r\n"
        "    <options position=\"160,90\" dimensions=\"480,420\">"
        "<ok position=\"20,345\"" + button + "<cancel position=\"165,345\"" + button +
        "<credits position=\"310,345\"" + button +
        "<music position=\"200,92\" dimensions=\"200,16\"/><sound position=\"200,150\" dimensions=\"200,16\"/>"
        "<full-screen position=\"260,200\" dimensions=\"28,28\"/><acceleration position=\"260,240\" dimensions=\"28,28\"/>"
        "<custom-cursors position=\"260,280\" dimensions=\"28,28\"/><measuring-sound path=\"sounds/measure\"/></options>\r\n"
        "    <credits dimensions=\"800,600\"/>\r\n"
        "    <select-gamemode type=\"small\"><text position=\"20,60\"/><campaign position=\"20,200\"" + button +
        "<single position=\"140,200\"" + button + "<back position=\"260,200\"" + button + "</select-gamemode>\r\n"
        "    <continue-saved-game type=\"small\"><text position=\"20,60\"/>"
        "<score position=\"0,100\" color=\"10,20,30\"><font id=\"font_dialog\"/></score>"
        "<game-stage position=\"0,130\"><font id=\"font_dialog\"/></game-stage>"
        "<load-saved-game position=\"20,200\"" + button + "<start-new-game position=\"140,200\"" + button +
        "<cancel position=\"260,200\"" + button + "</continue-saved-game>\r\n"
        "    <saved-game-kept-aside type=\"small\"><text position=\"20,60\"/><ok position=\"150,200\"" + button +
        "</saved-game-kept-aside>\r\n"
        "    <help dimensions=\"800,600\" static_effects_size=\"1\" movable_effects_size=\"2\">"
        "<ok position=\"350,500\"" + button + "<show-again position=\"80,440\" dimensions=\"28,28\"/>"
        "<static_effect0 position=\"10,20\" play_time=\"1.2\" start_time=\"0.6\"/>"
        "<movable_effect0 position=\"400,300\" random_dispersion=\"0\" play_time=\"0.7\" speed_y=\"-60\" quantity=\"5\"/>"
        "<movable_effect1 position=\"100,100\" random_dispersion=\"40\" play_time=\"2\" speed_y=\"0\" quantity=\"3\"/>"
        "</help>\r\n"
        "</menu>\r\n");
    // The window name differs from the one in the skin, so a test can tell which of the two files
    // a title came from.
    write_file(folder / "Data" / "en.xml",
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu>\r\n  <window_name>Zarvok Test</window_name>\r\n"
               "  <confirm-close-game title=\"Leave the game?\" text=\"Do you really want to quit?\"/>\r\n"
               "  <select-gamemode title=\"Choose a game\" text=\"Campaign or one stage?\"/>\r\n"
               "  <continue-saved-game title=\"Welcome back\" text=\"Go on?\"><score>Score:</score>"
               "<stage>Stage:</stage></continue-saved-game>\r\n"
               "  <saved-game-kept-aside title=\"Saved game\" text=\"Your saved game could not be read. It was kept aside.\"/>\r\n"
               "</menu>\r\n");
}

class MenuScreensTest : public GameAppTest {
protected:
    // The base fixture is built first, so its folder is ready here, and the data is on disk before
    // a test body can launch the application.
    MenuScreensTest() { write_menu_screens_data(folder); }

    // This and the three accessors below dereference without a check, so they need a launched
    // application; player() also needs a current profile that carries a CampaignPlayer.
    tolva::orx::gui::ScreenSystem& screens() { return *app->game_screen_system(); }
    tolva::orx::gui::SessionControllerBase& factory() { return *screens().screen_factory(); }
    tolva::orx::core::Session& session() { return *factory().session(); }
    tolva::orx::core::CampaignPlayer& player() {
        return *session().current_profile()->property<tolva::orx::core::CampaignPlayer>();
    }

    // Starts the game and runs it to the end of loading, then puts a full screen on top in the
    // main menu's place and logs a player on.
    void start_at_main_menu() {
        launch();
        step();
        tolva::orx::gui::LoadingScreen* loading = nullptr;
        // The top screen is looked up anew on each pass because it changes during start-up; the
        // cast gives null while another screen is on top. A failed assertion leaves this helper
        // but not the calling test.
        ASSERT_TRUE(step_until([&] {
            loading = dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen());
            return loading != nullptr && loading->done();
        })) << "the start-up flow reaches the end of loading";
        bottom = std::make_unique<tolva::orx::gui::BasicScreen>(&screens(), "menu/main");
        screens().push_screen(bottom.get());
        step();
        ASSERT_EQ(screens().top_screen(), bottom.get());
        auto profile = std::make_shared<tolva::orx::core::Profile>("Ann");
        app->profiles().add(profile);
        session().set_current_profile(app->profiles().find("Ann"));
    }
    // A derived fixture can override this to start the application another way and keep the rest
    // of start_at_main_menu.
    virtual void launch() { start(); }
    // Destroys the screen while the base fixture's members still exist; it does nothing if the
    // main menu was never set up.
    void TearDown() override { bottom.reset(); }

    // Gives null when the top screen is of another type, so a test can use it to check which
    // screen is showing.
    template <class Screen>
    Screen* top() { return dynamic_cast<Screen*>(screens().top_screen()); }

    // Packs the point as Windows mouse messages do, x in the low 16 bits and y in the high 16:
    // 230, 455 becomes 0x01C700E6. The mask keeps a negative x from spilling into y.
    void send(std::uint32_t message, std::uintptr_t wparam, int x, int y) {
        const auto lparam = static_cast<std::intptr_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
        app->WindowProc(platform::Message{app->mMainWindow, message, wparam, lparam, 0});
        // The engine's widgets take queued input in the main loop's pass, before the update.
        app->ProcessDeferredMessages(false);
    }
    // A press and a release at a point of the window, each followed by a tick: the shell routes
    // the controls' input at its tick, the engine's widgets (sliders, edit boxes) take it at once.
    void click_at(int x, int y) {
        send(platform::wm::kMouseMove, 0, x, y);
        send(platform::wm::kLeftButtonDown, platform::kMkLeftButton, x, y);
        // Without this tick the press and the release would both be waiting when the shell next
        // routes input.
        step();
        send(platform::wm::kLeftButtonUp, 0, x, y);
        step();
        step();
    }
    // Clicks the middle of the control: one at 180, 435 sized 100 by 40 is clicked at 230, 455.
    // The control must not be null, and the click goes by position, so another control covering
    // that point may take it.
    void click(tolva::lyra::Control* control) {
        const tolva::math::Point2<int> at = control->absolute_position();
        const tolva::math::Dimensions2<int> size = control->dimensions();
        click_at(at.x + size.width / 2, at.y + size.height / 2);
    }
    // Unlike a click, the key goes down and up before the first tick.
    void key(std::uintptr_t code) {
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kKeyDown, code, 0, 0});
        app->WindowProc(platform::Message{app->mMainWindow, platform::wm::kKeyUp, code, 0, 0});
        step();
        step();
    }

    // Owned here, while the screen system is handed a bare pointer, so it must live as long as it
    // is on the screen stack.
    std::unique_ptr<tolva::orx::gui::BasicScreen> bottom;
};

}  // namespace game_test
