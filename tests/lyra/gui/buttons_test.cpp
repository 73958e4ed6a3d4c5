// The skinned buttons driven by router events: the basic button's press, release, hover and click
// order, its mask read only inside the mask picture; the image-and-text button's looks from a
// style node, drawn in every state, auto-sized around its centre; the image push button and the
// check button's toggle before the click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyra/gui/basic_button.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/events.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "../sound_fixture.hpp"
#include "skinned_fixture.hpp"

namespace gui_test {
namespace {

using namespace tolva::lyra;
using tolva::math::Dimensions2;
using tolva::math::Point2;

// Offers one event to the controls in order, as the router does: every candidate sees it, the
// first that handles it becomes its handler.
class Router {
public:
    // The position is stored in the shared input, so a later press or release happens wherever the
    // last move left the cursor; neither of them takes a point of its own.
    void move(std::vector<Control*> controls, int x, int y) {
        input.set_position({x, y});
        PositionEvent event(input, {0, 0});
        offer(controls, event);
    }
    void press(std::vector<Control*> controls) {
        SelectPressEvent event(input);
        offer(controls, event);
    }
    // Returns whether some control took the release. The event is local to the call, so a handler
    // left by an earlier press cannot leak into the answer.
    bool release(std::vector<Control*> controls) {
        SelectReleaseEvent event(input);
        offer(controls, event);
        return event.handler() != nullptr;
    }
    Input input;

private:
    // The loop goes on after a control has handled the event, so later controls still receive it
    // and can find a handler already set. The null check keeps the first handler; without it the
    // last control to handle the event would win.
    void offer(const std::vector<Control*>& controls, events::Event& event) {
        for (Control* control : controls) {
            if (!control->wants_event(event).accepted) continue;
            if (control->on_event(event).handled && event.handler() == nullptr) event.set_handler(control);
        }
    }
};

// Writes its callbacks and its state hooks into one log, so that a test can compare their relative
// order. The log belongs to the test and has to outlive the button.
class NotingButton : public BasicButton {
public:
    NotingButton(Control* parent, const std::string& path, std::vector<std::string>* log)
        : BasicButton(parent, path), log_(log) {
        set_on_click([this] { log_->push_back("click"); });
        set_on_hover([this](bool on) { log_->push_back(on ? "hover on" : "hover off"); });
    }
    // The base hook runs first, so anything it reports itself would stand in the log before this
    // entry.
    void on_selected() override {
        BasicButton::on_selected();
        log_->push_back("selected");
    }
    void on_deselected() override {
        BasicButton::on_deselected();
        log_->push_back("deselected");
    }

private:
    std::vector<std::string>* log_;
};

// The tests reach these nodes under "menu/". A node with a type takes its looks from the entry of
// that name under "buttons": "styled" gets its 60 x 30 size and four colours from "big", while
// "own" carries its looks inside itself. "sized" and its type "free" both leave out the
// dimensions, which makes that button size itself.
const char* const kButtonSkin =
    "<screen>"
    "<ok position=\"10,10\" dimensions=\"40,20\"/>"
    "<masked position=\"0,0\" dimensions=\"40,20\"/>"
    "<styled position=\"100,100\" type=\"big\" text_path=\"ok\"/>"
    "<own position=\"0,0\" dimensions=\"40,20\" text_path=\"ok\">"
    "<normal color=\"255,255,255\"/><active color=\"255,0,0\"/>"
    "</own>"
    "<sized position=\"100,50\" type=\"free\" text_path=\"ok\"/>"
    "<mute position=\"0,0\" dimensions=\"40,20\" text_path=\"ok\"/>"
    "<picture position=\"0,0\" dimensions=\"20,10\"/>"
    "<check position=\"0,0\" dimensions=\"20,10\"/>"
    "<fontless position=\"0,0\" dimensions=\"40,20\"/>"
    "</screen>"
    "<buttons>"
    "<big dimensions=\"60,30\"><normal color=\"0,0,255\"/><active color=\"0,255,0\"/>"
    "<selected color=\"255,255,0\"/><disabled color=\"128,128,128\"/></big>"
    "<free><normal color=\"255,255,255\"/></free>"
    "</buttons>";

// A text_path of "ok" is looked up here, under "buttons", and gives the button the text "OK".
const char* const kButtonTexts = "<buttons><ok>OK</ok></buttons>";

// The base SetUp has to run before the skin is installed. The root, the router and the log are
// fixture members, so they outlive the buttons that a test body creates on its stack.
class ButtonTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        install(kButtonSkin, kButtonTexts);
    }
    Control root;
    Router router;
    std::vector<std::string> log;
};

// The button covers x 10 to 49 and y 10 to 29, so (15, 15) is inside. The click comes last, after
// the deselection, and the state falls back to active, not normal, because the cursor is still
// over the button.
TEST_F(ButtonTest, APressOnTheButtonAndAReleaseOverItClickAfterTheDeselection) {
    NotingButton button(&root, "menu/screen/ok", &log);
    EXPECT_EQ(button.position(), (Point2<int>(10, 10)));
    router.move({&button}, 15, 15);
    EXPECT_EQ(button.state(), BasicButton::active);
    router.press({&button});
    EXPECT_EQ(button.state(), BasicButton::selected);
    EXPECT_TRUE(router.release({&button}));
    EXPECT_EQ(log, (std::vector<std::string>{"hover on", "selected", "deselected", "click"}));
    EXPECT_EQ(button.state(), BasicButton::active);
    button.disable();
    EXPECT_EQ(button.state(), BasicButton::disabled);
}

// A selected button accepts the release even with the cursor at (100, 100), which is how it gets
// out of the selected state. In the second half the press lands outside and selects nothing, so
// the later release over the button finds no handler.
TEST_F(ButtonTest, AReleaseOffTheButtonDeselectsWithoutAClickAndAPressFromOutsideIsNoClick) {
    NotingButton button(&root, "menu/screen/ok", &log);
    router.move({&button}, 15, 15);
    router.press({&button});
    router.move({&button}, 100, 100);
    EXPECT_TRUE(router.release({&button}));  // handled wherever it happened
    EXPECT_EQ(log, (std::vector<std::string>{"hover on", "selected", "hover off", "deselected"}));
    log.clear();
    router.press({&button});  // outside
    router.move({&button}, 15, 15);
    EXPECT_FALSE(router.release({&button}));
    EXPECT_EQ(log, (std::vector<std::string>{"hover on"}));
}

// Both buttons share one rectangle, so the order of the list alone decides. The first handles the
// move and becomes its handler; the second sees the same event but does not turn active, and its
// log stays empty through the press and the release.
TEST_F(ButtonTest, OfTwoOverlappingButtonsOnlyTheFirstTakesTheCursorAndThePress) {
    NotingButton first(&root, "menu/screen/ok", &log);
    std::vector<std::string> other_log;
    NotingButton second(&root, "menu/screen/ok", &other_log);
    router.move({&first, &second}, 15, 15);
    router.press({&first, &second});
    router.release({&first, &second});
    EXPECT_EQ(log, (std::vector<std::string>{"hover on", "selected", "deselected", "click"}));
    EXPECT_TRUE(other_log.empty());
    EXPECT_FALSE(second.is_active());
}

TEST_F(ButtonTest, TheMaskIsReadOnlyInsideItsPicture) {
    // A 10 x 10 mask for a 40 x 20 button: the left half opaque, the right half clear.
    Lyra::MemoryImage* mask = resources.add_picture("menu/screen/masked/input_mask", 10, 10, 0xFF000000u);
    // Pixels are stored row by row, ten to a row, so (x, y) is at y * 10 + x. The cleared ones
    // keep white in their colour bits, which shows that the alpha decides a hit and not the
    // colour.
    for (int y = 0; y < 10; ++y) {
        for (int x = 5; x < 10; ++x) mask->GetBits()[y * 10 + x] = 0x00FFFFFFu;
    }
    BasicButton button(&root, "menu/screen/masked");
    EXPECT_TRUE(button.hit_test({2, 2}));
    EXPECT_FALSE(button.hit_test({7, 2}));   // a clear pixel
    EXPECT_FALSE(button.hit_test({2, 15}));  // inside the button, below the mask: a miss
    EXPECT_FALSE(button.hit_test({30, 2}));  // right of the mask
    // The point (7, 2) is inside the button's rectangle but on a clear mask pixel, so the move
    // must not activate it and the press that follows must not select it.
    router.move({&button}, 7, 2);
    router.press({&button});
    EXPECT_FALSE(button.is_active());
    EXPECT_FALSE(button.is_selected());
}

TEST_F(ButtonTest, ReplaceAllGoesOnAfterEachInsertedValue) {
    // The inserted value contains the key itself. Searching again from the start of the insertion
    // would find it each time and never end, so the search resumes behind it and both original
    // keys are replaced once.
    std::string text = "a%state%b%state%";
    replace_all({{"%state%", "x%state%"}}, text);
    EXPECT_EQ(text, "ax%state%bx%state%");
    std::string same = "abc";
    // An empty key would match at every position, so it has to leave the text as it is.
    replace_all({{"", "z"}}, same);
    EXPECT_EQ(same, "abc");
}

TEST_F(ButtonTest, TheImageAndTextButtonDrawsTheLookOfEachState) {
    resources.add_font("menu/buttons/big/font", new BoxFont);
    // Each picture has about half the brightness of its state's text colour, for example 0x000080
    // under 0x0000FF, so a pixel tells whether it came from the picture or from a letter.
    const std::uint32_t colours[4] = {0xFF000080u, 0xFF008000u, 0xFF800000u, 0xFF404040u};
    const char* looks[4] = {"normal", "active", "selected", "disabled"};
    for (int i = 0; i < 4; ++i) resources.add_picture(std::string("menu/buttons/big/") + looks[i], 6, 3, colours[i]);
    ImageTextPushButton button(&root, "menu/screen/styled");
    EXPECT_EQ(button.dimensions(), (Dimensions2<int>(60, 30)));
    EXPECT_EQ(button.text(), L"OK");
    const std::uint32_t text_colours[4] = {0x0000FFu, 0x00FF00u, 0xFFFF00u, 0x808080u};
    // Each call draws on a fresh canvas, so nothing of the previous state can satisfy the checks.
    // The button draws in its own coordinates, so its position of (100, 100) plays no part here.
    // The text is centred: (60 - 20) / 2 gives x 20 and (30 - 20) / 2 gives y 5. Column 28 lies in
    // the gap between the two letter boxes.
    auto draw_state = [&](int state) {
        Canvas canvas(60, 30);
        Lyra::Graphics graphics(&canvas.image);
        button.draw(&graphics);
        EXPECT_TRUE(canvas.near(2, 2, colours[state] & 0xFFFFFFu)) << state;  // the picture stretched
        EXPECT_TRUE(canvas.near(58, 28, colours[state] & 0xFFFFFFu)) << state;
        // "OK" is 20 wide and 20 high: from x 20, the boxes from y 5 to the baseline at 21.
        EXPECT_EQ(canvas.rgb(21, 10), text_colours[state]) << state;
        EXPECT_EQ(canvas.rgb(31, 10), text_colours[state]) << state;
        EXPECT_FALSE(canvas.rgb(28, 10) == text_colours[state]) << state;
    };
    // The index follows the order of the looks: 0 normal, 1 active, 2 selected, 3 disabled.
    // Disabling comes last, while the button is still pressed, and its look replaces the selected
    // one.
    draw_state(0);
    router.move({&button}, 110, 110);
    draw_state(1);
    router.press({&button});
    draw_state(2);
    button.disable();
    draw_state(3);
}

TEST_F(ButtonTest, AButtonWithoutASizeTakesItsContentsSizeAroundAFixedCentre) {
    resources.add_font("menu/buttons/free/font", new BoxFont);
    ImageTextPushButton button(&root, "menu/screen/sized");
    // The centre is fixed by this first size: (100 + 10, 50 + 10) is (110, 60). The later 40 x 30
    // look keeps it, so the corner moves to (110 - 20, 60 - 15), which is (90, 45).
    EXPECT_EQ(button.dimensions(), (Dimensions2<int>(20, 20)));  // "OK" in the box font
    EXPECT_EQ(button.position(), (Point2<int>(100, 50)));
    button.set_state_image(resources.add_picture("big_active", 40, 30, 0xFF00FF00u), BasicButton::active);
    router.move({&button}, 105, 55);
    Canvas canvas(40, 30);
    Lyra::Graphics graphics(&canvas.image);
    button.draw(&graphics);  // the active look is bigger: it grows around the same centre (110, 60)
    EXPECT_EQ(button.dimensions(), (Dimensions2<int>(40, 30)));
    EXPECT_EQ(button.position(), (Point2<int>(90, 45)));
}

TEST_F(ButtonTest, ALookWithoutAFontDrawsItsPictureAndNeverThrows) {
    resources.add_picture("menu/screen/mute/normal", 4, 4, 0xFFFF0000u);
    ImageTextPushButton button(&root, "menu/screen/mute");
    // A missing font is a null pointer and not an error, so drawing has to skip the text and still
    // show the picture.
    EXPECT_EQ(button.state_font(0), nullptr);
    Canvas canvas(40, 20);
    Lyra::Graphics graphics(&canvas.image);
    EXPECT_NO_THROW(button.draw(&graphics));
    EXPECT_NO_THROW(button.draw(&graphics));
    EXPECT_TRUE(canvas.near(20, 10, 0xFF0000u));
    // Drawn every frame, reported once.
    EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), "Font not found: menu/screen/mute/normal/font"), 1);
}

TEST_F(ButtonTest, TheTextIsDrawnUnderTheContextsClipNotAnEmptyOne) {
    // The test keeps the font pointer to read back the clip that the font was handed during the
    // draw.
    auto* font = new BoxFont;
    resources.add_font("menu/screen/own/font", font);
    ImageTextPushButton button(&root, "menu/screen/own");
    Canvas canvas(40, 20);
    Lyra::Graphics graphics(&canvas.image);
    button.draw(&graphics);
    EXPECT_EQ(font->last_clip, graphics.mClipRect);
    // The comparison above would also hold if both rectangles were empty, so the clip is checked
    // against the canvas size as well.
    EXPECT_EQ(font->last_clip, Lyra::Rect(0, 0, 40, 20));
}

// The font is registered for the node itself and not for "normal" or "active", so the looks fall
// back to it. The text starts at x (40 - 20) / 2 = 10, which puts (11, 10) inside the first
// letter. State 7 is past the four states and gives null.
TEST_F(ButtonTest, AnOwnStyleTakesItsStateFontsAndColours) {
    resources.add_font("menu/screen/own/font", new BoxFont);
    ImageTextPushButton button(&root, "menu/screen/own");
    Canvas canvas(40, 20);
    Lyra::Graphics graphics(&canvas.image);
    button.draw(&graphics);
    EXPECT_EQ(canvas.rgb(11, 10), 0xFFFFFFu);
    EXPECT_EQ(button.content_size(), (Dimensions2<int>(20, 20)));
    EXPECT_EQ(button.state_image(7), nullptr);
}

TEST_F(ButtonTest, TheImagePushButtonStretchesTheImageOfItsState) {
    const char* looks[4] = {"normal", "active", "selected", "disabled"};
    const std::uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) resources.add_picture(std::string("menu/screen/picture/") + looks[i], 2, 2, colours[i]);
    ImagePushButton button(&root, "menu/screen/picture");
    // The far corner is read because a 2 x 2 picture drawn without stretching would not reach (19,
    // 9). The checks mask off the low four bits of each channel, so small rounding in the scaling
    // does not matter.
    auto shown = [&] {
        Canvas canvas(20, 10);
        Lyra::Graphics graphics(&canvas.image);
        button.draw(&graphics);
        return canvas.rgb(19, 9);
    };
    EXPECT_EQ(shown() & 0xF0F0F0u, 0x0000F0u);
    router.move({&button}, 5, 5);
    EXPECT_EQ(shown() & 0xF0F0F0u, 0x00F000u);
    router.press({&button});
    EXPECT_EQ(shown() & 0xF0F0F0u, 0xF00000u);
    router.release({&button});
    EXPECT_EQ(shown() & 0xF0F0F0u, 0x00F000u);
    button.disable();
    EXPECT_EQ(shown() & 0xF0F0F0u, 0xF0F000u);
}

TEST_F(ButtonTest, TheCheckButtonTogglesOnAReleaseOverItBeforeTheClick) {
    const char* looks[8] = {"normal", "active", "selected", "disabled",
                            "checked-normal", "checked-active", "checked-selected", "checked-disabled"};
    std::vector<Lyra::Image*> images;
    // Each picture gets its own blue value, (i + 1) * 0x10, so the last one, checked-disabled, is
    // 0x80. The checked looks follow the plain ones: the index is the state plus 4 when checked,
    // so checked and active is 5.
    for (int i = 0; i < 8; ++i) {
        images.push_back(resources.add_picture(std::string("menu/screen/check/") + looks[i], 4, 4,
                                               0xFF000000u | static_cast<std::uint32_t>((i + 1) * 0x10)));
    }
    ImageCheckButton check(&root, "menu/screen/check");
    check.set_on_change([&](bool on) { log.push_back(on ? "on" : "off"); });
    check.set_on_click([&] { log.push_back("click"); });
    EXPECT_EQ(check.current_image(), images[0]);
    router.move({&check}, 2, 2);
    router.press({&check});
    EXPECT_EQ(check.current_image(), images[2]);
    router.release({&check});
    EXPECT_EQ(log, (std::vector<std::string>{"on", "click"}));
    EXPECT_EQ(check.current_image(), images[5]);  // checked and active

    // The button is already checked here. Leaving it before the release turns it back to the
    // normal state, so the picture is number 4, checked and normal, and the log gains neither a
    // change nor a click.
    router.press({&check});
    router.move({&check}, 50, 50);
    router.release({&check});  // released off the button: no toggle
    EXPECT_TRUE(check.is_checked());
    EXPECT_EQ(check.current_image(), images[4]);
    check.set_checked(true);
    EXPECT_EQ(log.size(), 2u);  // the same state tells nobody

    check.disable();
    Canvas canvas(10, 10);
    Lyra::Graphics graphics(&canvas.image);
    check.draw(&graphics);  // at its own size from the corner, not stretched
    EXPECT_TRUE(canvas.near(1, 1, 0x80u));  // the checked-disabled look
    // The picture covers 4 x 4 pixels of the 20 x 10 button, so (6, 6) stays untouched.
    EXPECT_EQ(canvas.argb(6, 6), 0u);
}

}  // namespace
}  // namespace gui_test
