// The main menu: its controls, the default records, the player check with the welcome and the
// debug start, and the screens its buttons open.
#include "gui/screens/main_menu_screen.hpp"

#include <map>
#include <memory>

#include "base/files/text_convert.hpp"
#include "base/logging/log.hpp"
#include "core/campaign_player.hpp"
#include "core/key_map.hpp"
#include "core/session.hpp"
#include "engine/graphics/image.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/kept_aside_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "gui/screens/options_screen.hpp"
#include "gui/screens/play_flow.hpp"
#include "gui/screens/select_player_screen.hpp"
#include "gui/screens/trophy_screen.hpp"
#include "gui/support/exit_actions.hpp"
#include "lyra/config_value.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/skin.hpp"
#include "platform/open_url.hpp"

namespace tolva::orx::gui {

// Each arrival at the top of the stack runs check_player, which accepts the current profile, logs
// on the last one by name, or pushes a dialog whose closing brings the menu back here. The welcome
// and the debug start follow only when a profile is set. The handlers for options, results,
// trophies, help, log-off and exit get a screen from the factory and push it; where a result is
// awaited, its callback is set before the push. The session is the shared state: default records
// are merged into it once, when the menu is built.
const char* const kMainMenuNode = "menu/main";

namespace {

// With these defaults the debug start changes nothing. The level and sub-level count from 0 and
// are read only when usual_start is false.
lyra::ConfigValueReadOnly<bool> g_usual_start("debug/@usual_start", true);
lyra::ConfigValueReadOnly<unsigned int> g_start_level("debug/@start_level", 0u);
lyra::ConfigValueReadOnly<unsigned int> g_start_sublevel("debug/@start_sublevel", 0u);
lyra::ConfigValueReadOnly<bool> g_open_single_mode("debug/@open_single_mode", false);

const char* const kRecordsFile = "data/records.xml";
const char* const kWebsiteFile = "website.url";
// One hour, passed to update_time for each sub-level when a debug switch is on.
constexpr float kDebugPlayedSeconds = 3600.0f;

std::string node(const char* child) { return std::string(kMainMenuNode) + child; }

std::unique_ptr<lyra::ImagePushButton> make_button(lyra::Control* parent, const char* child, std::function<void()> click) {
    auto button = std::make_unique<lyra::ImagePushButton>(parent, node(child));
    button->set_on_click(std::move(click));
    return button;
}

// The node must name an image the skin can give, because the spot's size is read straight from it.
// The scale falls back to 1.0, the image's own size.
void place_logo(lyra::ImageSpot& logo, const std::string& logo_node) {
    lyra::Skin& skin = lyra::skin();
    Lyra::Image* image = skin.image(logo_node);
    logo.set_image(image);
    logo.set_position(skin.position(logo_node));
    logo.set_dimensions({image->GetWidth(), image->GetHeight()});
    logo.set_scale(skin.get_float(logo_node, "scale", 1.0f));
}

// Every sub-level of the catalogue, in order.
template <class Visit>
void for_each_sub_level(core::Levels& levels, Visit visit) {
    // The visitor gets zero-based indices and the id: two levels of 3 and 2 sub-levels give (0,0),
    // (0,1), (0,2), (1,0), (1,1). A level without sub-levels is passed over.
    for (unsigned i = 0; i < levels.size(); ++i) {
        const core::LevelDescriptor& level = levels.get(i);
        for (unsigned j = 0; j < level.size(); ++j) visit(i, j, level.get(j).id());
    }
}

}  // namespace

// Members are initialised in the order the class declares them, so publisher_page_ must stay
// declared ahead of publisher_button_, whose condition reads it.
MainMenuScreen::MainMenuScreen(ScreenSystem* system)
    : BasicScreen(system, kMainMenuNode),
      play_(make_button(control(), "/play", [this] { play(); })),
      options_(make_button(control(), "/options", [this] { open_options(); })),
      results_(make_button(control(), "/results", [this] { open_results(); })),
      exit_(make_button(control(), "/exit", [this] { ask_exit(); })),
      help_(make_button(control(), "/help", [this] { open_help(); })),
      log_off_(make_button(control(), "/logoff", [this] { log_off(); })),
      trophy_room_(make_button(control(), "/trophy_room", [this] { open_trophy_room(); })),
      publisher_page_(shortcut_file_address(kWebsiteFile)),
      // A button that could open nothing is not made: without a page the menu shows no Website.
      publisher_button_(publisher_page_.empty() ? nullptr
                                                : make_button(control(), "/publisher_button", [this] { open_publisher_page(); })),
      publisher_text_(std::make_unique<lyra::StaticString>(control(), node("/publisher_text"))) {
    lyra::Skin& skin = lyra::skin();
    Lyra::Font* font = skin.font_by_id(node("/welcome/font"));
    welcome_.set_font(font);
    welcome_.set_color(skin.color(node("/welcome")));
    welcome_.set_angle(0.0f);
    publisher_text_->set_font(font);
    publisher_text_->set_color(skin.color(node("/publisher_text")));
    publisher_text_->set_text(skin.text(node("/@publisher_text")));
    // The size is measured from the text, so this has to follow set_font and set_text.
    publisher_text_->set_dimensions(publisher_text_->text_size());
    place_logo(publisher_logo_, node("/publisher"));
    place_logo(developer_logo_, node("/developer"));
    merge_default_records();
}

// The controls go in the reverse order of their making, while the base screen that owns their
// parent still exists.
MainMenuScreen::~MainMenuScreen() {
    publisher_text_.reset();
    publisher_button_.reset();
    trophy_room_.reset();
    log_off_.reset();
    help_.reset();
    exit_.reset();
    results_.reset();
    options_.reset();
    play_.reset();
}

void MainMenuScreen::merge_default_records() {
    core::Session& game = session();
    core::KeyMap records;
    // A missing file leaves every record at what no values make of it.
    records.load(kRecordsFile);
    for_each_sub_level(game.levels(), [&](unsigned i, unsigned j, const std::string& id) {
        // A fresh record for each sub-level keeps one sub-level's values from leaking into the
        // next.
        core::Statistics record;
        try {
            record.read_defaults(records, core::Stage(i, j));
        } catch (const std::exception& error) {
            // One bad value spoils that sub-level's default record, not the menu.
            tolva::log_error.write(std::string("Default record of sub-level ") + id + " in " + kRecordsFile + ": " +
                                   error.what())
                .apply(tolva::log_endl);
            // Leaves only this call of the visitor: the half-read record is not merged, and the
            // walk goes on with the next sub-level.
            return;
        }
        // The same record goes to two places: the session's overall statistics and the player
        // statistics kept under this sub-level's id.
        game.statistics().merge_best(record);
        game.player_statistics(id).merge_best(record);
    });
}

// The second test is needed because check_player may only have pushed a dialog. In that case the
// greeting waits until the menu is on top again with a profile set.
void MainMenuScreen::on_enter_top() {
    BasicScreen::on_enter_top();
    check_player();
    if (session().has_current_profile()) greet_and_apply_debug_start();
}

// The order of the tests matters: the notice comes first, then a profile already set ends the
// check, then an empty store asks for a new player. Only a store with profiles is searched for the
// last name, and the selection opens when that name is no longer there.
void MainMenuScreen::check_player() {
    core::Session& game = session();
    core::Profiles& profiles = game.profiles();
    // Said once, before anything else asks for a player; the check runs again when it closes.
    if (profiles.take_kept_aside_notice()) {
        screen_system()->push_modal_screen(screen_factory()->create_kept_aside_screen(KeptAsideFile::players));
        return;
    }
    if (game.has_current_profile()) return;
    if (profiles.empty()) {
        // False makes the dialog one that cannot be cancelled: with no profile to fall back on,
        // the player has to give a name.
        NewPlayerScreen* dialog = screen_factory()->create_new_player_screen(false);
        dialog->set_result_callback([this](const std::string& name) { on_new_player(name); });
        screen_system()->push_modal_screen(dialog);
        return;
    }
    const std::string last = game.last_profile_name();
    if (profiles.exists(last)) {
        // No screen is pushed on this path, so on_enter_top goes on to greet this player in the
        // same call.
        game.set_current_profile(profiles.find(last));
        return;
    }
    screen_system()->push_modal_screen(screen_factory()->create_select_player_screen());
}

// Runs on each arrival at the top, not just the first, so a debug start stage is set again
// whenever the menu comes back.
void MainMenuScreen::greet_and_apply_debug_start() {
    core::Session& game = session();
    const std::shared_ptr<core::Profile> player = game.current_profile();
    lyra::Skin& skin = lyra::skin();
    welcome_.set_text(skin.text(node("/welcome"), {{L"%name%", tolva::widen(player->name())}}));
    // Measured after the name is filled in, since the width depends on it. A control 800 wide and
    // a text 200 wide give x = (800 - 200) / 2 = 300; only y comes from the skin.
    const math::Dimensions2<int> size = welcome_.text_size();
    welcome_.set_dimensions(size);
    welcome_.set_position({(control()->dimensions().width - size.width) / 2, skin.position(node("/welcome")).y});

    const std::shared_ptr<core::CampaignPlayer> campaign = player->property<core::CampaignPlayer>();
    // A profile without a campaign record is still greeted, but has nothing the debug switches
    // could change.
    if (!campaign) return;
    bool mark_played = false;
    if (g_open_single_mode.get()) {
        campaign->campaign_finished = true;
        mark_played = true;
    }
    if (!g_usual_start.get()) {
        campaign->set_current_stage(core::Stage(g_start_level.get(), g_start_sublevel.get()));
        mark_played = true;
    }
    if (!mark_played) return;
    // Reached when either switch is on. The time goes into both the campaign's statistics and the
    // session's player statistics, so the two agree that each sub-level has been played.
    for_each_sub_level(game.levels(), [&](unsigned, unsigned, const std::string& id) {
        campaign->statistics(id).update_time(kDebugPlayedSeconds);
        game.player_statistics(id).update_time(kDebugPlayedSeconds);
    });
}

// The base draws first, so the welcome line and the logos lie over what it paints.
void MainMenuScreen::draw(Lyra::Graphics* graphics) {
    BasicScreen::draw(graphics);
    welcome_.render(graphics);
    publisher_logo_.render(graphics);
    developer_logo_.render(graphics);
}

void MainMenuScreen::on_new_player(const std::string& name) {
    screen_system()->pop_screen();
    add_and_log_on_player(session(), name);
}

// The play flow dereferences the current profile and its campaign record without a test, so a
// click with no player logged on must stop here.
void MainMenuScreen::play() {
    if (session().has_current_profile()) start_play(*screen_factory());
}

void MainMenuScreen::open_options() {
    OptionsScreen* options = screen_factory()->create_options_screen();
    options->set_result_callback([this](OptionsScreen::ButtonId button) { on_options_closed(button); });
    screen_system()->push_modal_screen(options);
}

// Ok and cancel end alike here: on ok the dialog has applied its options before it reports.
void MainMenuScreen::on_options_closed(int /*button*/) { screen_system()->pop_screen(); }

void MainMenuScreen::open_results() { screen_system()->push_screen(screen_factory()->create_best_results_screen()); }

void MainMenuScreen::open_trophy_room() { screen_system()->push_screen(screen_factory()->create_trophy_screen()); }

void MainMenuScreen::open_help() {
    HelpScreen* help = screen_factory()->create_help_screen();
    help->set_result_callback([this] { screen_system()->pop_screen(); });
    screen_system()->push_modal_screen(help);
}

// The current profile is not cleared here; the selection simply opens over the menu.
void MainMenuScreen::log_off() { screen_system()->push_modal_screen(screen_factory()->create_select_player_screen()); }

void MainMenuScreen::ask_exit() {
    ConfirmCloseGameScreen* confirm = screen_factory()->create_confirm_close_game_screen();
    confirm->set_result_callback([this] { on_exit_confirmed(); });
    screen_system()->push_modal_screen(confirm);
}

// The confirmation has popped itself: this pop takes the menu away, and the empty stack ends the
// program.
void MainMenuScreen::on_exit_confirmed() { screen_system()->pop_screen(); }

// The shortcut's address is opened only when it is a web page; the file comes from the
// installation, but nothing in it may start a local program.
void MainMenuScreen::open_publisher_page() { platform::open_url(publisher_page_); }

MainMenuScreen* SessionControllerBase::create_main_menu_screen() {
    return install(ScreenKind::main_menu, std::make_unique<MainMenuScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
