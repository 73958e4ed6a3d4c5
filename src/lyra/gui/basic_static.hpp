// The base of the statics: controls that show something and take no input of their own.
#pragma once

#include <string>

#include "lyra/gui/control.hpp"

namespace tolva::lyra {

class BasicStatic : public Control {
public:
    BasicStatic() = default;
    explicit BasicStatic(const std::string& skin_path) : Control(skin_path) {}
    BasicStatic(Control* parent, const std::string& skin_path) : Control(parent, skin_path) {}
    ~BasicStatic() override = default;

    // true lets the mouse pass through the control and its children on the engine road.
    void set_mouse_transparent(bool transparent);
};

}  // namespace tolva::lyra
