// A close of the window during the logos, by the close box or by Alt+F4: the question comes in its
// whole dialog (panel, text, buttons) over the logo, Cancel lets the logos go on where they were,
// and OK ends the program as the close from the menu does, with exit code 0 and the settings written.
#include <string>

#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

struct CloseCase {
    const char* name;
    // The logo the close comes over, and the one after it.
    const char* logo;
    const char* next_logo;
    bool by_keys;  // Alt+F4, else the close box
};

class ProgramLogosClose : public StartedProgramTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        logo = LogoLook(GetParam().logo);
        next_logo = LogoLook(GetParam().next_logo);
        question = Modal("close-question", "confirm-close-game", data_dialog_picture("confirm-close-game"));
        ASSERT_FALSE(logo.picture.empty());
        ASSERT_FALSE(next_logo.picture.empty());
        ASSERT_FALSE(question.picture.empty());
    }

    // A logo, recognised once it has faded in, with no dialog over it.
    static ScreenLook LogoLook(const std::string& name) {
        ScreenLook look{name, data_picture_file("data/gui/logo/" + name + ".png")};
        look.threshold = 0.9;
        return look;
    }

    void AskToClose() {
        const WindowPlace window = Window();
        if (GetParam().by_keys) {
            x.focus(window);
            x.chord({"Alt_L", "F4"});
        } else {
            x.ask_to_close(window);
        }
    }

    void Press(const std::string& control) {
        const PlayfieldRect place = skin_control("confirm-close-game", control);
        ASSERT_GT(place.width, 0) << control << " is not in the skin";
        const WindowPlace window = Window();
        const auto [wx, wy] = InWindow(window, place.centre_x(), place.centre_y());
        x.click(window, wx, wy);
    }

    ScreenLook logo, next_logo, question;
};

TEST_P(ProgramLogosClose, AsksInTheWholeDialogAndTheLogosGoOnAfterCancel) {
    Start({.full_screen = false});
    ASSERT_TRUE(WaitFor(logo, seconds(120)));
    AskToClose();
    ASSERT_TRUE(WaitFor(question, seconds(30))) << "no question in its dialog over the logo";
    Press("cancel");
    // The logo under the question held still: after it, it or the next one shows, not the screens
    // after the logos.
    ASSERT_NE(WaitForAny({&logo, &next_logo}, seconds(60)), nullptr);

    AskToClose();
    ASSERT_TRUE(WaitFor(question, seconds(30)));
    Press("ok");
    ExpectEndedWithZero(seconds(60));
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramLogosClose,
                         ::testing::Values(CloseCase{"CloseBoxOnTheFirstLogo", "splash2", "splash1", false},
                                           CloseCase{"AltF4OnTheSecondLogo", "splash1", "developer", true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
