// The engine's widgets in its real window: a button pressed and an edit field typed into through
// input the X server and SDL deliver, then the window read back, checked where the widgets are
// drawn and kept as a PNG in the test's output folder.
#include <filesystem>

#include "engine/resources/image_file.hpp"
#include "engine_window_fixture.hpp"

namespace engine_sdl_test {
namespace {

constexpr std::uint32_t kBackdrop = 0x285A28, kButtonFace = 0xC83232, kEditBackground = 0xF0F0F0,
                        kEditText = 0x0000A0;

// The screenshots go to $ZARVOK_TEST_OUTPUT when it is set, else to test-output/ in the working
// folder (for CTest, the test's build folder).
std::filesystem::path OutputFolder() {
    const char* chosen = std::getenv("ZARVOK_TEST_OUTPUT");
    return chosen != nullptr && *chosen != 0 ? std::filesystem::path(chosen) : std::filesystem::path("test-output");
}

bool WriteScreenshot(const Screenshot& shot, const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(OutputFolder(), error);
    ImageLib::Image image(shot.width, shot.height);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) image.mBits[i] = 0xFF000000u | shot.pixels[i];
    const std::string path = (OutputFolder() / name).string();
    if (!ImageLib::WritePNG(path, image)) return false;
    // The file holds exactly what the window showed.
    const std::unique_ptr<ImageLib::Image> back(ImageLib::LoadPNG(path));
    return back != nullptr && back->mWidth == shot.width && back->mHeight == shot.height && back->mBits == image.mBits;
}

class EngineWidgetsWindow : public EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        widget_test::BoxFont font;
        button.Resize(60, 200, 160, 40);
        button.mLabel = L"Go";
        button.SetFont(&font);
        button.SetColor(Lyra::ButtonWidget::COLOR_BKG, Lyra::Color(0xC8, 0x32, 0x32));
        button.SetColor(Lyra::ButtonWidget::COLOR_LABEL, Lyra::Color(255, 255, 255));
        button.SetColor(Lyra::ButtonWidget::COLOR_LABEL_HILITE, Lyra::Color(255, 255, 0));
        // Edit at (300, 200), 240 x 30: the box font's line is 16 high, so its glyph boxes span
        // rows 207..218 and start at x = 304 + 8 i, 6 wide.
        edit.Resize(300, 200, 240, 30);
        edit.SetFont(&font, nullptr);
        edit.SetColor(Lyra::EditWidget::COLOR_BKG, Lyra::Color(0xF0, 0xF0, 0xF0));
        edit.SetColor(Lyra::EditWidget::COLOR_OUTLINE, Lyra::Color(0, 0, 0));
        edit.SetColor(Lyra::EditWidget::COLOR_TEXT, Lyra::Color(0, 0, 0xA0));
        edit.SetColor(Lyra::EditWidget::COLOR_HILITE, Lyra::Color(0, 0, 0));
        edit.SetColor(Lyra::EditWidget::COLOR_HILITE_TEXT, Lyra::Color(255, 255, 255));
        Add(&button);
        Add(&edit);
    }

    void Type(const char* text) {
        for (const char* c = text; *c != 0; ++c) {
            const char one[2] = {*c, 0};
            Push(sdl_test::text_input(WindowId(), one));
        }
    }
    void Press(SDL_Scancode scancode, SDL_Keycode keycode) {
        Push(sdl_test::key(WindowId(), scancode, keycode, true));
        Push(sdl_test::key(WindowId(), scancode, keycode, false));
    }

    RecordingListener buttonListener;
    RecordingEditListener editListener;
    Lyra::ButtonWidget button{7, &buttonListener};
    Lyra::EditWidget edit{3, &editListener};
};

TEST_F(EngineWidgetsWindow, RealInputPressesTheButtonFillsTheEditAndTheWindowShowsBoth) {
    const std::vector<Expected> before = {
        {30, 30, kBackdrop, "backdrop"},
        {66, 220, kButtonFace, "button face"},
        {310, 210, kEditBackground, "empty edit"},
    };
    ASSERT_TRUE(RunUntilShown(before)) << Mismatches(before) << BoxesShown();

    Click(140, 220);
    ASSERT_TRUE(RunUntil([&] { return buttonListener.events.size() >= 2; }))
        << "the click never reached the button; heard " << buttonListener.events.size();
    EXPECT_EQ(buttonListener.events, (std::vector<std::string>{"down 7", "up 7"}));

    // The click gives the edit the focus; a typing slip is taken back with Backspace.
    Click(420, 215);
    ASSERT_TRUE(RunUntil([&] { return edit.mHasFocus; })) << "the click did not focus the edit";
    Type("Zarvq");
    Press(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    Type("ok");
    ASSERT_TRUE(RunUntil([&] { return edit.mText.size() >= 6; }));
    EXPECT_EQ(edit.mText, L"Zarvok");
    Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return !editListener.entered.empty(); })) << "Enter never reached the edit";
    EXPECT_EQ(editListener.entered[0], (std::pair<int, std::wstring>{3, L"Zarvok"}));

    // Six glyph boxes in the text colour with background between them, none after them; the
    // pointer now rests on the edit, away from the button, which shows its face again.
    std::vector<Expected> after = {
        {30, 30, kBackdrop, "backdrop"},
        {66, 220, kButtonFace, "button face"},
        // The label's first glyph box: centred, 16 wide in 160, baseline at (40 + 12 - 2 - 1) / 2.
        {60 + 72 + 3, 200 + 18, 0xFFFFFF, "label glyph"},
        {300 + 4 + 8 * 6 + 3, 213, kEditBackground, "after the text"},
        {300 + 230, 213, kEditBackground, "edit's right end"},
    };
    for (int i = 0; i < 6; ++i) {
        after.push_back({300 + 4 + 8 * i + 3, 213, kEditText, "a glyph"});
        after.push_back({300 + 4 + 8 * i + 7, 213, kEditBackground, "between glyphs"});
    }
    ASSERT_TRUE(RunUntilShown(after)) << Mismatches(after);
    EXPECT_TRUE(WriteScreenshot(lastShot, "engine_widgets_window.png"))
        << "to " << (OutputFolder() / "engine_widgets_window.png").string();
}

}  // namespace
}  // namespace engine_sdl_test
