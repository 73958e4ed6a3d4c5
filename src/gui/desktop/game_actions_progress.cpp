// Play time, the lost life, completion, medal series, the logic's medals and the prize place: what
// the game's events change in the player's statistics, run record and medals.
#include "gui/desktop/game_actions_progress.hpp"

#include <memory>

#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "core/medal_counters.hpp"
#include "core/session.hpp"
#include "core/statistics.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/desktop/lose_life_screen.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/medals/medals.hpp"
#include "logic/game.hpp"
#include "lyra/sounds.hpp"

namespace tolva::orx::gui {

namespace {

// The campaign's last sub-level of its last level.
bool is_last_stage(core::Session& session, const core::Stage& stage) {
    // Compares positions counted from 0 with sizes, hence the + 1: in a catalogue of 3 levels only
    // level 2 can be the last, and within it only the highest sub-level. The size test comes
    // first, so get() is not reached with an empty catalogue or a level that is not the last.
    const core::Levels& levels = session.levels();
    if (levels.size() == 0 || stage.level() + 1 != levels.size()) return false;
    return stage.sub_level() + 1 == levels.get(stage.level()).size();
}

}  // namespace

core::Statistics& mode_statistics(GameActionHost& host) {
    core::CampaignPlayer& player = host.player();
    // Returns a reference into the player's own record, so changes made through it need no writing
    // back.
    return player.sub_level_statistics[player.mode];
}

core::MedalCounters& run_record(GameActionHost& host) {
    core::CampaignPlayer& player = host.player();
    return player.medal_counters[player.mode];
}

void award_value_medal(GameActionHost& host, int medal, std::uint32_t value) {
    // A negative level means the value earns no medal. The best value below is still offered, so a
    // result between two thresholds is not lost from the record.
    const int level = medal_level_by_value(medal, value, false);
    if (level >= 0) host.medal_strip().add_medal(medal, level);
    host.player().raise_medal_best(static_cast<unsigned>(medal), value);
}

void book_play_time(GameActionHost& host) {
    core::Statistics& statistics = mode_statistics(host);
    const float elapsed = host.elapsed_time();
    // The old mark is read here before the last line moves it to the present; swapping the two
    // would lose it.
    statistics.update_time(host.time_mark());
    statistics.set_last_time(elapsed);
    host.set_time_mark(elapsed);
}

// The statistics and the run record are settled before the notice is popped and the game goes on,
// so nothing that happens after the restart is mixed into the lost life.
void on_life_lost_closed(GameActionHost& host) {
    mode_statistics(host).add_life_expended();
    run_record(host).clear_run();
    host.screen_system()->pop_screen();
    host.game().restart_after_life_lost();
}

void open_lose_life_screen(GameActionHost& host) {
    ScreenSystem* system = host.screen_system();
    LoseLifeScreen* screen = system->screen_factory()->create_lose_life_screen();
    // The callback is set before the screen is pushed, so that it is in place when the player can
    // press a button. It holds the host by reference, so the host must outlive the notice.
    screen->set_result_callback([&host] { on_life_lost_closed(host); });
    system->push_modal_screen(screen);
}

void start_completion(GameActionHost& host, const logic::GameActionLevelCompleteEffectStart& start) {
    core::CampaignPlayer& player = host.player();
    core::Statistics& statistics = mode_statistics(host);
    core::MedalCounters& run = run_record(host);
    const float elapsed = host.elapsed_time();

    // The time is brought up to the present first, because the quick-completion test reads the
    // total on the next line.
    statistics.update_time(elapsed);
    const float played = statistics.time_expend().value;

    // Quick completion: a time within a threshold counts at that level and every slower one.
    const int fastest = medal_level_by_time(medal_index::quick_complete_sublevels, played);
    if (fastest >= 0) {
        // Lower levels are the faster ones. With fastest = 1, level 1 and every later one count
        // one more, while level 0 stays as it was.
        for (int level = fastest; level < kMedalLevels; ++level) {
            const auto grade = static_cast<unsigned>(level);
            const std::uint32_t count = run.add_quick_complete(grade);
            // Each level keeps its own count, so a medal is given only if the count earns exactly
            // this level. Without the comparison, a count that matches another level's threshold
            // would put the wrong medal in the strip.
            if (medal_level_by_value(medal_index::quick_complete_sublevels, count, false) == level) {
                host.medal_strip().add_medal(medal_index::quick_complete_sublevels, level);
            }
            player.raise_quick_best(grade, count);
        }
    }

    // The add call returns the new length of the series, which is then tested for a medal and
    // offered as the best value.
    award_value_medal(host, medal_index::completing_sublevels, run.add_completing_sublevels());

    // The game-complete medals belong to mode 0 alone. The two extra ones also depend on flags
    // that the run record has carried along.
    if (player.mode == 0 && is_last_stage(host.session(), player.current_stage())) {
        host.medal_strip().add_medal(medal_index::game_complete, 0);
        if (run.need_medal_without_continue) host.medal_strip().add_medal(medal_index::game_complete_without_continues, 0);
        if (run.need_medal_without_loose_life) {
            host.medal_strip().add_medal(medal_index::game_complete_without_lost_life, 0);
        }
    }

    CompletionSoundState& sound = host.completion_sound();
    // The fade is set in game time: a start at 40 s with a duration of 3 s ends at 43 s.
    sound.start_time = elapsed;
    sound.end_time = elapsed + start.duration;
    // An earlier sound is stopped before its handle is overwritten, since afterwards nothing here
    // could reach it.
    if (sound.sound_id != CompletionSoundState::kNoSound) lyra::stop_sound(sound.sound_id);
    const int handle = play_game_sound("complete_effect_start");
    // A handle of 0 means that nothing started; it is stored as kNoSound, so the state never holds
    // 0.
    sound.sound_id = handle != 0 ? handle : CompletionSoundState::kNoSound;
}

void award_logic_medal(GameActionHost& host, const logic::GameActionMedal& medal) {
    host.medal_strip().add_medal(medal.medal, medal.level);
    // The strip ignores medals outside the table; so does the player's record.
    if (medal.medal >= 0 && medal.medal < kMedalCount && medal.value >= 0) {
        // The range checks come before the casts, because a negative index or value would turn
        // into a huge unsigned number.
        host.player().raise_medal_best(static_cast<unsigned>(medal.medal), static_cast<std::uint32_t>(medal.value));
    }
}

// Codes 0 and 2 lengthen a series and test the new count for a medal; codes 1 and 3 end one.
// Ending a series does not touch the player's best value, and other codes are ignored.
void count_medal_series(GameActionHost& host, const logic::GameActionMedalsStats& event) {
    core::MedalCounters& run = run_record(host);
    switch (event.stat) {
        case 0:
            award_value_medal(host, medal_index::zarvoks_destroying_global, run.add_zarvoks_destroying_global());
            break;
        case 1:
            run.reset_zarvoks_destroying_global();
            break;
        case 2:
            award_value_medal(host, medal_index::catching_bonuses, run.add_catching_bonuses());
            break;
        case 3:
            run.reset_catching_bonuses();
            break;
        default:
            break;
    }
}

void award_prize_place(GameActionHost& host) {
    const int score = host.game().score();
    // A game without points does not enter the best results and wins no medal.
    if (score < 1) return;
    core::Session& session = host.session();
    const std::shared_ptr<core::Profile> profile = session.current_profile();
    // Without a current profile the result is entered under an empty name.
    const std::string name = profile ? profile->name() : std::string();
    // The place is turned into a medal level by subtracting 1: a returned 1 becomes level 0, while
    // a returned 0 becomes -1 and fails the test below. Places past the number of medal levels
    // stay in the results without a medal.
    const int place = session.add_result(core::ResultEntry(name, std::make_shared<core::ScoreLevelResult>(score, host.stage()))) - 1;
    if (place >= 0 && place < kMedalLevels) host.medal_strip().add_medal(medal_index::prize_place, place);
}

}  // namespace tolva::orx::gui
