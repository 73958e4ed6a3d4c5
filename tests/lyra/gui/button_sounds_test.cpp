// A button's state sounds: the node's "sound" path with "%state%" replaced by the word of each
// change, played by name through the application's sound manager into a capture sink; a state
// without its sound file stays silent and is logged once.
#include <gtest/gtest.h>

#include <algorithm>

#include "../sound_fixture.hpp"
#include "lyra/gui/basic_button.hpp"
#include "lyra/gui/events.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace lyra_test {
namespace {

class ButtonSoundTest : public SoundApp {
protected:
    void SetUp() override {
        SoundApp::SetUp();
        write("data/skin.xml",
              "<menu><b position=\"0,0\" dimensions=\"20,20\"><sound path=\"sounds/click_%state%\"/></b></menu>");
        write("data/sounds/click_selected.wav", make_level_wave(400, 3000));
        tolva::lyra::reset_skin_settings();
        tolva::lyra::set_skin_xml_path("data/skin.xml");
        tolva::lyra::set_skin_data_path("data");
        tolva::lyra::create_skin(nullptr);
    }
    void TearDown() override {
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        SoundApp::TearDown();
    }
};

TEST_F(ButtonSoundTest, EachStateChangePlaysItsOwnSoundAndAMissingOneIsLoggedOnce) {
    tolva::lyra::Control root;
    tolva::lyra::BasicButton button(&root, "menu/b");
    tolva::lyra::Input input;
    input.set_position({5, 5});
    tolva::lyra::SelectPressEvent press(input);
    ASSERT_TRUE(button.on_event(press).handled);
    sink_.render(50);
    const std::vector<std::int16_t>& mixed = sink_.captured();
    EXPECT_TRUE(std::find(mixed.begin(), mixed.end(), 3000) != mixed.end()) << "the selected sound plays";
    tolva::lyra::SelectReleaseEvent release(input);
    button.on_event(release);
    tolva::lyra::SelectPressEvent again(input);
    button.on_event(again);
    button.on_event(release);
    EXPECT_EQ(count_of(program_log_text(), "playing silence: data/sounds/click_deselected"), 1);
    EXPECT_EQ(count_of(program_log_text(), "click_selected"), 0);
}

}  // namespace
}  // namespace lyra_test
