// The painter the display driver draws the software cursor with: the cursor picture (a memory or
// surface image) composed by its alpha over the cursor area in the screen's pixel format.
#pragma once

#include "engine/display/cursor_painter.hpp"

namespace Lyra {

// Stateless: one instance serves every driver. Pictures that are not memory images draw nothing.
const CursorPainter& ImageCursorPainter();

}  // namespace Lyra
