// Triangle and line rasterisation of the reference 3D device: which pixels a primitive covers and
// the attributes at each, handed to the span loop chosen for the device's current states.
#pragma once

#include "platform/device3d.hpp"
#include "platform/reference3d/linear_spans.hpp"

namespace platform::reference3d {

// Everything one draw needs; `clip` is the viewport already clipped to the target.
struct RasterState {
    RenderTarget target;
    Rect3D clip;
    const Texture3D* texture = nullptr;
    SpanFunction spans[3] = {};  // by ColourMode
    // The same spans' parts, where a part can be shaded alone (null where it cannot): pixels of
    // `hidden` are then left out of the spans.
    SpanPartFunction parts[3] = {};
    const HiddenSpans* hidden = nullptr;
};

// The span loops for the device's states, one per ColourMode, chosen once per draw, and their
// part loops where they have them.
void select_spans(TargetFormat format, const Texture3D* texture, TextureFilter filter, TextureAddress address,
                  BlendMode blend, SpanFunction (&spans)[3], SpanPartFunction (&parts)[3]);

// Covers the pixels whose centres (integer coordinates) lie inside, ties owned by top and left
// edges, so triangles sharing an edge cover each pixel on it once. Either winding draws.
void draw_triangle(const RasterState& state, const Vertex3D& a, const Vertex3D& b, const Vertex3D& c);

// How far the second triangle's planes may lie from the first's, anywhere over a quad, for the quad
// to be drawn with the first's alone: in texels of the bound texture, and in colour levels.
constexpr double kQuadTexelTolerance = 1.0 / 1024.0;
constexpr double kQuadColourTolerance = 1.0 / 1024.0;

// The quad a, b, c, d (in outline order) made of the triangles a, b, d and d, b, c, drawn as one
// polygon when its outline is strictly convex and the two triangles' colour and texture mappings
// are one affine mapping (within the tolerances above): one span per row instead of two, the same
// pixels covered, each shaded from the planes of a, b, d. Returns false, having drawn nothing,
// when the quad is not such a one.
bool draw_quad(const RasterState& state, const Vertex3D& a, const Vertex3D& b, const Vertex3D& c, const Vertex3D& d);

// One pixel per step along the longer axis, from the pixel nearest the start up to but not
// including the pixel nearest the end, so the segments of a strip do not draw their joints twice.
void draw_line(const RasterState& state, const Vertex3D& a, const Vertex3D& b);

}  // namespace platform::reference3d
