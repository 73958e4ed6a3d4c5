// The skinned edit box: placed, coloured and given its font by its node, drawn over a background
// picture or colour, its change callback once per update, a character past Latin-1 kept whole,
// and the registry's ids and bridge.
#include <gtest/gtest.h>

#include <string>

#include "lyra/gui/edit_box.hpp"
#include "skinned_fixture.hpp"

namespace gui_test {
namespace {

using tolva::lyra::EditBox;

const char* const kEditSkin =
    "<login>"
    "<edit position=\"20,10\" dimensions=\"100,24\">"
    "<background color=\"0,0,255\"/><border color=\"255,0,0\"/><text color=\"255,255,255\"/>"
    "</edit>"
    "<bare position=\"0,0\" dimensions=\"50,24\"/>"
    "<pictured position=\"0,0\" dimensions=\"50,24\"><background color=\"0,0,255\"/></pictured>"
    "</login>";

class EditBoxTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        resources.add_font("menu/login/edit/font", new BoxFont);
        install(kEditSkin);
    }
};

TEST_F(EditBoxTest, TheNodePlacesColoursAndFontsTheBox) {
    EditBox box(&manager, "menu/login/edit");
    EXPECT_EQ((std::vector<int>{box.mX, box.mY, box.mWidth, box.mHeight}), (std::vector<int>{20, 10, 100, 24}));
    EXPECT_TRUE(manager.HasWidget(&box));
    box.set_text(L"ab");
    Canvas canvas(200, 100);
    Lyra::Graphics graphics(&canvas.image);
    manager.DrawAllTo(&graphics);
    EXPECT_EQ(canvas.rgb(20, 10), 0xFF0000u);  // the outline
    EXPECT_EQ(canvas.rgb(22, 12), 0x0000FFu);  // the background
    EXPECT_EQ(canvas.rgb(25, 20), 0xFFFFFFu);  // the first character's box, 4 pixels in
    EXPECT_EQ(canvas.rgb(33, 20), 0x0000FFu);  // the gap between the two boxes
}

TEST_F(EditBoxTest, WithoutColoursTheBoxIsTransparentAndAPictureHidesTheColours) {
    Lyra::MemoryImage* picture = resources.add_picture("menu/login/pictured", 50, 24, 0xFF00FF00u);
    install(kEditSkin);
    EditBox bare(&manager, "menu/login/bare");
    Canvas canvas(60, 30);
    Lyra::Graphics graphics(&canvas.image);
    bare.Draw(&graphics);
    EXPECT_EQ(canvas.argb(0, 0), 0u);
    EXPECT_EQ(canvas.argb(25, 12), 0u);

    EditBox pictured(&manager, "menu/login/pictured");
    ASSERT_NE(picture, nullptr);
    Canvas over(60, 30);
    Lyra::Graphics over_graphics(&over.image);
    pictured.Draw(&over_graphics);
    EXPECT_TRUE(over.near(0, 0, 0x00FF00u));  // no outline over the picture
    EXPECT_TRUE(over.near(25, 12, 0x00FF00u));
}

TEST_F(EditBoxTest, TheChangeCallbackRunsOncePerUpdateThatSawTheTextChange) {
    EditBox box(&manager, "menu/login/edit");
    int calls = 0;
    std::wstring seen;
    box.set_callback([&] {
        ++calls;
        seen = box.text();
    });
    box.set_focus();
    manager.CharInput(L'a');
    box.Update();
    EXPECT_EQ(calls, 1);
    manager.CharInput(L'b');
    manager.CharInput(L'c');
    box.Update();
    box.Update();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, L"abc");
    // A letter past Latin-1 reaches the text whole.
    manager.CharInput(L'\x416');
    box.Update();
    EXPECT_EQ(box.text(), L"abc\x416");
}

TEST_F(EditBoxTest, IdsFollowEachOtherAndTheBridgeAsksOnlyLiveBoxes) {
    auto first = std::make_unique<EditBox>(&manager);
    EditBox second(&manager);
    EXPECT_EQ(second.mId, first->mId + 1);
    const int gone = first->mId;
    Lyra::EditListener* bridge = second.mListener;
    EXPECT_TRUE(bridge->AcceptKey(second.mId, 65));
    first.reset();
    EXPECT_TRUE(manager.HasWidget(&second));
    EXPECT_FALSE(bridge->AcceptKey(gone, 65));
    EXPECT_EQ(second.mWidth, 0);  // a box without a node has no size until resized
}

}  // namespace
}  // namespace gui_test
