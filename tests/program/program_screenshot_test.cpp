// F11 in the real program, with the developer keys switched on by Ctrl+Alt+D: the frame the window
// shows is written as image1.png under _screenshots in the per-user folder, whether the frame is
// drawn through the 3D renderer (the default) or without it.
#include <memory>

#include "engine/resources/image_file.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;

struct Road {
    const char* name;
    bool acceleration_3d;
};

class ProgramScreenshot : public StartedProgramTest, public ::testing::WithParamInterface<Road> {};

TEST_P(ProgramScreenshot, F11WritesTheFrameTheWindowShows) {
    Start({.full_screen = false, .acceleration_3d = GetParam().acceleration_3d, .custom_cursors = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    x.chord({"Control_L", "Alt_L", "d"});
    x.key("F11");
    const Picture shown = Playfield();

    const std::filesystem::path shot = std::filesystem::path(platform::user_data_folder()) / "_screenshots/image1.png";
    std::unique_ptr<ImageLib::Image> picture;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (picture == nullptr && std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(shot)) picture.reset(ImageLib::LoadPNG(shot.string()));
        if (picture == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    End();
    ASSERT_NE(picture, nullptr) << shot << " was not written\n" << ReadIfThere(terminal);
    ASSERT_EQ(picture->GetWidth(), kPlayfieldWidth);
    ASSERT_EQ(picture->GetHeight(), kPlayfieldHeight);
    Picture written;
    written.width = kPlayfieldWidth;
    written.height = kPlayfieldHeight;
    written.rgb.assign(picture->GetBits(), picture->GetBits() + written.width * written.height);
    Keep(written, "image1");
    // The dialog's frame stands still over the menu: the screenshot shows it where the window does,
    // and nearly all of the rest is the same picture (the menu's animations move a little).
    const PlayfieldRect dialog = skin_screen("new-player");
    EXPECT_GE(likeness(written, data_picture("menu/new-player/background"), dialog.left, dialog.top, 10), 0.6);
    // The PNG's pixels are opaque, so every one of them counts.
    EXPECT_GE(likeness(shown, written, 0, 0), 0.9) << "the screenshot is the frame the window shows";
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramScreenshot,
                         ::testing::Values(Road{"With3D", true}, Road{"Without3D", false}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
