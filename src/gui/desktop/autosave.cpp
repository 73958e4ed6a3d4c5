// Writing and continuing the autosave through the platform's atomic file replacement; continuing
// reads through the demo, and a played demo writes nothing.
#include "gui/desktop/autosave.hpp"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/errors/exception.hpp"
#include "base/logging/log.hpp"
#include "base/streams/object_stream.hpp"
#include "core/campaign_player.hpp"
#include "core/levels.hpp"
#include "core/profile.hpp"
#include "core/session.hpp"
#include "core/stream_forms.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/player_files.hpp"
#include "platform/atomic_file.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::gui {

namespace core = tolva::orx::core;
namespace logic = tolva::orx::logic;

namespace {

// Keeps one game in progress in a file per player and brings it back. Saving builds the whole
// stream in memory, then replaces the file through a temporary one; loading reads the same fields
// in the same order, rebuilding the level before the game's state is laid over it. A failed load
// puts the stage back, clears the game and tells a bad file (false) from bad game data
// (GameDataFailure). read_saved_game() runs the same load against a desktop that shows nothing, to
// learn whether a file can be continued. The hook returned here is shared by all Autosave objects.
std::function<void(AutosaveStep)>& fault_hook() {
    static std::function<void(AutosaveStep)> hook;
    return hook;
}

void step(AutosaveStep s) {
    // Called just before the action it names, so a hook that throws a std::exception makes save()
    // fail at exactly that point, through its ordinary error path.
    if (fault_hook()) fault_hook()(s);
}

void log_line(const std::string& text) { tolva::log_error.write(text).apply(tolva::log_endl); }

[[noreturn]] void fail(const std::string& text) { tolva::throw_runtime_error(TOLVA_RAISE_POINT, text); }

}  // namespace

void Autosave::set_fault_for_tests(std::function<void(AutosaveStep)> fault) { fault_hook() = std::move(fault); }

// Nothing is put between the two parts, so user_data_folder() has to end with a separator.
std::string Autosave::folder() { return platform::user_data_folder() + "saves/autosave"; }

std::string Autosave::path() { return folder() + "/" + desktop_->player().saved_game_name(); }

// Any std::exception is logged and becomes false. The saved score and stage are set only after the
// try block, so a failed save leaves the player's summary as it was.
bool Autosave::save(tolva::orx::logic::Game& game) {
    core::CampaignPlayer& p = desktop_->player();
    try {
        // A played demo's saves were made when it was recorded: the player's file stays as it
        // is, and only the saved-game summary below follows the replayed run.
        if (!lyra::demo_plays_back()) {
            const std::string target = path();
            step(AutosaveStep::folder);
            std::error_code error;
            std::filesystem::create_directories(folder(), error);
            if (error) fail("Autosave: cannot make the folder " + folder() + ": " + error.message());

            step(AutosaveStep::serialise);
            std::stringbuf bytes;
            tolva::io::OStream out(&bytes);
            out.write_header();
            // The format number leads, because load() chooses by it how to read the rest. A change
            // of layout needs a higher kFormat and a matching branch in load().
            out.write_u8(kFormat);
            core::write_stage(out, p.current_stage());
            game.save(out);
            strip_->write(out);
            if (!out.good()) fail("Autosave: the game could not be written");

            step(AutosaveStep::open_temporary);
            platform::AtomicFile file(target);
            if (!file.ok()) fail("Autosave: " + file.error());
            step(AutosaveStep::write);
            if (!file.write(bytes.str())) fail("Autosave: " + file.error());
            step(AutosaveStep::commit);
            // Until the commit the earlier autosave is still in place, so a failure in any step
            // above does not cost the player the old file.
            if (!file.commit()) fail("Autosave: " + file.error());
        }
    } catch (const std::exception& e) {
        log_line(e.what());
        return false;
    }
    const unsigned m = p.mode % core::CampaignPlayer::kModes;
    p.saved_score[m] = static_cast<std::uint32_t>(game.score());
    // The summary counts from one while the current stage counts from zero: level 2, sub-level 4
    // is kept as Stage(3, 5).
    p.saved_stage[m] = core::Stage(p.current_stage().level() + 1, p.current_stage().sub_level() + 1);
    return true;
}

bool Autosave::load(tolva::orx::logic::Game& game) {
    core::CampaignPlayer& p = desktop_->player();
    // Read whole through the demo, which keeps the saved game a recorded run continued.
    std::string bytes;
    // A missing or unreadable file ends here, before the game, the stage or the desktop has been
    // touched.
    if (!lyra::read_player_file(path(), bytes)) return false;
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    tolva::io::IStream in(&buffer);
    try {
        in.read_header();
    } catch (const std::exception& e) {
        log_line(std::string("Autosave: ") + e.what());
        return false;
    }
    // Every autosave is written with the stream header; a file without one is not an autosave.
    if (!in.good() || in.header_size() == 0) return false;

    // A copy, as the stage is overwritten before the level is built and must come back if anything
    // later fails.
    const core::Stage kept = p.current_stage();
    // Whose fault a failure is: the file's bytes, or the game's data that the bytes name.
    bool data_fails = false;
    std::string failure;
    try {
        desktop_->clear_renderers();
        std::uint8_t format = 0;
        in.read_u8(format);
        core::Stage stage;
        // Format 0 names the sub-level by a string id, later formats store the stage itself. Once
        // the id has been read whole, failing to find it counts against the game's data, not the
        // file.
        if (format == 0) {
            std::string id;
            in.read_string(id);
            data_fails = in.good();
            if (!desktop_->stage_of_sub_level(id, stage)) fail("Incorrect stage in save file");
        } else if (!core::read_stage(in, stage)) {
            fail("Incorrect stage in save file");
        }
        if (format > kFormat) fail("Incorrect stage in save file");
        data_fails = true;
        if (!desktop_->is_valid_stage(stage)) {
            fail("the saved stage " + core::stage_to_string(stage) + " is not in the level catalogue");
        }
        // Set before the level is built, since the desktop can derive its current sub-level from
        // the player's stage, as UnseenDesktop does below.
        p.set_current_stage(stage);
        tolva::orx::logic::GameAccess access(game);
        creator_->build_level(access);
        // The level is built, so from here a failure is again the file's: a truncated game state
        // gives false, not GameDataFailure.
        data_fails = false;
        game.load(in);
        desktop_->set_time_mark(game.time());
        // Files of formats 0 and 1 hold no medal strip, so reading one would run past their end.
        if (format > 1) strip_->read(in);
        if (!tuning::auto_testing.get()) desktop_->pause_continued_game();
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
        log_line(std::string("Autosave: ") + failure);
    }
    p.current_stage() = kept;
    game.clear();
    strip_->reset();
    // The level's pictures built for the damaged file go too: a fresh start builds them again.
    desktop_->clear_renderers();
    desktop_->set_time_mark(game.time());
    // Thrown outside the try block, so the handler above cannot turn it into false, and only after
    // the game, stage and strip have been put back.
    if (data_fails) throw GameDataFailure("The game's data is damaged (" + failure + "); the saved game is kept as it is");
    return false;
}

namespace {

// A desktop and a medal strip's host that show nothing: the autosave reads into them exactly as it
// reads into the real desktop, over a copy of the player, so trying a file changes no record.
class UnseenDesktop final : public GameDesktopHost, public MedalStripHost {
public:
    // player_ is a copy, while the session is shared and is used here only to look up levels.
    UnseenDesktop(core::Session& session, const core::CampaignPlayer& player) : session_(&session), player_(player) {}

    core::CampaignPlayer& player() override { return player_; }
    const core::SubLevelDescriptor& current_sub_level() override {
        const core::Stage& s = player_.current_stage();
        return session_->levels().get(s.level()).get(s.sub_level());
    }
    std::string data_path(const std::string& relative) override { return data_path_join(relative); }
    bool saved_game_exists() override { return false; }
    void remove_saved_game() override {}
    bool load_game() override { return false; }
    bool is_valid_stage(const core::Stage& stage) override { return session_->levels().contains(stage); }
    bool stage_of_sub_level(const std::string& id, core::Stage& stage) override {
        return session_->levels().stage_of_sub_level(id, stage);
    }
    void clear_renderers() override {}
    void set_time_mark(float) override {}
    void pause_continued_game() override {}
    void on_object_added(const std::shared_ptr<logic::Obj>&) override {}
    void on_object_changed(logic::Obj*) override {}
    void on_game_action(const std::shared_ptr<logic::GameAction>&) override {}
    logic::Point cursor_position() override { return {}; }
    void set_background(const std::string&) override {}
    void add_sprite(const SpritePlacement&) override {}
    void add_animated_sprite(const core::SubLevelAnimatedSpriteDescriptor&) override {}
    void set_portals(std::vector<core::SubLevelPortalDescriptor>) override {}

    void add_flying_medal(int, int, float, float) override {}
    // Callers must accept null here: no medal is ever shown on this desktop.
    std::shared_ptr<RestingMedal> add_resting_medal(int, int, float, float) override { return nullptr; }
    void play_game_sound(const std::string&) override {}
    core::CampaignPlayer* medal_player() override { return &player_; }

private:
    core::Session* session_;
    core::CampaignPlayer player_;
};

}  // namespace

// A missing profile, player or file also counts as damaged. The reason is written to why only for
// data_failed, and why may be null.
SavedGameRead read_saved_game(core::Session& session, std::string* why) {
    const std::shared_ptr<core::Profile> profile = session.current_profile();
    const std::shared_ptr<core::CampaignPlayer> player = profile ? profile->property<core::CampaignPlayer>() : nullptr;
    if (!player) return SavedGameRead::damaged;
    // Declared before the creator and the strip, which are built on it, so that it is destroyed
    // after them.
    UnseenDesktop desktop(session, *player);
    SimpleGameCreator creator(desktop);
    MedalStrip strip(desktop);
    logic::Game game;
    try {
        return Autosave(desktop, creator, strip).load(game) ? SavedGameRead::reads : SavedGameRead::damaged;
    } catch (const GameDataFailure& failure) {
        if (why != nullptr) *why = failure.what();
        return SavedGameRead::data_failed;
    }
}

}  // namespace tolva::orx::gui
