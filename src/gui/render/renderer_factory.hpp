// The look of every object the logic creates: the image and shadow properties it carries and the
// renderers (with tail and shining effects) that draw it, appended to the desktop's list.
#pragma once

#include <memory>
#include <string>

#include "gui/render/renderer_list.hpp"

namespace tolva::orx::logic {
class Ball;
}

namespace tolva::orx::gui {

// The Game's object-added callback; an object of no drawn class, or one already gone, gets nothing.
void create_renderers(RendererHost& desktop, const std::weak_ptr<logic::Obj>& object);
// The Game's object-changed callback: the object's renderers are replaced by a fresh set. When
// no renderer in the list was bound to it, nothing is made.
void recreate_renderers(RendererHost& desktop, RendererList& list, const logic::Obj* object);

// The skin image of a ball and its turning rate in radians per second.
struct BallLook {
    std::string image_name;
    float spin = 0.0f;
};
BallLook ball_look(const logic::Ball& ball);

}  // namespace tolva::orx::gui
