// The in-game view's tuning values: a fresh application configuration gets each key with its
// default, and a file's own value wins; the values the logic reads too are the logic's, and no key
// is registered twice; the view's and the screen flow's log channels have their filter records.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/logging/log.hpp"
#include "gui/support/tuning.hpp"
#include "logic/config.hpp"
#include "lyra/config_store.hpp"
#include "lyra/config_value.hpp"

namespace tuning = tolva::orx::gui::tuning;

TEST(Tuning, AFreshConfigurationGetsEveryKeyWithItsDefault) {
    auto& store = tolva::lyra::app_config();
    store.clear();
    store.read_all_values();
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"sequence/@speed_for_sound_rolling", "100"}, {"debug/@auto_testing", "false"},
        {"debug/@draw_stats", "true"},                {"bonus_name/@dh", "-10"},
        {"bonuses/@high_speed_bonus_increment", "20"}, {"screen/@lx", "800"},
        {"effect_head_and_tail_destroing/@num_stars1", "8"}, {"render/@zarvok_tail_offset", "-20"},
        {"campaign_screen/@draw_level_dynamic_shine", "false"}, {"debug/@draw_control_rect", "false"},
    };
    for (const auto& c : cases) {
        const auto* entry = store.find(c.key);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(entry->text(), c.text) << c.key;
    }
    EXPECT_FLOAT_EQ(tuning::bonus_speed_rotation.get(), 6.2831855f);
    EXPECT_FLOAT_EQ(tuning::level_complete_time_star1.get(), 0.35f);
    EXPECT_TRUE(tuning::draw_ways.get());

    store.clear();
    store.add("debug/@draw_ways", "false");
    store.read_all_values();
    EXPECT_FALSE(tuning::draw_ways.get());
    store.clear();
    store.read_all_values();
}

// The view reads these switches and numbers with the logic; one registration each keeps one key
// with one default, so an edited default cannot part the two.
TEST(Tuning, TheValuesSharedWithTheLogicAreTheLogicsOwn) {
    EXPECT_EQ(&tuning::auto_testing, &tolva::orx::logic::config::auto_testing);
    EXPECT_EQ(&tuning::high_speed_bonus_increment, &tolva::orx::logic::config::high_speed_bonus_increment);
    EXPECT_EQ(&tuning::speed_for_sound_rolling, &tolva::orx::logic::config::speed_for_sound_rolling);
    EXPECT_EQ(&tuning::bonus_speed_rotation, &tolva::orx::logic::config::bonus_speed_rotation);
}

TEST(Tuning, TheViewsAndTheScreenFlowsLogChannelsHaveTheirRecords) {
    for (const char* tag : {"Orbix.ObjRenderer", "Orbix.SimpleObjectRenderer", "Orbix.ScreenSystem", "Orbix.SessionController",
                            "Orbix.SingleSessionController"})
        EXPECT_NE(tolva::log_settings_table().find(tag), nullptr) << tag;
}

// Two values under one key read one entry but hold two defaults; an edit to one of them would
// part them without a word. Every value the program links in is walked, in both stores.
TEST(Tuning, NoKeyIsRegisteredTwice) {
    for (const tolva::lyra::ConfigStore* store : {&tolva::lyra::app_config(), &tolva::lyra::user_config()}) {
        std::map<std::string, int> registrations;
        for (const tolva::lyra::BasicConfigValue* value : store->registered_values()) ++registrations[value->config_key()];
        ASSERT_FALSE(registrations.empty()) << "the walk reaches the program's values";
        for (const auto& [key, count] : registrations) EXPECT_EQ(count, 1) << key;
    }
}
