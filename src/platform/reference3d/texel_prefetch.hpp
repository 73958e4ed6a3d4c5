// The texels a filtered draw reads, asked of memory before it starts. A turned or scaled
// picture's samples cross its texel rows aslant, a few texels of each row per pixel row, which the
// processor's own prefetching does not follow; and between frames, while the loop waits for the
// next refresh, other work takes the caches, so each of those reads would wait on memory in turn.
// Read up front, a cache line at a time, the loads overlap. No pixel changes.
#pragma once

#include <optional>
#include <span>

#include "platform/device3d.hpp"

namespace platform::reference3d {

// Whether draws ask for their texels ahead; they do unless held back.
bool texel_prefetch();

// Holds the asking back (or lets it happen again) for the whole process, so that a benchmark can
// time the draws both ways; returns the former setting.
bool allow_texel_prefetch(bool allowed);

// The texels from (x0, y0) to (x1, y1), corners included, in the range of the texture's bordered
// copy (-1 to its width and height).
struct TexelBox {
    int x0, y0, x1, y1;
    bool operator==(const TexelBox&) const = default;
};

// The part of a width x height texture that samples at the vertices' texture coordinates, and
// between them, can reach. Coordinates of any value are taken: those outside the texture, or not
// numbers at all, reach its edge. None for no vertices, or for a part larger than the caches
// would keep.
std::optional<TexelBox> texels_reached(int width, int height, std::span<const Vertex3D> vertices);

// Reads that part of `texture` (and its clear blocks) into the caches.
void prefetch_texels(const Texture3D& texture, std::span<const Vertex3D> vertices);

}  // namespace platform::reference3d
