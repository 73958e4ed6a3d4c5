// Recognising a mesh piece that is only a picture: two triangles covering an axis-aligned
// rectangle on whole pixels whose texels map one to one onto the pixels, unturned, unscaled and
// unmirrored, with no vertex tint. Such a piece is drawn as a plain picture draw, an exact copy,
// instead of through the triangle filler, which costs several times as much per pixel for the
// full-screen backdrops and logos that animated backgrounds are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/graphics/image.hpp"
#include "engine/support/rect.hpp"

namespace tolva::lyra::a3d {

struct PlainPicturePlace {
    // The destination's top-left corner before the context's translation.
    int x = 0;
    int y = 0;
    // The part of the texture shown; it lies inside the texture.
    Lyra::Rect source;
};

// Where the triangles (count vertices, three to a triangle, as the renderer hands them to the
// context) show the texture as a plain picture; nothing when they do anything else. The context's
// translation must be whole pixels too, or the picture would land elsewhere than the triangles.
// draw_color is the context's packed colour, which the picture draw is tinted with: vertices
// without a colour take it on every road too, but a white vertex colour replaces it on the 3D road
// and is multiplied by it in software, so white vertices are a plain picture only under white.
std::optional<PlainPicturePlace> plain_picture_place(const Lyra::TriVertex* vertices, std::size_t count,
                                                     int texture_width, int texture_height, float translate_x,
                                                     float translate_y, std::uint32_t draw_color);

}  // namespace tolva::lyra::a3d
