// Polygon clipping for the software triangle rasteriser: one triangle cut against the four sides
// of the clip rectangle, the new vertices taken from a static pool that each triangle reuses.
#pragma once

namespace Lyra {

struct TriVertex;

// Most pointers an output list can hold, the closing null included.
constexpr int kSoftwareClipListSize = 64;

// Cuts the triangle (a, b, c) to left <= x <= right, top <= y <= bottom and writes the polygon to
// out (at least kSoftwareClipListSize entries) with a null after the last vertex. Returns its
// vertex count, or 0 when a side leaves fewer than three. New vertices live in a static pool that
// the next call reuses; a coordinate cut at a side lies exactly on it.
int SoftwareClipPolygon(const TriVertex** out, const TriVertex* a, const TriVertex* b, const TriVertex* c,
                        float left, float right, float top, float bottom);

}  // namespace Lyra
