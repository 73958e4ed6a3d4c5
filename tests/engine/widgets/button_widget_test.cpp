// The push button: what its listener hears through a press, a hold and a release (on and off
// the button, with the window active or not), its hover fading, and its drawn and image looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/button_widget.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::ButtonWidget;
using Lyra::Rect;

// Checks the push button from two sides: the calls it makes and the pixels it draws. For the
// calls, mouse events and updates go through the widget manager to the button, whose listener
// writes each call with the button's id to a log, so one comparison covers both the calls and
// their order. For the look, a button without manager or listener has its state fields set
// directly and is drawn on a small canvas that is read back.
class NotingListener : public Lyra::ButtonListener {
public:
    void OnButtonDown(int id, int clicks) override {
        Note("down" + std::to_string(clicks), id);
        // The base version passes the press on to the overload without a count, which is why a
        // press shows up in the logs as "down1 7" followed by "down 7".
        ButtonListener::OnButtonDown(id, clicks);
    }
    void OnButtonDown(int id) override { Note("down", id); }
    void OnButtonUp(int id) override { Note("up", id); }
    void OnButtonHeld(int id) override { Note("held", id); }
    void OnButtonHoverEnter(int id) override { Note("enter", id); }
    void OnButtonHoverLeave(int id) override { Note("leave", id); }
    // The position is relative to the button: the mouse at (110, 105) over a button at (100, 100)
    // is logged as 10,5.
    void OnButtonHoverMove(int id, int x, int y) override {
        Note("move " + std::to_string(x) + "," + std::to_string(y), id);
    }
    std::vector<std::string> log;

private:
    void Note(const std::string& what, int id) { log.push_back(what + " " + std::to_string(id)); }
};

class ButtonTest : public ManagerTest {
protected:
    ButtonTest() {
        button.Resize(100, 100, 60, 20);
        manager.AddWidget(&button);
    }
    // The button is a member of the fixture, so the manager must let go of it while it still
    // exists.
    ~ButtonTest() override { manager.RemoveAllWidgets(false, false); }

    // Declared before the button, which keeps a pointer to it, and therefore destroyed after it.
    NotingListener listener;
    ButtonWidget button{7, &listener};
};

TEST_F(ButtonTest, AClickIsAReleaseOverTheButtonAndHoldingIsReportedPerUpdate) {
    manager.MouseMove(110, 105);
    manager.MouseDown(110, 105, 1);
    manager.UpdateFrame();
    manager.UpdateFrame();
    manager.MouseUp(110, 105, 1);
    // After the release an update no longer reports a hold, so the log goes straight from "up" to
    // "leave".
    manager.UpdateFrame();
    manager.MouseMove(300, 300);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"enter 7", "move 10,5 7", "down1 7", "down 7", "held 7",
                                                      "held 7", "up 7", "leave 7"}));
}

TEST_F(ButtonTest, ReleasingOffTheButtonOrWhileTheWindowIsInactiveIsNoClick) {
    manager.MouseMove(110, 105);
    manager.MouseDown(110, 105, 1);
    manager.MouseMove(300, 300);
    manager.UpdateFrame();  // not held over the button: nothing
    manager.MouseUp(300, 300, 1);
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"enter 7", "move 10,5 7", "down1 7", "down 7", "leave 7"}));

    // Starts the second half with an empty log, so the expected list holds just the events from
    // here on.
    listener.log.clear();
    manager.MouseMove(110, 105);
    manager.MouseDown(110, 105, -2);  // a right double click reports its count
    manager.AppLostFocus();
    // The pointer is still over the button, so the lost focus alone is what keeps "up" out of the
    // log.
    manager.MouseUp(110, 105, -1);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"enter 7", "move 10,5 7", "down2 7", "down 7"}));
}

TEST_F(ButtonTest, TheHighlightFadesInOverFourUpdatesAndOutFromFullStrength) {
    // The speed is the amount added per update: 0.25 reaches 1.0 on the fourth, and the fifth
    // stays there. These steps are exact in binary, so the values can be compared with ==.
    button.mFadeInSpeed = 0.25;
    manager.MouseMove(110, 105);
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i) {
        manager.UpdateFrame();
        alphas.push_back(button.mOverAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0}));

    button.mFadeInSpeed = 0.0;
    button.mFadeOutSpeed = 0.5;
    manager.MouseMove(300, 300);
    manager.MouseMove(110, 105);  // entering without fading in drops the highlight
    EXPECT_EQ(button.mOverAlpha, 0.0);
    manager.MouseMove(300, 300);  // and leaving starts the fade at full strength
    EXPECT_EQ(button.mOverAlpha, 1.0);
    manager.UpdateFrame();
    EXPECT_EQ(button.mOverAlpha, 0.5);
    manager.UpdateFrame();
    // One update more than the fade needs: the highlight must stop at 0.0 and not go to -0.5.
    manager.UpdateFrame();
    EXPECT_EQ(button.mOverAlpha, 0.0);
}

// Colours of the drawn box: face F, light L, dark D, medium M.
constexpr std::uint32_t F = 0xD4D4D4, L = 0xFFFFFF, D = 0x000000, M = 0x848484;

// Returns the canvas row by row, so pixel (x, y) is at y * 5 + x. The button has to be at (0, 0)
// and 5 by 4 to fill it.
std::vector<std::uint32_t> DrawAndRead(ButtonWidget& button) {
    Canvas canvas(5, 4);
    Lyra::Graphics graphics(&canvas.mImage);
    button.Draw(&graphics);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) pixels.push_back(canvas.Pixel(x, y));
    }
    return pixels;
}

TEST(ButtonLook, TheBevelledBoxRaisedAndSunkenWithoutCreatingAFontForNoLabel) {
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 5, 4);
    const std::vector<std::uint32_t> raised = {L, L, L, L, D,  //
                                               L, F, F, M, D,  //
                                               L, M, M, M, D,  //
                                               D, D, D, D, D};
    const std::vector<std::uint32_t> sunken = {D, D, D, D, L,  //
                                               D, M, M, F, L,  //
                                               D, F, F, F, L,  //
                                               L, L, L, L, L};
    EXPECT_EQ(DrawAndRead(button), raised);
    // Drawing without a label must not create a font as a side effect.
    EXPECT_EQ(button.mFont, nullptr);
    // The sunken look needs both flags, the press and the mouse over the button.
    button.mIsDown = true;
    button.mMouseOver = true;
    EXPECT_EQ(DrawAndRead(button), sunken);
    // Inverted: the looks swap.
    button.mInverted = true;
    EXPECT_EQ(DrawAndRead(button), raised);
    // Without the press the plain look would be raised; mInverted is still set, so it is sunken.
    button.mIsDown = false;
    EXPECT_EQ(DrawAndRead(button), sunken);
}

TEST(ButtonLook, LooksWithRectanglesAreCutFromTheButtonImage) {
    // One picture holding four looks side by side, 5 x 4 each: normal, over, down, disabled.
    constexpr std::uint32_t looks[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    Lyra::MemoryImage sheet;
    sheet.Create(20, 4);
    for (int y = 0; y < 4; ++y) {
        // The top byte makes each pixel opaque, and x / 5 picks the look: columns 0 to 4 take the
        // first, 5 to 9 the second, and so on.
        for (int x = 0; x < 20; ++x) sheet.GetBits()[y * 20 + x] = 0xFF000000u | looks[x / 5];
    }
    // The pixels were written directly through GetBits, so the image has to be told before it is
    // drawn.
    sheet.OnPixelsChanged();
    ButtonWidget button(1, nullptr);
    // The same size as each look, so a look is copied without scaling and a wrong rectangle shows
    // as a wrong colour.
    button.Resize(0, 0, 5, 4);
    button.mButtonImage = &sheet;
    button.mNormalRect = Rect(0, 0, 5, 4);
    button.mOverRect = Rect(5, 0, 5, 4);
    button.mDownRect = Rect(10, 0, 5, 4);
    button.mDisabledRect = Rect(15, 0, 5, 4);
    const struct {
        bool down, over, disabled;
        std::uint32_t look;
    } cases[] = {
        {false, false, false, looks[0]}, {false, true, false, looks[1]}, {true, true, false, looks[2]},
        {true, false, false, looks[1]},  // held but off the button: the over look
        {false, false, true, looks[3]},
    };
    for (const auto& c : cases) {
        button.mIsDown = c.down;
        button.mMouseOver = c.over;
        button.mDisabled = c.disabled;
        // Index 6 is pixel (1, 1), inside the look and away from its border. Its lowest byte and
        // its top colour byte are compared, which is enough to tell the four looks apart.
        const std::vector<std::uint32_t> pixels = DrawAndRead(button);
        // Opaque pixels may lose one step of a channel in the blend.
        EXPECT_NEAR(static_cast<double>(pixels[6] & 0xFF), static_cast<double>(c.look & 0xFF), 1.0)
            << c.down << c.over << c.disabled;
        EXPECT_NEAR(static_cast<double>(pixels[6] >> 16), static_cast<double>(c.look >> 16), 1.0);
    }
}

}  // namespace
}  // namespace widget_test
