// The game desktop's life and frame step: construction, start and end of a sub-level, the logic
// stepped at the application's tick, the HUD, play time, the booking of a finished mission, the
// in-game sounds, the aiming cursor and the bonus names.
#include "gui/desktop/game_desktop_impl.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/logging/log.hpp"
#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "core/levels.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/support/mersenne_twister.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/desktop/game_actions_progress.hpp"
#include "gui/desktop/stage_pictures.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/render/effect_builders.hpp"
#include "gui/render/renderer_factory.hpp"
#include "gui/render/renderer_medal.hpp"
#include "gui/render/renderer_scenery.hpp"
#include "gui/render/renderer_still.hpp"
#include "gui/render/sprite_keying.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/skin_values.hpp"
#include "gui/support/tuning.hpp"
#include "logic/bonus.hpp"
#include "logic/config.hpp"
#include "logic/mission.hpp"
#include "logic/platform.hpp"
#include "lyra/skin.hpp"
#include "lyra/sounds.hpp"

namespace tolva::orx::gui {

namespace logic = tolva::orx::logic;
namespace core = tolva::orx::core;

namespace {

// update_cursor reads this number back to recognise the cursor it set itself, so it must differ
// from the pointer's number.
constexpr int kAimingCursor = 5;
constexpr int kPointerCursor = 0;

std::string game_sound_path(const std::string& name) {
    return lyra::skin().get_path(std::string(tuning::kGameSoundsPrefix) + name);
}

}  // namespace

// Linear volume between two speeds: 0 at the threshold, 100 at the reference and above. With
// threshold 50 and reference 150, a fastest chain of 100 gives 50 / 100, so 50 percent.
int rolling_sound_percent(float fastest, float reference, float threshold) {
    // A sub-level without ways has an infinite reference (see rolling_reference_speed); it ends
    // here in silence instead of entering the division.
    if (!std::isfinite(reference) || !std::isfinite(fastest)) return 0;
    const float span = reference - threshold;
    // A sub-level whose slowest roll is the threshold itself: any chain faster than it is loud.
    if (span == 0.0f) return fastest > threshold ? 100 : 0;
    const float share = (fastest - threshold) / span;
    // Written as a negation so that a NaN share also returns 0; the conversion to int below would
    // be undefined for it.
    if (!(share > 0.0f)) return 0;
    // The share is capped before it is scaled, and the cast cuts off the fraction: 0.999 gives 99.
    return static_cast<int>(std::min(share, 1.0f) * 100.0f);
}

// Fades from 1 at `start` to 0 at `end`. With start 10, end 14 and now 11 it gives 3 / 4 = 0.75; a
// time before `start` is clamped to 1. The test of end against start also keeps the divisor above
// zero. The result is a fraction, where rolling_sound_percent returns a whole percent.
double completion_sound_fraction(float now, float start, float end, bool paused) {
    if (paused || end <= now || end <= start) return 0.0;
    return std::clamp(static_cast<double>(end - now) / static_cast<double>(end - start), 0.0, 1.0);
}

// The slowest of the ways' roll-out and roll-in speeds, taken from the y of each pair: ways with
// 200 / 180 and 150 / 220 give 150. With no ways the infinite start value is returned, which
// rolling_sound_percent turns into silence.
float rolling_reference_speed(const std::vector<logic::WaySettings>& ways) {
    float reference = std::numeric_limits<float>::infinity();
    for (const logic::WaySettings& w : ways) reference = std::min({reference, w.speed_roll_out.y, w.speed_roll_in.y});
    return reference;
}

// True while recording as well as while playing back, so both runs take the same path through
// update(). Without an application object there is no demo to follow.
bool follows_demo() {
    const Lyra::LyraAppBase* app = Lyra::gApplication;
    return app != nullptr && (app->mRecordingDemo || app->mPlayingDemo);
}

// ---- construction ----

GameDesktop::Impl_::Impl_(GameDesktop* desktop, ScreenSystem* system, SessionControllerBase* factory)
    : desktop_(desktop),
      system_(system),
      factory_(factory),
      session_(factory != nullptr ? factory->session() : nullptr),
      hud_(desktop),
      // Dealt from the application's generator: start-up seeds it from the clock and a played-back
      // demo with the seed it recorded, so the same seed deals the same chains again.
      game_(logic_skin_texts(), Lyra::gRandom.Next()),
      creator_(*this),
      strip_(*this),
      autosave_(*this, creator_, strip_) {
    game_.set_medal_rule(std::make_shared<SkinMedalRule>());
    // This one instance plays on from here to the destructor. Rolling starts and ends as a change
    // of its volume, which is why it begins at 0.
    rolling_id_ = lyra::play_sound(game_sound_path("sequence_roll"), true);
    lyra::set_sound_instance_volume(rolling_id_, 0);
}

// The game is cleared while its callbacks are still set, so what clearing reports still finds
// them. They are cut afterwards, before the members they work on are destroyed.
GameDesktop::Impl_::~Impl_() {
    lyra::stop_sound(rolling_id_);
    clear_game();
    game_.set_object_added_callback(nullptr);
    game_.set_object_changed_callback(nullptr);
    game_.set_object_removed_callback(nullptr);
    game_.set_action_callback(nullptr);
}

// ---- the stage ----

core::CampaignPlayer& GameDesktop::Impl_::player() {
    // For code that cannot go on without campaign progress: a missing session, profile or campaign
    // player throws. Where play without one is allowed, as in book_play_time, medal_player() is
    // asked and its null checked.
    core::CampaignPlayer* campaign = medal_player();
    if (campaign == nullptr) throw std::runtime_error("The game desktop needs a player with campaign progress");
    return *campaign;
}

const core::SubLevelDescriptor& GameDesktop::Impl_::current_sub_level() {
    // player() comes first because it throws when there is no session; past it, session_ can be
    // used without a check. The player's stage counts level and sub-level from 0, unlike stage_,
    // which counts from 1.
    const core::Stage& s = player().current_stage();
    return session_->levels().get(s.level()).get(s.sub_level());
}

std::string GameDesktop::Impl_::data_path(const std::string& relative) { return data_path_join(relative); }

bool GameDesktop::Impl_::is_valid_stage(const core::Stage& stage) { return session_->levels().contains(stage); }

bool GameDesktop::Impl_::stage_of_sub_level(const std::string& id, core::Stage& stage) {
    return session_->levels().stage_of_sub_level(id, stage);
}

// ---- the autosave ----

bool GameDesktop::Impl_::saved_game_exists() { return session_->saved_game_exists(); }
void GameDesktop::Impl_::remove_saved_game() { session_->remove_saved_game(); }
bool GameDesktop::Impl_::load_game() {
    // Counted before the attempt, so a load that fails part of the way still marks the scene as
    // changed.
    ++scene_changes_;
    if (!autosave_.load(game_)) return false;
    show_held_letters();
    return true;
}

void GameDesktop::Impl_::show_held_letters() {
    // The HUD lights a letter when the game posts its catch; a loaded game posts none, and the
    // letters lit before the load may be ones it never caught.
    hud_.clear_letters();
    // A letter's index in its word is its place in the HUD. Empty word slots are skipped, and
    // letters held in several words light the same places together.
    for (const auto& word : game_.bonuses().words()) {
        if (!word) continue;
        const std::vector<logic::WordLetter>& letters = word->letters();
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (letters[i].collected) hud_.activate_letter(static_cast<int>(i));
        }
    }
}
bool GameDesktop::Impl_::save_game() { return autosave_.save(game_); }

// game_running_ stays true after a won or lost sub-level until clear_game, so the flag alone is
// not enough: the mission's result must still be 0. Both the autosave and the test step's save
// depend on this check.
bool GameDesktop::Impl_::mission_in_play() const {
    return game_running_ && game_.mission() && game_.mission()->result() == 0;
}

void GameDesktop::Impl_::save_game_if_running() {
    if (mission_in_play()) save_game();
}

// The background is dropped separately because it is kept outside the renderer list. start_game
// clears the list alone and leaves the background to be replaced when the level is built.
void GameDesktop::Impl_::clear_renderers() {
    renderers_.clear();
    if (background_) background_.reset();
}

// The pause is requested through the callback the screen registered, not through pause(), so the
// screen takes part in it. Without a callback nothing happens.
void GameDesktop::Impl_::pause_continued_game() {
    if (pause_callback) pause_callback();
}

// ---- the logic's callbacks ----

void GameDesktop::Impl_::on_object_added(const std::shared_ptr<logic::Obj>& object) { create_renderers(*this, object); }

void GameDesktop::Impl_::on_object_changed(logic::Obj* object) { recreate_renderers(*this, renderers_, object); }

void GameDesktop::Impl_::on_game_action(const std::shared_ptr<logic::GameAction>& action) {
    // The gui:: qualifier is needed: inside this member the plain name would find the member
    // itself and not the free function. An empty action is dropped here, since the function takes
    // a reference.
    if (action) gui::on_game_action(*this, *action);
}

// The logic's coordinates are floats in the same scale as the mouse's, so the pixels are converted
// without scaling or offset.
logic::Point GameDesktop::Impl_::cursor_position() {
    const math::Point2<int> p = mouse();
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

math::Point2<int> GameDesktop::Impl_::mouse() const {
    return system_ != nullptr ? system_->cursor_position() : math::Point2<int>{};
}

bool GameDesktop::Impl_::is_3d_accelerated() const { return system_ != nullptr && system_->is_3d_enabled(); }

// ---- the level's pictures ----

void GameDesktop::Impl_::set_background(const std::string& image_path) {
    // A stage whose settings name no background has none, as it always had.
    set_background_image(image_path.empty() ? nullptr : read_stage_picture(image_path, "background"));
}

// An empty image removes the background. Code that measures it or keys sprites against it
// therefore tests background_ first.
void GameDesktop::Impl_::set_background_image(std::shared_ptr<Lyra::Image> image) {
    ++scene_changes_;
    background_ = image ? std::make_shared<ImageRenderer>(this, std::move(image), 0, tuning::kBackgroundCorner) : nullptr;
}

// Texts are given their place before they join the list; other renderers are added as they come.
// The cast yields null for a renderer that is not a text.
void GameDesktop::Impl_::add_renderer(std::shared_ptr<BasicRenderer> renderer) {
    if (auto text = std::dynamic_pointer_cast<TextRenderer>(renderer)) {
        // Taken afresh for each text: the shooter is placed, or loaded with a saved game, after the
        // background is set.
        if (background_) {
            const Lyra::Image& image = *background_->image();
            const math::Rect<int> field(tuning::kBackgroundCorner, {image.GetWidth(), image.GetHeight()});
            // With no shooter to measure, infinity stands for its top edge: y grows downwards, so
            // such an edge lies below the whole field.
            const auto shooter = game_.platform() ? shooter_top(*game_.platform()) : std::nullopt;
            pop_ups_.set_area(pop_up_area(field, math::Rect<int>(hud_.position(), hud_.dimensions()),
                                          shooter.value_or(std::numeric_limits<float>::infinity())));
        }
        // Without a background the area was not renewed above, and the text is placed in the one
        // set last.
        pop_ups_.place(text, pop_up_keep_clear());
    }
    renderers_.add(std::move(renderer));
}

// Collects the boxes a new text has to stay out of: one around the den at the end of each way, and
// one for the rows of medals. It is computed again for each text, because the medal rows depend on
// the cells used so far.
std::vector<RectF> GameDesktop::Impl_::pop_up_keep_clear() {
    std::vector<RectF> boxes;
    // The dens glow in the letters' own warm colours: a text over one cannot be read.
    const float den = static_cast<float>(lyra::skin().get_int("menu/game/den", "size", 0));
    // The size falls back to 0 when the skin does not give one; the dens then add no boxes.
    if (den > 0.0f) {
        for (const auto& way : game_.ways()) {
            // back() on an empty list is undefined, so a way without points is passed over.
            if (way->points().empty()) continue;
            const logic::WayPoint& end = way->points().back();
            // The den is centred on the way's last point: a size of 80 at (400, 300) gives the box
            // from (360, 260) to (440, 340).
            boxes.push_back({end.x - den / 2.0f, end.y - den / 2.0f, end.x + den / 2.0f, end.y + den / 2.0f});
        }
    }
    // The medals earned in this game rest where the player looks them up, and the next one comes
    // to rest beside them: a text anywhere in their rows would be covered, now or when it lands.
    const math::Rect<int> rows = medal_rows_area(lyra::skin(), strip_.used_cells());
    boxes.push_back({static_cast<float>(rows.left()), static_cast<float>(rows.top()), static_cast<float>(rows.right()),
                     static_cast<float>(rows.bottom())});
    return boxes;
}

void GameDesktop::Impl_::add_sprite(const SpritePlacement& sprite) {
    std::shared_ptr<Lyra::Image> image = read_stage_picture(sprite.image_path, "sprite");
    // Keying compares the sprite with the picture behind it, so the background has to be set
    // before keyed sprites are added. Without one the sprite is added as it was read.
    if (sprite.keyed && background_) {
        auto* picture = dynamic_cast<Lyra::MemoryImage*>(image.get());
        auto* behind = dynamic_cast<Lyra::MemoryImage*>(background_->image().get());
        // Keying works on memory images; if either picture is of another kind, the sprite is shown
        // unkeyed.
        if (picture != nullptr && behind != nullptr)
            key_sprite_against_background(*picture, sprite.x, sprite.y, *behind, tuning::kBackgroundCorner.x, tuning::kBackgroundCorner.y);
    }
    add_renderer(std::make_shared<ImageRenderer>(this, std::move(image), sprite.layer, math::Point2<int>{sprite.x, sprite.y}));
}

void GameDesktop::Impl_::add_animated_sprite(const core::SubLevelAnimatedSpriteDescriptor& sprite) {
    // The picture is looked up in the skin by the sprite's id, where add_sprite reads a picture of
    // the stage by its path.
    add_renderer(std::make_shared<SpotRenderer>(this, lyra::skin().image(sprite.id), PointF{sprite.position.x, sprite.position.y},
                                                sprite.angle, PointF{}, PointF{}, 0.0f, sprite.play_time, false, sprite.level,
                                                true, true));
}

void GameDesktop::Impl_::set_portals(std::vector<core::SubLevelPortalDescriptor> portals) {
    std::vector<std::shared_ptr<PortalRenderManager>> managers;
    managers.reserve(portals.size());
    // The managers keep the order of the descriptors, because play_teleport addresses a portal by
    // its index.
    for (const auto& p : portals) managers.push_back(std::make_shared<PortalRenderManager>(this, p.first, p.second));
    set_portal_managers(std::move(managers));
}

void GameDesktop::Impl_::set_portal_managers(std::vector<std::shared_ptr<PortalRenderManager>> portals) {
    // The list keeps the managers for play_teleport, while their entry and exit renderers go into
    // the common renderer list to be drawn. An empty manager is skipped below but keeps its slot,
    // so the indices of the others do not shift.
    portals_ = std::move(portals);
    for (const auto& manager : portals_) {
        if (!manager) continue;
        add_renderer(manager->entry());
        add_renderer(manager->exit());
    }
}

void GameDesktop::Impl_::play_teleport(int portal) {
    // The negative test must come before the cast: -1 as std::size_t would be a huge number. An
    // index out of range or an empty slot is ignored.
    if (portal < 0 || static_cast<std::size_t>(portal) >= portals_.size() || !portals_[static_cast<std::size_t>(portal)]) return;
    portals_[static_cast<std::size_t>(portal)]->play_teleport();
}

// ---- medals ----

void GameDesktop::Impl_::add_flying_medal(int medal, int level, float x, float y) {
    // The picture's name is the medal's name followed directly by the level's digits, so level 2
    // of a medal ends in "2". add_resting_medal builds the same name, which keeps the flying and
    // the resting picture alike.
    Lyra::Image* image = lyra::skin().image("menu/game/medals/" + medal_name(medal) + std::to_string(level));
    add_renderer(std::make_shared<MedalDynamicRenderer>(
        this, [this](int m, int l) { strip_.medal_arrived(m, l); }, medal, level, image, PointF{x, y}));
}

namespace {

// Lets the medal strip change a resting medal's count without knowing the renderer behind it. The
// renderer is shared with the desktop's list: the list draws it, this handle updates it. After the
// list is cleared, the handle still keeps its renderer alive but undrawn, so start_game resets the
// strip as well.
class RestingMedalRenderer final : public RestingMedal {
public:
    explicit RestingMedalRenderer(std::shared_ptr<MedalStaticRenderer> renderer) : renderer_(std::move(renderer)) {}
    void set_count(int count) override { renderer_->set_count(count); }
    void increment_count() override { renderer_->increment_count(); }

private:
    std::shared_ptr<MedalStaticRenderer> renderer_;
};

}  // namespace

// Builds the renderer that stays in the strip and hands back the object through which its count is
// changed. The position is cut to whole pixels: 12.7 becomes 12.
std::shared_ptr<RestingMedal> GameDesktop::Impl_::add_resting_medal(int medal, int level, float x, float y) {
    Lyra::Image* image = lyra::skin().image("menu/game/medals/" + medal_name(medal) + std::to_string(level));
    auto renderer = std::make_shared<MedalStaticRenderer>(this, medal, level, image,
                                                           math::Point2<int>{static_cast<int>(x), static_cast<int>(y)},
                                                           medal_name(medal));
    // The medal's tooltip shows while the cursor rests on its picture.
    if (session_ != nullptr) {
        // The area is taken from the finished renderer's corner and image size, so it has to
        // follow the renderer's construction.
        renderer->set_tooltip_area(make_resting_medal_tooltip_area(desktop_, *session_, medal, level, renderer->top_left(),
                                                                   renderer->image_size()));
    }
    // The list receives a copy of the pointer and the handle takes the last one by move; in the
    // opposite order the list would get an empty pointer.
    add_renderer(renderer);
    return std::make_shared<RestingMedalRenderer>(std::move(renderer));
}

void GameDesktop::Impl_::play_game_sound(const std::string& name) { gui::play_game_sound(name); }

// Null when the session, the current profile or its campaign player is missing. The result is a
// plain pointer that does not keep the player alive, so it is fetched again at each use and not
// stored.
core::CampaignPlayer* GameDesktop::Impl_::medal_player() {
    auto profile = session_ != nullptr ? session_->current_profile() : nullptr;
    auto campaign = profile ? profile->property<core::CampaignPlayer>() : nullptr;
    return campaign.get();
}

// ---- start, clear, pause ----

void GameDesktop::Impl_::start_game() {
    ++scene_changes_;
    renderers_.clear();
    bonus_names_.clear();
    last_bonus_name_.reset();
    // The HUD spells the word in single bytes, as the logic plays it; a letter past one byte
    // becomes '?', logged once.
    bool replaced = false;
    // The word is set before the creator runs: continuing an autosave lights the letters already
    // held, and they need their word in place.
    hud_.set_word(bonus_word_letters(lyra::skin().text(logic::config::kBonusWordKey), &replaced));
    if (replaced) tolva::log_warning.write("The bonus word has letters the HUD cannot spell; they show as '?'").apply(tolva::log_endl);
    // Emptied before the creator runs, because the autosave works with the strip; a reset
    // afterwards would discard what a load had put there.
    strip_.reset();
    // The restart score serves for one start: exchange passes it on and sets it back to 0. After a
    // failure at a start score of 12000 the next game gets 12000, and a later one gets 0 unless
    // another failure sets it again.
    creator_.start_game(game_, std::exchange(restart_score_, 0));
    const core::Stage& s = player().current_stage();
    // The player's stage counts from 0 and the shown one from 1, so (0, 2) becomes (1, 3).
    stage_ = core::Stage(s.level() + 1, s.sub_level() + 1);
    time_mark_ = game_.time();
    game_running_ = true;
    // The game's score counts as unseen from here, so update_hud adds it to the shown total.
    // score_at_start_ is taken before that happens; a failed sub-level returns to it.
    last_seen_score_ = 0;
    score_at_start_ = shown_score_;
    hud_.set_score(shown_score_);
    // A restarted, carried or continued game waits behind the pause screen, where no logic step
    // feeds the HUD: it shows the game's values from the first frame.
    update_hud();
    const core::SubLevelSettings& settings = current_sub_level().settings();
    std::vector<logic::WaySettings> ways;
    for (unsigned i = 0; i < settings.ways_count(); ++i) ways.push_back(settings.way(i));
    // The reference depends on the sub-level's settings alone, so it is worked out once per start
    // and then used by update_rolling_sound.
    rolling_reference_ = rolling_reference_speed(ways);
}

// Mutes the instance without stopping it, so that rolling can sound again. The collected speeds go
// too, or the next rolling would begin with the volume of an old one. When nothing is rolling the
// call has no effect.
void GameDesktop::Impl_::silence_rolling_sound() {
    if (!rolling_.active) return;
    rolling_.active = false;
    rolling_.end_time = 0.0f;
    rolling_.speeds.clear();
    lyra::set_sound_instance_volume(rolling_id_, 0);
}

void GameDesktop::Impl_::clear_game() {
    ++scene_changes_;
    game_.clear();
    time_mark_ = game_.time();
    game_running_ = false;
    silence_rolling_sound();
    // Unlike the rolling sound, this one is really stopped and its id given up; kNoSound tells
    // update_completion_sound that there is nothing left to fade.
    if (completion_.sound_id != CompletionSoundState::kNoSound) {
        lyra::stop_sound(completion_.sound_id);
        completion_.sound_id = CompletionSoundState::kNoSound;
    }
}

void GameDesktop::Impl_::pause() {
    game_.pause();
    // The rolling sound ends by game time, which stands still during a pause, so it would drone on
    // if it were not muted here. The completion sound needs no call: its volume is computed as 0
    // while paused.
    silence_rolling_sound();
}

void GameDesktop::Impl_::resume() { game_.resume(); }

// ---- the frame step ----

void GameDesktop::Impl_::update() {
    // A pause holds back the logic, the HUD, the play time and the end of the mission. The steps
    // after this block run regardless: the completion sound has to be muted and the aiming cursor
    // taken back during a pause too.
    if (!game_.is_paused()) {
        // Without a screen system a step lasts 10 ms, so dt is 0.01 seconds.
        const std::uint64_t step = system_ != nullptr ? system_->step_ms() : 10;
        const float dt = static_cast<float>(step) / 1000.0f;
        game_.update(dt);
        update_hud();
        book_play_time(dt);
        // The mission stays finished after its booking, so the won or lost callback has to pause
        // the desktop; the next unpaused step would book the same result again.
        if (game_.mission() && game_.mission()->is_finished()) on_mission_finished(game_.mission()->result());
    }
    update_rolling_sound();
    update_completion_sound();
    update_cursor();
    update_bonus_names();
    if (tuning::auto_testing.get()) auto_test_step();
    // While a demo is recorded or played, the renderers are advanced from the step, so that their
    // progress follows the number of steps.
    if (follows_demo()) advance_renderers();
}

void GameDesktop::Impl_::update_hud() {
    hud_.set_coins(game_.coins());
    hud_.set_lives(game_.lives());
    // The cast cuts the fraction off, so 99.9 shows as 99 and the full value appears when it is
    // really reached.
    hud_.set_progress(static_cast<int>(game_.mission_progress()));
    hud_.set_stage(stage_);
    if (game_.score() != last_seen_score_) {
        // The shown total grows by differences: when the game's score goes from 300 to 450, 150 is
        // added. It can thus run on over several sub-levels while the game's own score starts
        // anew.
        shown_score_ += game_.score() - last_seen_score_;
        last_seen_score_ = game_.score();
        hud_.set_score(shown_score_);
    }
}

// Called from the unpaused part of update(), so paused time does not count. The time before and
// after the step are both passed on, so that a play-time medal is given in the step that passes
// its norm; a negative level means none was passed. The session's time grows even when there is no
// campaign player to keep a best time for.
void GameDesktop::Impl_::book_play_time(float dt) {
    if (session_ == nullptr) return;
    const float before = session_->session_time();
    const float after = session_->add_session_time(dt);
    const int level = time_norm_level_crossing(play_time_norm_, before, after);
    if (level >= 0) strip_.add_medal(medal_index::play_time, level);
    if (core::CampaignPlayer* p = medal_player()) p->raise_best_session_time(after);
}

void GameDesktop::Impl_::on_mission_finished(int result) {
    // A won or lost sub-level is over: a saved game of it (a quick save, or the one continued) would
    // offer it again, so it goes before any screen of the end shows.
    session_->remove_saved_game();
    core::CampaignPlayer& p = player();
    // The remainder keeps the index inside the per-mode arrays. Mode 0 is the one whose win moves
    // the current stage on; in the others a win leaves the stage as it is.
    const unsigned m = p.mode % core::CampaignPlayer::kModes;
    // A copy, since the player's current stage is replaced further down while the old one is still
    // the base of the lookups.
    const core::Stage s = p.current_stage();
    core::Levels& levels = session_->levels();
    const core::LevelDescriptor& level = levels.get(s.level());
    const core::SubLevelDescriptor& sub_level = level.get(s.sub_level());
    // Holds the game's own score and the stage counted from 1. It is stored for a won sub-level; a
    // failed one leaves no result.
    auto record = std::make_shared<core::ScoreLevelResult>(game_.score(), stage_);
    if (result == logic::Mission::kWon) {
        p.set_result(sub_level.id(), record);
        p.sub_level_statistics[m].set_coins(static_cast<std::uint32_t>(game_.coins()));
        p.sub_level_statistics[m].set_score(static_cast<std::uint32_t>(game_.score()));
        if (m == 0) {
            const unsigned i = level.index_of(sub_level);
            core::Stage next = s;
            bool carry = true;
            // In a level of five sub-levels, index 3 leads on to the next sub-level. At index 4
            // the test 5 < 5 fails: the level gets its own result, and play moves to the first
            // sub-level of the next level, or ends the campaign after the last one.
            if (i + 1 < level.size()) {
                next = core::Stage(s.level(), s.sub_level() + 1);
            } else {
                p.set_result(level.id(), std::make_shared<core::ScoreLevelResult>());
                const unsigned j = levels.index_of(level);
                if (j + 1 < levels.size()) {
                    next = core::Stage(s.level() + 1, 0);
                } else {
                    // Nothing of a won campaign is left to continue: the next one starts at its first
                    // stage.
                    next = core::Stage(0, 0);
                    carry = false;
                    p.campaign_finished = true;
                    // The campaign is won: its score enters the best results, which show next,
                    // as a game that ended with its last life does.
                    award_prize_place(*this);
                }
            }
            if (carry) {
                p.set_carry_valid(true);
                // These values are what the creator gives the next fresh game to begin with.
                if (auto stats = game_.game_stats()) p.set_carry(*stats);
            }
            // The stage moves on before the won callback runs, so whatever the callback starts or
            // shows already finds the next one.
            p.set_current_stage(next);
        }
        if (won_callback) won_callback();
    } else {
        // The points gained in the failed sub-level leave the shown total. The current stage is
        // not touched, so the next start plays the same sub-level again.
        shown_score_ = score_at_start_;
        last_seen_score_ = 0;
        // The carry goes with the failure, but the campaign's total stays: the game's own record
        // of its start holds it, also for a game continued from its autosave.
        restart_score_ = static_cast<int>(p.sub_level_statistics[m].score_at_start());
        p.set_carry_valid(false);
        p.medal_counters[m].clear_run();
        if (lost_callback) lost_callback();
    }
    // Saved after the callback, so what the callback changes in the profiles is written as well.
    session_->profiles().save();
}

// The volume follows the fastest chain reported since the last step. The speeds are then cleared
// so that the next step measures afresh; a step without reports keeps the volume until end_time
// has passed.
void GameDesktop::Impl_::update_rolling_sound() {
    if (rolling_.active && !rolling_.speeds.empty()) {
        const float fastest = *std::max_element(rolling_.speeds.begin(), rolling_.speeds.end());
        lyra::set_sound_instance_volume(rolling_id_,
                                        rolling_sound_percent(fastest, rolling_reference_, tuning::speed_for_sound_rolling.get()));
        rolling_.speeds.clear();
    }
    if (rolling_.active && rolling_.end_time < game_.time()) silence_rolling_sound();
}

void GameDesktop::Impl_::update_completion_sound() {
    if (completion_.sound_id == CompletionSoundState::kNoSound) return;
    // Tested before the volume is set, so a sound whose time is over is stopped, not left playing
    // at 0. With the id given up, later steps return at once.
    if (completion_.end_time <= game_.time()) {
        lyra::stop_sound(completion_.sound_id);
        completion_.sound_id = CompletionSoundState::kNoSound;
        return;
    }
    lyra::set_sound_instance_volume(completion_.sound_id, completion_sound_fraction(game_.time(), completion_.start_time,
                                                                                  completion_.end_time, game_.is_paused()));
}

void GameDesktop::Impl_::update_cursor() {
    if (system_ == nullptr) return;
    const auto& platform = game_.platform();
    const math::Point2<int> at = mouse();
    // The HUD's rectangle includes its left and top edges but not its right and bottom ones: with
    // x at 0 and a width of 100, 99 is over it and 100 is not.
    const bool over_hud = hud_.is_visible() && at.x >= hud_.absolute_position().x && at.y >= hud_.absolute_position().y &&
                          at.x < hud_.absolute_position().x + hud_.dimensions().width &&
                          at.y < hud_.absolute_position().y + hud_.dimensions().height;
    const bool aiming = !game_.is_paused() && platform && platform->ball() && platform->ball()->type() == 3 && !over_hud;
    if (aiming) {
        // Set again at each step while the conditions hold, so the aiming cursor returns by itself
        // if something else replaced it.
        system_->set_cursor(kAimingCursor);
    } else if (system_->cursor() == kAimingCursor) {
        // The pointer is put back when the aiming cursor is the one showing; a cursor set by other
        // code is left alone.
        system_->set_cursor(kPointerCursor);
    }
}

// Shows the queued names one after another, with at least bonus_name_dtime of the shown text's age
// between two. The last text is held weakly: once its renderer is gone the lock fails, and the
// next name follows without waiting.
void GameDesktop::Impl_::update_bonus_names() {
    if (bonus_names_.empty()) return;
    if (auto shown = last_bonus_name_.lock(); shown && shown->age() < tuning::bonus_name_dtime.get()) return;
    // A copy, because pop_front destroys the queue's own string.
    const std::string name = bonus_names_.front();
    bonus_names_.pop_front();
    PointF at{0.0f, 0.0f};
    if (game_.platform()) at = PointF{game_.platform()->position().x, game_.platform()->position().y};
    at.y += tuning::bonus_name_dh.get();
    auto text = make_bonus_name_text(this, at, name);
    // Noted before the move below, which empties `text`.
    last_bonus_name_ = text;
    add_renderer(std::move(text));
}

void GameDesktop::Impl_::auto_test_step() {
    // The test moves have a generator of their own, so they take no numbers from the application's
    // generator, which deals the chains.
    static platform::CrtRandom random;
    // Counts on across sub-levels and also while no mission is in play. At 10 ms a step, the save
    // and reload below come round about every 10 seconds.
    static unsigned steps = 0;
    // The random number is scaled to 0 to 800, so half of kMax moves the platform to 400.
    game_.move_platform(static_cast<float>(random.next()) / static_cast<float>(platform::CrtRandom::kMax) * 800.0f);
    game_.shoot();
    game_.take_next_ball();
    // The step goes on behind a won or lost sub-level's screens; a save of that game would
    // offer it again, and its reload would end it a second time.
    if (++steps % 1000 == 0 && mission_in_play() && save_game()) load_game();
}

// ---- the desktop's face ----

GameDesktop::GameDesktop(lyra::Control* parent, ScreenSystem* system, SessionControllerBase* factory)
    : lyra::Control(parent, "") {
    impl_ = std::make_unique<Impl_>(this, system, factory);
}

// Defined here because the header only declares Impl_; destroying the unique_ptr needs the
// complete type.
GameDesktop::~GameDesktop() = default;

void GameDesktop::update() { impl_->update(); }
void GameDesktop::start_game() { impl_->start_game(); }
void GameDesktop::clear_game() { impl_->clear_game(); }
void GameDesktop::pause() { impl_->pause(); }
void GameDesktop::resume() { impl_->resume(); }
bool GameDesktop::is_paused() const { return impl_->is_paused(); }
GameDesktop::Look GameDesktop::look() const {
    return {impl_->is_paused(), impl_->look_changes(), impl_->game_time()};
}
void GameDesktop::save_game_if_running() { impl_->save_game_if_running(); }
bool GameDesktop::load_game() { return impl_->load_game(); }

void GameDesktop::set_break_callback(Callback callback) {
    // The callback serves two triggers: this copy is kept for the desktop's own use, and the
    // original moves to the HUD's menu button. The copy has to be made first.
    impl_->break_callback = callback;
    impl_->hud().set_menu_callback(std::move(callback));
}
void GameDesktop::set_pause_callback(Callback callback) { impl_->pause_callback = std::move(callback); }
void GameDesktop::set_won_callback(Callback callback) { impl_->won_callback = std::move(callback); }
void GameDesktop::set_lost_callback(Callback callback) { impl_->lost_callback = std::move(callback); }

const core::Stage& GameDesktop::stage() const { return impl_->stage_ref(); }
core::Session* GameDesktop::session() const { return impl_->session_ptr(); }
ScreenSystem* GameDesktop::screen_system() const { return impl_->system(); }
float GameDesktop::elapsed_time() const { return impl_->game_time(); }
// A const unique_ptr still gives access to a mutable object; as_const selects the implementation's
// const game().
const logic::Game& GameDesktop::game() const { return std::as_const(*impl_).game(); }
logic::Game& GameDesktop::game() { return impl_->game(); }
Interface& GameDesktop::hud() { return impl_->hud(); }
MedalStrip& GameDesktop::medal_strip() { return impl_->medal_strip(); }
// The implementation is itself the action host; callers get it through that interface without
// seeing the class.
GameActionHost& GameDesktop::action_host() { return *impl_; }
bool GameDesktop::is_game_running() const { return impl_->game_running(); }

void GameDesktop::add_renderer(std::shared_ptr<BasicRenderer> renderer) { impl_->add_renderer(std::move(renderer)); }
void GameDesktop::set_background(std::shared_ptr<Lyra::Image> image) { impl_->set_background_image(std::move(image)); }
const std::shared_ptr<ImageRenderer>& GameDesktop::background() const { return impl_->background(); }
void GameDesktop::set_portals(std::vector<std::shared_ptr<PortalRenderManager>> portals) {
    impl_->set_portal_managers(std::move(portals));
}
math::Point2<int> GameDesktop::cursor_position() const { return impl_->mouse(); }

lyra::EventFilterResult GameDesktop::wants_event(lyra::events::Event& event) { return impl_->wants_event(event); }
lyra::EventResult GameDesktop::on_event(lyra::events::Event& event) { return impl_->on_event(event); }
void GameDesktop::draw(Lyra::Graphics* graphics) { impl_->draw(graphics); }

}  // namespace tolva::orx::gui
