// A static that fills a rectangle with one colour: the dimming layer under a modal screen.
#pragma once

#include <string>

#include "engine/graphics/color.hpp"
#include "engine/support/rect.hpp"
#include "lyra/gui/basic_static.hpp"

namespace tolva::lyra {

class StaticFillRect : public BasicStatic {
public:
    explicit StaticFillRect(const std::string& skin_path) : BasicStatic(skin_path) {}
    StaticFillRect(Control* parent, const std::string& skin_path) : BasicStatic(parent, skin_path) {}
    explicit StaticFillRect(Control* parent) : BasicStatic(parent, std::string()) {}
    ~StaticFillRect() override = default;

    void draw(Lyra::Graphics* graphics) override;

    void set_color(const Lyra::Color& color);
    const Lyra::Color& color() const { return color_; }
    // Stores the rectangle and gives the control its size.
    void set_fill_rect(const Lyra::Rect& rect);
    const Lyra::Rect& fill_rect() const { return fill_; }
    math::Dimensions2<int> fill_size() const { return {fill_.mWidth, fill_.mHeight}; }

private:
    Lyra::Color color_{0, 0, 0, 255};
    Lyra::Rect fill_;
};

}  // namespace tolva::lyra
