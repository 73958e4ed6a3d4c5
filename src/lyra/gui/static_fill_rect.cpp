// The filled rectangle: not limited to the control's own area, so a dimming layer covers the
// whole playfield whatever size its control has.
#include "lyra/gui/static_fill_rect.hpp"

#include "engine/graphics/graphics.hpp"

namespace tolva::lyra {

void StaticFillRect::draw(Lyra::Graphics* graphics) {
    graphics->SetDrawMode(0);
    graphics->SetColor(color_);
    graphics->ClearClipRect();
    graphics->FillRect(fill_);
}

void StaticFillRect::set_color(const Lyra::Color& color) {
    color_ = color;
    // A translucent fill (a dimming layer) lets what lies under it show: that is drawn again with it.
    impl()->mHasAlpha = color.mAlpha < 255;
    impl()->InvalidateAll();
}

void StaticFillRect::set_fill_rect(const Lyra::Rect& rect) {
    fill_ = rect;
    set_dimensions({rect.mWidth, rect.mHeight});
    mark_dirty();
}

}  // namespace tolva::lyra
