// The game desktop's frame step, heard and counted: the completion sound fades with the game time
// and stops at its end, the booked play time wins the play-time medal once when it crosses a norm,
// and a won sub-level's record holds the game time its steps played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "../lyra/sound_fixture.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "game_desktop_fixture.hpp"
#include "gui/desktop/game_action_host.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/medals/medals.hpp"
#include "logic/game_action.hpp"
#include "lyra/sounds.hpp"
#include "platform/headless/headless_audio.hpp"

namespace gui_test {
namespace {

namespace gui = tolva::orx::gui;

constexpr std::int16_t kCompletionLevel = 8000;
constexpr int kPlayTimeMedal = 16;

class DesktopStep : public DesktopTest {
protected:
    void SetUp() override {
        // The sound manager is in place before the desktop starts its sounds.
        app->mSoundManager = std::make_unique<Lyra::DSoundManager>(&sink, false);
        DesktopTest::SetUp();
        // Long enough to outlast every listen of a test.
        write("data/sounds/done.wav", lyra_test::make_level_wave(44100, kCompletionLevel));
        desktop->start_game();
        ASSERT_TRUE(desktop->is_game_running());
    }
    void TearDown() override {
        DesktopTest::TearDown();
        tolva::lyra::release_all_sounds();
        app->mSoundManager.reset();
    }
    std::string skin_nodes() const override {
        return DesktopTest::skin_nodes() +
               "<trophy-room><medals><play_time><norm time=\"60;120;180\"/></play_time>"
               "<appearance_in_game position=\"100,0\" speed=\"0\" acceleration=\"400\" scale_start=\"3\" "
               "dtime_effect=\"0.25\"/><num color=\"255,0,0\"/></medals></trophy-room>";
    }

    // The loudest sample of the next few frames.
    int heard() {
        sink.clear_captured();
        sink.render(64);
        int loudest = 0;
        for (std::int16_t s : sink.captured()) loudest = std::max(loudest, static_cast<int>(s));
        return loudest;
    }

    platform::HeadlessAudio sink;
};

TEST_F(DesktopStep, TheCompletionSoundFadesWithTheGameTimeAndStopsAtItsEnd) {
    gui::CompletionSoundState& completion = desktop->action_host().completion_sound();
    const int id = tolva::lyra::play_sound("data/sounds/done");
    ASSERT_GT(id, 0);
    EXPECT_NEAR(heard(), kCompletionLevel, 2) << "at full volume before the step";

    // The window is two seconds around the coming step's time: the step leaves it half way.
    const float now = desktop->elapsed_time() + 0.01f;
    completion = {id, now - 1.0f, now + 1.0f};
    desktop->update();
    ASSERT_NEAR(desktop->elapsed_time(), now, 1e-5f);
    const int half = heard();
    EXPECT_GT(half, kCompletionLevel / 4) << "fading, not silent";
    EXPECT_LT(half, kCompletionLevel * 3 / 4) << "about half way through its fade";

    desktop->pause();
    desktop->update();
    EXPECT_EQ(heard(), 0) << "held silent while paused";
    EXPECT_EQ(completion.sound_id, id) << "but not stopped";
    desktop->resume();

    completion.end_time = desktop->elapsed_time() + 0.01f;  // the next step reaches the end
    desktop->update();
    EXPECT_EQ(completion.sound_id, gui::CompletionSoundState::kNoSound);
    EXPECT_FALSE(tolva::lyra::stop_sound(id)) << "the step stopped it already";
    EXPECT_EQ(heard(), 0);
}

TEST_F(DesktopStep, BookedPlayTimeWinsThePlayTimeMedalOnceAtEachNorm) {
    resources.add_picture("effect_medal", 2, 2, 0xFFFFFF00u);
    for (const char* level : {"0", "1", "2"}) {
        resources.add_picture(std::string("menu/game/medals/play_time") + level, 8, 8, 0xFFC0A000u);
    }
    const gui::MedalStrip& strip = desktop->medal_strip();
    session->add_session_time(59.985f - session->session_time());
    desktop->update();
    EXPECT_EQ(strip.cell(kPlayTimeMedal, 0).times_won, 0) << "59.995 s: not yet";
    desktop->update();
    EXPECT_EQ(strip.cell(kPlayTimeMedal, 0).times_won, 1) << "crossed 60 s";
    for (int i = 0; i < 100; ++i) desktop->update();
    EXPECT_EQ(strip.cell(kPlayTimeMedal, 0).times_won, 1) << "not again past the norm";
    EXPECT_EQ(strip.cell(kPlayTimeMedal, 1).times_won, 0);

    session->add_session_time(119.995f - session->session_time());
    desktop->update();
    EXPECT_EQ(strip.cell(kPlayTimeMedal, 1).times_won, 1) << "crossed 120 s";
    EXPECT_FLOAT_EQ(player().best_session_time(), session->session_time());
}

// The record counts game time: the steps' length, not the wall clock, so a slow machine, whose
// ticks run at most five steps, books less than the clock on the wall showed.
TEST_F(DesktopStep, AWonSubLevelBooksTheGameTimeItsStepsPlayed) {
    const float started = desktop->elapsed_time();
    for (int i = 0; i < 500; ++i) desktop->update();
    const float played = desktop->elapsed_time() - started;
    ASSERT_NEAR(played, 5.0f, 0.01f) << "500 steps of 10 ms";
    namespace logic = tolva::orx::logic;
    gui::on_game_action(desktop->action_host(),
                        *logic::make_action<logic::GameActionLevelCompleteEffectStart>(
                            logic::action::level_complete_effect_start, 1.0f));
    const auto& record = player().sub_level_statistics[player().mode];
    EXPECT_TRUE(record.used());
    EXPECT_NEAR(record.time_expend().value, played, 0.011f) << "within a step";
}

}  // namespace
}  // namespace gui_test
