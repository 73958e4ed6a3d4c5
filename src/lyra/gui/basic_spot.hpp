// The base of every spot: a lightweight drawable (text, picture, frame animation) that a control
// or renderer keeps inside itself and draws and advances from its own draw and update, in its own
// coordinates. A spot is not a widget: it takes no input and the widget tree never sees it.
#pragma once

#include <memory>

#include "base/values/point2.hpp"
#include "base/values/rect.hpp"

namespace Lyra {
class Graphics;
}

namespace tolva::lyra {

class BasicSpot {
public:
    BasicSpot();
    virtual ~BasicSpot();
    BasicSpot(const BasicSpot&) = delete;
    BasicSpot& operator=(const BasicSpot&) = delete;

    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool is_visible() const;

    // Calls on_moved even when the position is unchanged.
    void set_position(math::Point2<int> position);
    math::Point2<int> position() const;
    void set_dimensions(math::Dimensions2<int> size);
    math::Dimensions2<int> dimensions() const;
    void set_rect(const math::Rect<int>& rect);
    math::Rect<int> rect() const;

    // draw when visible.
    void render(Lyra::Graphics* graphics);
    // update whether visible or not; true when the look changed during the step.
    bool advance(float seconds);

protected:
    virtual void draw(Lyra::Graphics* graphics);
    virtual bool update(float seconds);
    virtual void on_moved();
    virtual void on_resized();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
