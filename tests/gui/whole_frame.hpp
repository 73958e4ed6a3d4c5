// The frame a screen drawn only where it was marked must match: every top-level widget drawn
// whole onto a clear canvas of the logical screen, by the frame's own draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/graphics/memory_image.hpp"
#include "engine/support/rect.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace game_test {

// Makes the canvas the manager's screen, holding the logical screen unplaced, for as long as it
// lives.
class CanvasAsScreen {
public:
    CanvasAsScreen(Lyra::WidgetManager& manager, Lyra::MemoryImage& canvas)
        : manager_(manager), screen_(manager.mScreenImage), placed_(manager.mMouseDestRect) {
        manager.mScreenImage = &canvas;
        manager.mMouseDestRect = Lyra::Rect(0, 0, canvas.GetWidth(), canvas.GetHeight());
    }
    ~CanvasAsScreen() {
        manager_.mScreenImage = screen_;
        manager_.mMouseDestRect = placed_;
    }
    CanvasAsScreen(const CanvasAsScreen&) = delete;
    CanvasAsScreen& operator=(const CanvasAsScreen&) = delete;

private:
    Lyra::WidgetManager& manager_;
    Lyra::Image* screen_;
    Lyra::Rect placed_;
};

inline void draw_whole(Lyra::WidgetManager& manager, Lyra::MemoryImage& canvas, int width, int height) {
    canvas.Create(width, height);
    canvas.SetImageMode(false, false);
    canvas.Clear();
    Lyra::Image* const drawn_on = manager.mScreenImage;
    manager.mScreenImage = &canvas;
    for (Lyra::Widget* widget : manager.mChildren) {
        widget->mDirty = true;
        widget->mDirtyPartOnly = false;
    }
    manager.DrawFrame();
    manager.mScreenImage = drawn_on;
}

// Pixels whose colour differs (alpha aside).
inline int pixels_unlike(Lyra::MemoryImage& a, Lyra::MemoryImage& b) {
    const int count = a.GetWidth() * a.GetHeight();
    int unlike = 0;
    for (int i = 0; i < count; ++i) unlike += ((a.GetBits()[i] ^ b.GetBits()[i]) & 0xFFFFFFu) != 0 ? 1 : 0;
    return unlike;
}

// Updates the manager and draws what is marked; whether anything was drawn. The drawn area counts
// this frame's draw alone.
inline bool draw_marked_frame(Lyra::WidgetManager& manager) {
    manager.UpdateFrame();
    manager.mDrawnArea = Lyra::Rect();
    return manager.DrawFrame();
}

// A frame drawn as marked onto the canvas: drawn over less than the screen's `whole` rect, and
// pixel for pixel what a whole drawing of every screen makes.
inline void expect_marked_frame_as_whole(Lyra::WidgetManager& manager, Lyra::MemoryImage& canvas,
                                         const Lyra::Rect& whole) {
    const int drawn_pixels = manager.mDrawnArea.mWidth * manager.mDrawnArea.mHeight;
    EXPECT_LT(drawn_pixels, whole.mWidth * whole.mHeight) << "the screen drawn whole";
    Lyra::MemoryImage whole_drawing;
    draw_whole(manager, whole_drawing, canvas.GetWidth(), canvas.GetHeight());
    EXPECT_EQ(pixels_unlike(canvas, whole_drawing), 0) << "pixels unlike a whole drawing";
}

}  // namespace game_test
