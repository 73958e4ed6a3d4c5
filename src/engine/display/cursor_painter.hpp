// How the display driver draws the software cursor's picture. The driver knows the picture only
// as an Image*; the images that can draw themselves into a surface are their own subsystem, so
// the application hands the driver a painter that knows them.
#pragma once

#include "platform/display_surface.hpp"

namespace Lyra {

class Image;

class CursorPainter {
public:
    virtual ~CursorPainter() = default;
    // The picture's size in pixels; at most the 64 x 64 cursor cell is drawn.
    virtual platform::Point PictureSize(const Image* picture) const = 0;
    // Draws the picture with its top left corner at `at` on the (locked-free) target surface,
    // clipped to the surface.
    virtual void Draw(const Image* picture, platform::Surface& target, platform::Point at) const = 0;
};

}  // namespace Lyra
