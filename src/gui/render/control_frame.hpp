// The white frame around a control's rectangle that "debug/@draw_control_rect" asks for; the
// campaign map's buttons and the trophy room's tiles draw it alike.
#pragma once

namespace Lyra {
class Graphics;
}

namespace tolva::orx::gui {

// Drawn in the coordinates the graphics context is in.
void draw_control_frame(Lyra::Graphics* graphics, int x, int y, int width, int height);

}  // namespace tolva::orx::gui
