// The private part of the game desktop, shared by its files (frame step, drawing and overlays,
// input): the running game and everything that lives only while a sub-level is played. It is the
// desktop every collaborator talks to: the game creator and autosave, the renderers, the medal
// strip and the reactions to game events.
#pragma once

#include <cstdint>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/stage.hpp"
#include "gui/desktop/autosave.hpp"
#include "gui/desktop/game_action_host.hpp"
#include "gui/desktop/game_creator.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/desktop/game_desktop_host.hpp"
#include "gui/desktop/game_desktop_hud.hpp"
#include "gui/medals/medals.hpp"
#include "gui/render/pop_up_layout.hpp"
#include "gui/render/renderer_list.hpp"
#include "logic/game.hpp"

namespace tolva::orx::gui {

class TextRenderer;

// The rolling sound's volume in percent from the fastest chain speed reported since the last frame:
// 0 at `threshold` ("sequence/@speed_for_sound_rolling") or below, 100 at `reference` (the slowest
// roll speed of the sub-level) or above. A reference equal to the threshold is a step at the
// threshold; a reference that is not a finite number gives silence.
int rolling_sound_percent(float fastest, float reference, float threshold);
// The completion sound's volume while it fades out between `start` and `end` (0 outside, 0 paused).
double completion_sound_fraction(float now, float start, float end, bool paused);
// The slowest of the second values of every way's roll-out and roll-in speeds; +infinity without ways.
float rolling_reference_speed(const std::vector<tolva::orx::logic::WaySettings>& ways);

// Whether a demo is recorded or played: the game must then come out the same from the same
// steps, so its generator is seeded from the demo's and its renderers move with the steps rather
// than with the frames the machine happens to draw.
bool follows_demo();

class GameDesktop::Impl_ final : public GameDesktopHost,
                                 public RendererHost,
                                 public MedalStripHost,
                                 public GameActionHost {
public:
    Impl_(GameDesktop* desktop, ScreenSystem* system, SessionControllerBase* factory);
    ~Impl_() override;

    // ---- the desktop's operations ----
    void update();
    void start_game();
    void clear_game();
    void pause();
    void resume();
    bool is_paused() const { return game_.is_paused(); }
    // Counts what changes the picture besides the game's own time: renderers added or dropped, a
    // new background, a game started, loaded or cleared.
    std::uint64_t look_changes() const { return renderers_.changes() + scene_changes_; }
    bool save_game();
    void save_game_if_running();
    void draw(Lyra::Graphics* graphics);
    // The renderers by the game time since they last moved; some of them move the game's objects
    // (a creature's animation turns its region).
    void advance_renderers();
    void set_background_image(std::shared_ptr<Lyra::Image> image);
    void set_portal_managers(std::vector<std::shared_ptr<PortalRenderManager>> portals);
    tolva::math::Point2<int> mouse() const;

    // ---- input ----
    tolva::lyra::EventFilterResult wants_event(tolva::lyra::events::Event& event);
    tolva::lyra::EventResult on_event(tolva::lyra::events::Event& event);

    // ---- GameDesktopHost ----
    tolva::orx::core::CampaignPlayer& player() override;
    const tolva::orx::core::SubLevelDescriptor& current_sub_level() override;
    std::string data_path(const std::string& relative) override;
    bool saved_game_exists() override;
    void remove_saved_game() override;
    bool load_game() override;
    bool is_valid_stage(const tolva::orx::core::Stage& stage) override;
    bool stage_of_sub_level(const std::string& id, tolva::orx::core::Stage& stage) override;
    void clear_renderers() override;
    void set_time_mark(float game_time) override { time_mark_ = game_time; }
    void pause_continued_game() override;
    void on_object_added(const std::shared_ptr<tolva::orx::logic::Obj>& object) override;
    void on_object_changed(tolva::orx::logic::Obj* object) override;
    void on_game_action(const std::shared_ptr<tolva::orx::logic::GameAction>& action) override;
    tolva::orx::logic::Point cursor_position() override;
    void set_background(const std::string& image_path) override;
    void add_sprite(const SpritePlacement& sprite) override;
    void add_animated_sprite(const tolva::orx::core::SubLevelAnimatedSpriteDescriptor& sprite) override;
    void set_portals(std::vector<tolva::orx::core::SubLevelPortalDescriptor> portals) override;

    // ---- RendererHost ----
    // A rising text, whoever builds it, starts where the pop-up layout puts it.
    void add_renderer(std::shared_ptr<BasicRenderer> renderer) override;
    // Where a pop-up must not stand: the dens and the medals resting in the strip.
    std::vector<RectF> pop_up_keep_clear();
    bool is_3d_accelerated() const override;
    float game_time() const override { return game_.time(); }
    platform::CrtRandom& effect_random() override { return random_; }

    // ---- MedalStripHost ----
    void add_flying_medal(int medal, int level, float x, float y) override;
    std::shared_ptr<RestingMedal> add_resting_medal(int medal, int level, float x, float y) override;
    void play_game_sound(const std::string& name) override;
    tolva::orx::core::CampaignPlayer* medal_player() override;

    // ---- GameActionHost ----
    tolva::orx::logic::Game& game() override { return game_; }
    RendererHost* renderer_host() override { return this; }
    void activate_letter(int index) override { hud_.activate_letter(index); }
    void clear_letters() override { hud_.clear_letters(); }
    MedalStrip& medal_strip() override { return strip_; }
    void queue_bonus_name(const std::string& name) override { bonus_names_.push_back(name); }
    RollingSoundState& rolling_sound() override { return rolling_; }
    CompletionSoundState& completion_sound() override { return completion_; }
    float time_mark() const override { return time_mark_; }
    void play_teleport(int portal) override;
    ScreenSystem* screen_system() override { return system_; }
    tolva::orx::core::Session& session() override { return *session_; }
    tolva::orx::core::Stage stage() const override { return stage_; }

    // ---- for the desktop's accessors ----
    const tolva::orx::logic::Game& game() const { return game_; }
    const tolva::orx::core::Stage& stage_ref() const { return stage_; }
    tolva::orx::core::Session* session_ptr() const { return session_; }
    ScreenSystem* system() const { return system_; }
    Interface& hud() { return hud_; }
    bool game_running() const { return game_running_; }
    // A sub-level is being played: started, and neither won nor lost. Only such a game is saved.
    bool mission_in_play() const;
    const std::shared_ptr<ImageRenderer>& background() const { return background_; }
    const RendererList& renderers() const { return renderers_; }
    const PopUpLayout& pop_ups() const { return pop_ups_; }
    int rolling_sound_handle() const { return rolling_id_; }
    int shown_score() const { return shown_score_; }

    std::function<void()> break_callback;
    std::function<void()> pause_callback;
    std::function<void()> won_callback;
    std::function<void()> lost_callback;

private:
    void update_hud();
    // The HUD's letters exactly as the game's words hold them.
    void show_held_letters();
    void book_play_time(float dt);
    void on_mission_finished(int result);
    void silence_rolling_sound();
    void update_rolling_sound();
    void update_completion_sound();
    void update_cursor();
    void update_bonus_names();
    void auto_test_step();
    void draw_ways(Lyra::Graphics* graphics);
    void draw_game_values(Lyra::Graphics* graphics);
    void draw_medal_values(Lyra::Graphics* graphics);

    GameDesktop* desktop_;
    ScreenSystem* system_;
    SessionControllerBase* factory_;
    tolva::orx::core::Session* session_;
    Interface hud_;
    bool game_running_ = false;
    tolva::orx::logic::Game game_;
    float time_mark_ = 0.0f;
    std::uint64_t scene_changes_ = 0;
    float rolling_reference_ = 0.0f;
    SimpleGameCreator creator_;
    RendererList renderers_;
    PopUpLayout pop_ups_;
    std::vector<std::shared_ptr<PortalRenderManager>> portals_;
    RollingSoundState rolling_;
    int rolling_id_ = 0;
    CompletionSoundState completion_;
    std::shared_ptr<ImageRenderer> background_;
    tolva::orx::core::Stage stage_;
    int last_seen_score_ = 0;
    int shown_score_ = 0;
    int score_at_start_ = 0;
    // The score the game began a failed sub-level with; its restart begins with it again.
    int restart_score_ = 0;
    MedalStrip strip_;
    // The play-time medal's norm, read once: the time is booked every step.
    const TimeNorm play_time_norm_ = medal_time_norm(medal_index::play_time);
    Autosave autosave_;
    std::deque<std::string> bonus_names_;
    std::weak_ptr<TextRenderer> last_bonus_name_;
    platform::CrtRandom random_{1};
};

}  // namespace tolva::orx::gui
