// An image-drawn slider: a track of two caps and a tiled middle, and a thumb; a value
// from 0 to 1 chosen by clicking the track or dragging the thumb, reported to its listener while
// dragging and at every release.
#pragma once

#include "engine/widgets/widget.hpp"

namespace Lyra {

class Image;

class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void SliderValueChanged(int id, double value) {
        (void)id;
        (void)value;
    }
};

class Slider : public Widget {
public:
    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    void Draw(Graphics* graphics) override;
    void MouseDown(int x, int y, int clickCount) override;
    using Widget::MouseDown;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y) override;
    using Widget::MouseUp;
    void MouseLeave() override;

    // Clamped to 0..1; the listener is not told.
    virtual void SetValue(double value);
    virtual bool HasTransparencies();

    SliderListener* mListener = nullptr;
    double mValue = 0.0;
    int mId = 0;
    Image* mTrackImage = nullptr;  // not owned
    Image* mThumbImage = nullptr;  // not owned
    bool mDragging = false;
    int mGrabX = 0;
    int mGrabY = 0;
    bool mHorizontal = true;

private:
    int ThumbX() const;
    int ThumbY() const;
    bool IsOnThumb(int x, int y) const;
    void SetCursorKind(int kind);
};

}  // namespace Lyra
