// The mouse-transparency switch of the statics.
#include "lyra/gui/basic_static.hpp"

namespace tolva::lyra {

void BasicStatic::set_mouse_transparent(bool transparent) {
    if (transparent) {
        impl()->mFlagsModifier = {0, Lyra::WIDGETFLAGS_ALLOW_MOUSE};
    } else {
        impl()->mFlagsModifier = {Lyra::WIDGETFLAGS_ALLOW_MOUSE, 0};
    }
}

}  // namespace tolva::lyra
