// Where a texture shows: the convex outline of its texels with any alpha, and the pixels a textured
// triangle can change through it. An animated mesh's picture is often a round thing in a square
// texture (a turning sunburst): the screen need only be drawn again where its texels land, not
// over the whole box of its turned square.
#pragma once

#include <optional>
#include <vector>

#include "a3d/bounds.hpp"
#include "engine/graphics/image.hpp"

namespace Lyra {
class MemoryImage;
}

namespace tolva::lyra::a3d {

struct TexturePoint {
    float u = 0.0f;
    float v = 0.0f;
};

struct ShownOutline {
    // The texture may show anywhere: a texel on its edge shows (sampling past the edge may wrap or
    // clamp to it), or its pixels cannot be read.
    bool whole = true;
    // Otherwise a convex polygon in texture coordinates (0 to 1 across the texture), anticlockwise in
    // texel rows; empty when no texel shows. It holds every texel with alpha, each grown by one
    // texel on every side for the filter's reach.
    std::vector<TexturePoint> corners;
};

ShownOutline shown_outline(Lyra::MemoryImage& texture);

// The bounds of the pixels that the triangle, drawn in the normal blend, can change: those of its
// vertices where the outline is whole or the triangle's coordinates leave the texture; nullopt
// where none of its texels show.
std::optional<Bounds> shown_bounds(const Lyra::TriVertex (&triangle)[3], const ShownOutline& outline);

}  // namespace tolva::lyra::a3d
