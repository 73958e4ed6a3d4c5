// The game application's construction, start-up, statistics, cursors and exit decisions.
#include "gui/app/game_app.hpp"

#include <algorithm>
#include <array>

#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "engine/raster/software_triangles.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/product.hpp"
#include "gui/app/single_session_controller.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/game_settings.hpp"
#include "gui/support/skin_values.hpp"
#include "lyra/config_store.hpp"
#include "lyra/resource_manager.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "lyra/sounds.hpp"
#include "platform/guid.hpp"
#include "platform/paths.hpp"

namespace tolva::orx {
namespace {

// Engine cursor kinds and the image resources that draw them.
struct CursorImage {
    int kind;
    const char* resource;
};
constexpr CursorImage kCursorImages[] = {
    {0, "cursor/pointer"}, {1, "cursor/hand"}, {2, "cursor/dragging"}, {5, "cursor/aiming"}};

}  // namespace

GameApp::GameApp() {
    mProductName = kProductName;
    mProductVersion = kProductVersion;
    mTitle = L"Zarvok";
    mRegKey = "Tolvarin\\Zarvok";
    mVSyncUpdates = true;
    mAutoEnable3D = true;
    set_application_name("Orbix");
}

GameApp::~GameApp() {
    core::set_player_id_source(nullptr);
    // A start that failed played nothing: the files stay as the last run left them.
    if (!is_start_abandoned_) save_statistics();
    playlist_ = lyra::Playlist();
    screen_system_.reset();
    profiles_.save();
}

void GameApp::AbandonStart() {
    is_start_abandoned_ = true;
    // Without a file, the profiles write nothing when they go.
    profiles_.set_file(nullptr);
    lyra::App::AbandonStart();
}

void GameApp::Init() {
    mWidth = 800;
    mHeight = 600;
    lyra::App::Init();

    if (!Is3DAccelerationSupported()) g_acceleration_3d.set(false);
    ChangeScreenMode(!g_full_screen.get(), g_acceleration_3d.get(), false);

    gui::create_game_skins(resource_manager());

    screen_system_->set_cursor(0);
    screen_system_->set_custom_cursors(false);

    lyra::set_sound_volume(g_sound_volume.get());
    lyra::set_music_volume(g_music_volume.get());

    // A new player's id is a random draw of the system; it passes through the demo, so that a
    // played demo names the saved game as the recorded run did.
    core::set_player_id_source([this](std::array<std::uint8_t, 16>& bytes) {
        platform::new_guid(bytes);
        Lyra::Buffer kept;
        kept.SetData(bytes.data(), static_cast<int>(bytes.size()));
        SyncDemoBuffer(kept);
        if (kept.GetDataLength() == static_cast<int>(bytes.size())) std::copy_n(kept.GetData(), bytes.size(), bytes.begin());
    });

    playlist_.load(g_music_playlist.get());
    playlist_.set_random(1);
    playlist_.play();

    Lyra::SoftwareInitTriangleFillers();
}

void GameApp::OnGotFocus() {
    if (screen_system_ != nullptr) screen_system_->set_application_inactive(false);
}

void GameApp::OnLostFocus() {
    if (screen_system_ != nullptr) screen_system_->set_application_inactive(true);
}

void GameApp::OnScreenModeChosen(bool windowed) { g_full_screen.set(!windowed); }

bool GameApp::RunUntilUpdated() {
    lyra::App::RunUntilUpdated();
    playlist_.update();
    return true;
}

bool GameApp::exit_requested() {
    if (exit_confirmed_) return true;
    return screen_system_ != nullptr && screen_system_->controller_started() && screen_system_->stack_empty() &&
           screen_system_->command_queue_empty();
}

lyra::ShellScreenSystem* GameApp::create_screen_system() {
    screen_system_.reset();
    // Read once the command line has said whether a demo is recorded or played, so that the
    // profiles pass through it like every other answer from the disk.
    profiles_.set_file((platform::user_data_folder() + "saves/profiles.dat").c_str());
    screen_system_ = std::make_unique<gui::ScreenSystem>(mWidgetManager.get(), resource_manager(), profiles_, this);
    screen_system_->set_controller(screen_system_->get_or_create<gui::SingleSessionController>());
    load_statistics();
    // The shell registers the property managers right after this, with the files named here.
    set_data_path(g_data_path.get());
    load_property_files();
    return screen_system_.get();
}

bool GameApp::can_close() {
    if (screen_system_ == nullptr) return true;
    screens::Screen* top = screen_system_->top_screen();
    // Nothing but loading is happening: closing needs no question.
    if (dynamic_cast<gui::LoadingScreen*>(top) != nullptr) return true;
    if (dynamic_cast<gui::ConfirmCloseGameScreen*>(top) != nullptr) return false;
    gui::ConfirmCloseGameScreen* confirm = screen_system_->screen_factory()->create_confirm_close_game_screen();
    confirm->set_result_callback([this] { confirm_exit(); });
    screen_system_->push_modal_screen(confirm);
    return false;
}

std::string GameApp::statistics_file_path() { return core::statistics_file_path(); }

core::Session* GameApp::session() const {
    return screen_system_ != nullptr && screen_system_->screen_factory() != nullptr
               ? screen_system_->screen_factory()->session()
               : nullptr;
}

void GameApp::load_statistics() {
    core::Session* session = this->session();
    if (session == nullptr) return;
    // A missing file is no error; a damaged one is logged and kept aside by the loader, and the
    // start-up goes on regardless.
    core::load_statistics_file(*session, statistics_file_path());
}

bool GameApp::save_statistics() {
    core::Session* session = this->session();
    if (session == nullptr) return false;
    return core::save_statistics_file(*session, statistics_file_path());
}

void GameApp::load_property_files() {
    set_language_properties_file(data_path_join("properties_" + g_language.get() + ".xml"));
    set_properties_file(data_path_join("properties.xml"));
}

void GameApp::set_cursors() {
    for (const CursorImage& cursor : kCursorImages) SetCursorImage(cursor.kind, lyra::skin().image(cursor.resource));
    if (screen_system_ != nullptr) screen_system_->set_custom_cursors(g_custom_cursors.get());
}

}  // namespace tolva::orx
