// The drawing context on the display's 3D draw target: it knows the target, and a sub-pixel
// transform draw there always takes the matrix blit, which the 3D device turns and scales
// without cost, while the whole-pixel form keeps the cheaper simple draws.
#include <gtest/gtest.h>

#include "../display/d3d_test_support.hpp"
#include "engine/graphics/graphics.hpp"
#include "graphics_support.hpp"

namespace {

using graphics_support::Number;
using graphics_support::Text;
using Lyra::Graphics;
using Lyra::Rect;
using Lyra::Transform2D;

// The driver's draw surface wrapped like the screen image, with the blits the transform draws
// end in written down instead of drawn.
class RecordingScreen : public Lyra::DDImage {
public:
    explicit RecordingScreen(Lyra::DDInterface& driver) : DDImage(&driver) {
        SetSurface(driver.GetDrawSurface());
    }
    void BltMatrix(Lyra::Image*, float x, float y, const Lyra::Matrix3x3&, const Rect&, const Lyra::Color&,
                   int, const Rect& source, bool) override {
        calls.push_back("BltMatrix " + Number(x) + " " + Number(y) + " src " + Text(source));
    }
    void BltRotated(Lyra::Image*, float x, float y, const Rect& source, const Rect&, const Lyra::Color&, int,
                    double, float, float) override {
        calls.push_back("BltRotated " + Number(x) + " " + Number(y) + " src " + Text(source));
    }
    void BltF(Lyra::Image*, float x, float y, const Rect& source, const Rect&, const Lyra::Color&,
              int) override {
        calls.push_back("BltF " + Number(x) + " " + Number(y) + " src " + Text(source));
    }
    void Blt(Lyra::Image*, int x, int y, const Rect& source, const Lyra::Color&, int) override {
        calls.push_back("Blt " + std::to_string(x) + " " + std::to_string(y) + " src " + Text(source));
    }
    graphics_support::Calls calls;
};

TEST(GraphicsOn3DTarget, SubPixelTransformsTakeTheMatrixBlitThere) {
    d3d_test::Rig3D rig(8, 8);
    ASSERT_EQ(rig.initResult, Lyra::DDInterface::RESULT_OK);
    RecordingScreen screen(rig.driver());
    ASSERT_TRUE(screen.Check3D());
    Graphics g(&screen);
    EXPECT_TRUE(g.mIs3D);
    EXPECT_TRUE(Graphics(g).mIs3D);

    graphics_support::RecordingImage picture(4, 4);
    Transform2D turned;
    turned.RotateRad(0.5f);
    Transform2D moved;
    moved.Translate(1, 1);
    g.DrawImageTransform(&picture, turned, 2.0f, 3.0f);
    g.DrawImageTransform(&picture, moved, 2.0f, 3.0f);
    g.DrawImageTransformF(&picture, turned, Rect(0, 0, 4, 4), 2.0f, 3.0f);
    g.DrawImageTransformF(&picture, moved, Rect(0, 0, 4, 4), 2.0f, 3.0f);
    EXPECT_EQ(screen.calls, (graphics_support::Calls{"BltMatrix 2 3 src 0 0 4 4", "BltMatrix 2 3 src 0 0 4 4",
                                                     "BltRotated 0 1 src 0 0 4 4", "Blt 1 2 src 0 0 4 4"}));
}

}  // namespace
