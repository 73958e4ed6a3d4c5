// The main menu, the hub at the bottom of the stack: each time it comes to the top it makes sure a
// player is logged on and greets them; its buttons lead to the game, the options, the best
// results, the trophy room, the help, the player selection, the publisher's page (where the
// installation names one) and the exit.
// At construction it merges every sub-level's default record into the statistics.
#pragma once

#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"
#include "lyra/gui/image_spot.hpp"
#include "lyra/gui/string_spot.hpp"

namespace tolva::lyra {
class ImagePushButton;
class StaticString;
}  // namespace tolva::lyra

namespace tolva::orx::gui {

class MainMenuScreen final : public BasicScreen {
public:
    explicit MainMenuScreen(ScreenSystem* system);
    ~MainMenuScreen() override;

    void on_enter_top() override;
    void draw(Lyra::Graphics* graphics) override;

    // Results of the screens the menu opens; the play button's road (game mode, continue offer)
    // is the play flow's.
    void on_new_player(const std::string& name);
    void on_options_closed(int button);
    void on_exit_confirmed();

    const lyra::OrientedString& welcome() const { return welcome_; }
    lyra::ImagePushButton* play_button() const { return play_.get(); }

private:
    void merge_default_records();
    void check_player();
    void greet_and_apply_debug_start();
    void play();
    void open_options();
    void open_results();
    void open_trophy_room();
    void open_help();
    void log_off();
    void ask_exit();
    void open_publisher_page();

    std::unique_ptr<lyra::ImagePushButton> play_;
    std::unique_ptr<lyra::ImagePushButton> options_;
    std::unique_ptr<lyra::ImagePushButton> results_;
    std::unique_ptr<lyra::ImagePushButton> exit_;
    std::unique_ptr<lyra::ImagePushButton> help_;
    std::unique_ptr<lyra::ImagePushButton> log_off_;
    std::unique_ptr<lyra::ImagePushButton> trophy_room_;
    std::string publisher_page_;  // the web address of "website.url" beside the program, or ""
    std::unique_ptr<lyra::ImagePushButton> publisher_button_;  // only where there is a page to open
    std::unique_ptr<lyra::StaticString> publisher_text_;
    lyra::OrientedString welcome_;
    lyra::ImageSpot publisher_logo_;
    lyra::ImageSpot developer_logo_;
};

extern const char* const kMainMenuNode;  // "menu/main"

}  // namespace tolva::orx::gui
