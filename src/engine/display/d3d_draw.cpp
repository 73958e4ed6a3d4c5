// The 3D renderer's drawing operations: images straight, mirrored, stretched, rotated or through a
// matrix, split over their texture pieces; untextured lines, rectangles and polygons; textured
// triangles; and the polygon clipping against rectangles and texture pieces they rely on.
// Straight and transformed images and filled rectangles sit half a pixel up and left, so that the
// device's pixel centres (on whole coordinates) meet the texel centres.
#include <algorithm>
#include <cmath>

#include "engine/support/transform2d.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

// Only the single-texture path of DrawTriangles uses this limit. At three vertices a triangle a
// full batch holds 300 vertices, so 250 triangles go out as draws of 100, 100 and 50.
constexpr int kBatchTriangles = 100;

// Each channel is clamped before it is shifted, because a value above 255 would spill into the
// channel beside it. Alpha 255, red 300, green 0 and blue -5 pack to 0xFFFF0000.
std::uint32_t PackColor(const Color& color) {
    const auto channel = [](int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); };
    return channel(color.mAlpha) << 24 | channel(color.mRed) << 16 | channel(color.mGreen) << 8 |
           channel(color.mBlue);
}

// Fields not set here, such as z, keep whatever platform::Vertex3D gives a new vertex. Untextured
// callers leave u and v at 0.
platform::Vertex3D MakeVertex(float x, float y, std::uint32_t color, float u = 0.0f, float v = 0.0f) {
    platform::Vertex3D vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.diffuse = color;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// The device answers only yes or no, so a refused draw is passed on as kD3DInvalidParams with the
// name of the call. The TextureSet methods must write Lyra::Draw to reach this function, since
// their own Draw member hides it.
void Draw(platform::Device3D& device, platform::PrimitiveKind kind,
          std::span<const platform::Vertex3D> vertices, const char* call) {
    if (!device.draw(kind, vertices)) CheckD3DResult(kD3DInvalidParams, call);
}

float Component(const platform::Vertex3D& v, int component) {
    switch (component) {
        case VC_X:
            return v.x;
        case VC_Y:
            return v.y;
        case VC_Z:
            return v.z;
        case VC_U:
            return v.u;
        case VC_V:
            return v.v;
        default:
            return 0.0f;
    }
}

// One pass of polygon clipping against a single bound on one component. It walks the edges
// starting with the one from the last vertex to the first, adds a vertex where an edge crosses the
// bound and keeps each vertex that is inside. The two lists must be different objects, because the
// output is cleared before the input is read.
template <typename Inside>
void ClipPolygon(int component, float bound, const VertexList& in, VertexList& out, Inside inside) {
    out.clear();
    if (in.size() < 2) return;
    const platform::Vertex3D* prev = &in.back();
    for (const platform::Vertex3D& cur : in) {
        const float p = Component(*prev, component);
        const float c = Component(cur, component);
        const bool prevIn = inside(p);
        const bool curIn = inside(c);
        // The ends lie on different sides of the bound, so their values differ and the divisor is
        // not zero. With the bound at 10 and an edge from 4 to 16, t is 6 / 12 = 0.5. The crossing
        // goes in before the current vertex to keep the outline in order.
        if (prevIn != curIn) out.push_back(InterpolateVertex(*prev, cur, (bound - p) / (c - p)));
        if (curIn) out.push_back(cur);
        prev = &cur;
    }
}

// The source rectangle cut to the picture the textures were made from.
Rect ClipToPicture(const Rect& rect, const TextureSet& set) {
    return rect.Intersection(Rect(0, 0, set.mImageWidth, set.mImageHeight));
}

// Walks the pieces that hold the rectangle, row by row: each call gets the piece's texture, the
// part's offset from the rectangle's top-left, its size and its texture coordinates.
template <typename Visit>
void ForEachPiece(TextureSet& set, const Rect& rect, Visit visit) {
    const int right = rect.mX + rect.mWidth;
    const int bottom = rect.mY + rect.mHeight;
    for (int y = rect.mY; y < bottom;) {
        int rowHeight = 0;
        for (int x = rect.mX; x < right;) {
            // The size goes in as everything still left and comes back as the part this piece
            // holds. If 300 pixels are wanted from x = 0 and the piece gives 256, the next call
            // asks for 44 from x = 256.
            int w = right - x;
            int h = bottom - y;
            float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
            platform::Texture3D* texture = set.GetPiece(x, y, w, h, u1, v1, u2, v2);
            // An empty part has to end the whole walk, since x or y would otherwise stop advancing
            // and the loops would not finish. Parts visited before that stay drawn.
            if (texture == nullptr || w <= 0 || h <= 0) return;
            visit(*texture, static_cast<float>(x - rect.mX), static_cast<float>(y - rect.mY),
                  static_cast<float>(w), static_cast<float>(h), u1, v1, u2, v2);
            x += w;
            // The row advances by the height of its last piece, so this relies on the pieces of
            // one row returning the same height.
            rowHeight = h;
        }
        y += rowHeight;
    }
}

// A triangle's texture coordinates as planes over the screen. Cutting a triangle at piece edges
// makes vertices off the device's vertex grid, which the device moves onto it keeping their
// coordinates: the texture then leans a hair, enough to keep a picture drawn at its own size off
// the device's exact paths. Moved onto the grid here, a vertex takes the coordinates of its new
// place instead.
struct TexturePlanes {
    // The reference vertex with its texture coordinates, then how much u and v change per pixel in
    // x and y. While valid is false the gradients mean nothing and U and V must not be used.
    double x0 = 0, y0 = 0, u0 = 0, v0 = 0, dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
    bool valid = false;

    double U(double x, double y) const { return u0 + dudx * (x - x0) + dudy * (y - y0); }
    double V(double x, double y) const { return v0 + dvdx * (x - x0) + dvdy * (y - y0); }
};

TexturePlanes PlanesOf(const platform::Vertex3D (&v)[3]) {
    const double e1x = static_cast<double>(v[1].x) - v[0].x, e1y = static_cast<double>(v[1].y) - v[0].y;
    const double e2x = static_cast<double>(v[2].x) - v[0].x, e2y = static_cast<double>(v[2].y) - v[0].y;
    const double area = e1x * e2y - e2x * e1y;
    // Corners on one line or on one spot have no area and so no unique plane. The default result
    // returned here has valid set to false.
    if (!std::isfinite(area) || area == 0.0) return {};
    const double du1 = static_cast<double>(v[1].u) - v[0].u, du2 = static_cast<double>(v[2].u) - v[0].u;
    const double dv1 = static_cast<double>(v[1].v) - v[0].v, dv2 = static_cast<double>(v[2].v) - v[0].v;
    TexturePlanes planes;
    planes.x0 = v[0].x, planes.y0 = v[0].y, planes.u0 = v[0].u, planes.v0 = v[0].v;
    planes.dudx = (du1 * e2y - du2 * e1y) / area, planes.dudy = (du2 * e1x - du1 * e2x) / area;
    planes.dvdx = (dv1 * e2y - dv2 * e1y) / area, planes.dvdy = (dv2 * e1x - dv1 * e2x) / area;
    // A very small area can still push a quotient out of range, so the gradients are checked as
    // well as the area.
    planes.valid = std::isfinite(planes.dudx) && std::isfinite(planes.dudy) && std::isfinite(planes.dvdx) &&
                   std::isfinite(planes.dvdy);
    return planes;
}

// Where the device draws a coordinate (the grid's steps are powers of two, so this is exact).
float OnVertexGrid(float p) {
    // Scales to grid steps, rounds to a whole step and scales back. On a grid of 16 steps per
    // pixel, for example, 3.3 is 52.8 steps, becomes 53 and returns as 3.3125.
    constexpr auto kSteps = static_cast<float>(platform::kVertexGridSteps);
    return std::nearbyint(p * kSteps) / kSteps;
}

}  // namespace

// ---- clipping ----

platform::Vertex3D InterpolateVertex(const platform::Vertex3D& a, const platform::Vertex3D& b, float t) {
    // Starting from a copy of the first vertex means that fields not blended below, such as z,
    // keep that vertex's value.
    platform::Vertex3D out = a;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.u = a.u + (b.u - a.u) * t;
    out.v = a.v + (b.v - a.v) * t;
    // Equal colours are already right in the copy, so the work per channel is skipped for polygons
    // of one colour.
    if (a.diffuse != b.diffuse) {
        std::uint32_t packed = 0;
        // The four bytes are blended one at a time, since blending the packed number would carry
        // from one channel into the next. Fractions are cut off: halfway between 0 and 255 gives
        // 127.
        for (int shift = 0; shift < 32; shift += 8) {
            const double ca = static_cast<double>(a.diffuse >> shift & 0xFF);
            const double cb = static_cast<double>(b.diffuse >> shift & 0xFF);
            const auto c =
                static_cast<std::uint32_t>(static_cast<int>(ca + static_cast<double>(t) * (cb - ca)));
            packed |= (c & 0xFF) << shift;
        }
        out.diffuse = packed;
    }
    return out;
}

// A value exactly on the lower bound counts as inside, while ClipPolygonMax treats its bound as
// outside.
void ClipPolygonMin(int component, float bound, const VertexList& in, VertexList& out) {
    ClipPolygon(component, bound, in, out, [bound](float value) { return value >= bound; });
}

// A vertex exactly on the upper bound is outside, yet its place survives when its neighbour is
// inside: from 0.5 to 1.0 with the bound at 1.0, t is 1 and the crossing lands on that vertex. A
// polygon lying wholly on the bound vanishes.
void ClipPolygonMax(int component, float bound, const VertexList& in, VertexList& out) {
    ClipPolygon(component, bound, in, out, [bound](float value) { return value < bound; });
}

// The passes swap the two lists as source and target, and their even number brings the result back
// into the caller's list. A polygon wholly outside leaves it empty.
void ClipToUnitSquare(VertexList& list) {
    VertexList scratch;
    ClipPolygonMin(VC_U, 0.0f, list, scratch);
    ClipPolygonMin(VC_V, 0.0f, scratch, list);
    ClipPolygonMax(VC_U, 1.0f, list, scratch);
    ClipPolygonMax(VC_V, 1.0f, scratch, list);
}

// The vertices must follow the outline of a convex shape, because the result is drawn as a fan
// from its first vertex. Four passes alternate between the two lists and end in b; fewer than
// three vertices left means nothing to draw.
void DrawClippedPolygon(platform::Device3D& device, const Rect& clip, const VertexList& list) {
    VertexList a;
    VertexList b;
    ClipPolygonMin(VC_X, static_cast<float>(clip.mX), list, a);
    ClipPolygonMin(VC_Y, static_cast<float>(clip.mY), a, b);
    ClipPolygonMax(VC_X, static_cast<float>(clip.mX + clip.mWidth), b, a);
    ClipPolygonMax(VC_Y, static_cast<float>(clip.mY + clip.mHeight), a, b);
    if (b.size() > 2)
        Draw(device, platform::PrimitiveKind::TriangleFan, {b.data(), b.size()}, "DrawPrimitive (Tri) 2");
}

// ---- the texture set's drawing ----

void TextureSet::Draw(platform::Device3D& device, float x, float y, const Rect& sourceRect,
                      std::uint32_t color) {
    // Cutting off a left or top part must not move the rest. A source rectangle from -10 with
    // width 50, drawn at x = 100, is cut to 0 to 40 and starts at 100 + 10 - 0.5 = 109.5.
    const Rect rect = ClipToPicture(sourceRect, *this);
    if (rect.mWidth <= 0 || rect.mHeight <= 0) return;
    // The clipped rectangle starts where its part of the picture would have been drawn.
    const float x0 = x + static_cast<float>(rect.mX - sourceRect.mX) - 0.5f;
    const float y0 = y + static_cast<float>(rect.mY - sourceRect.mY) - 0.5f;
    ForEachPiece(*this, rect,
                 [&](platform::Texture3D& texture, float lx, float ly, float w, float h, float u1, float v1,
                     float u2, float v2) {
                     const float px = x0 + lx;
                     const float py = y0 + ly;
                     // Strip order is top-left, bottom-left, top-right, bottom-right, which gives
                     // two triangles sharing a diagonal. Going round the outline instead would
                     // leave part of the rectangle uncovered.
                     const platform::Vertex3D strip[4] = {
                         MakeVertex(px, py, color, u1, v1), MakeVertex(px, py + h, color, u1, v2),
                         MakeVertex(px + w, py, color, u2, v1), MakeVertex(px + w, py + h, color, u2, v2)};
                     device.set_texture(&texture);
                     Lyra::Draw(device, platform::PrimitiveKind::TriangleStrip, strip,
                                "DrawPrimitive (Tri) 1");
                 });
}

void TextureSet::DrawTransformed(platform::Device3D& device, const Matrix3x3& matrix, const Rect& sourceRect,
                                 std::uint32_t color, const Rect* clip, float x, float y, bool center) {
    float startX = 0.0f;
    float startY = 0.0f;
    float pixelOffset = 0.5f;
    // With center set, the matrix works around the middle of the picture part and the half-pixel
    // shift is dropped. The middle comes from the uncut source rectangle, so cutting it to the
    // picture does not move the pivot.
    if (center) {
        startX = -static_cast<float>(sourceRect.mWidth) / 2.0f;
        startY = -static_cast<float>(sourceRect.mHeight) / 2.0f;
        pixelOffset = 0.0f;
    }
    const Rect rect = ClipToPicture(sourceRect, *this);
    if (rect.mWidth <= 0 || rect.mHeight <= 0) return;
    // Moves the start by what was cut off at the left and top, in source pixels and before the
    // matrix, so that the cut is scaled and turned along with the rest.
    startX += static_cast<float>(rect.mX - sourceRect.mX);
    startY += static_cast<float>(rect.mY - sourceRect.mY);
    ForEachPiece(*this, rect,
                 [&](platform::Texture3D& texture, float lx, float ly, float w, float h, float u1, float v1,
                     float u2, float v2) {
                     const FPoint local[4] = {{startX + lx, startY + ly},
                                              {startX + lx, startY + ly + h},
                                              {startX + lx + w, startY + ly},
                                              {startX + lx + w, startY + ly + h}};
                     const float us[4] = {u1, u1, u2, u2};
                     const float vs[4] = {v1, v2, v1, v2};
                     platform::Vertex3D corners[4];
                     bool crossesClip = false;
                     for (int i = 0; i < 4; ++i) {
                         FPoint p;
                         matrix.TransformPoint2(p, local[i]);
                         // Position and half-pixel shift are added after the matrix, so they are
                         // in screen pixels and are neither scaled nor rotated.
                         p.mX += x - pixelOffset;
                         p.mY += y - pixelOffset;
                         corners[i] = MakeVertex(p.mX, p.mY, color, us[i], vs[i]);
                         if (clip != nullptr) {
                             // The same half-open test as the clipping passes: left and top edges
                             // are inside, right and bottom edges outside.
                             const bool inside = p.mX >= static_cast<float>(clip->mX) &&
                                                 p.mX < static_cast<float>(clip->mX + clip->mWidth) &&
                                                 p.mY >= static_cast<float>(clip->mY) &&
                                                 p.mY < static_cast<float>(clip->mY + clip->mHeight);
                             crossesClip = crossesClip || !inside;
                         }
                     }
                     device.set_texture(&texture);
                     // Each piece is tested by itself, so only pieces with a corner outside the
                     // clip pay for clipping. The flag can be set only when clip is not null,
                     // which makes the dereference below valid. The corners are in strip order and
                     // would cross over as a fan, hence the reordering.
                     if (crossesClip) {
                         // Outline order: top-left, bottom-left, bottom-right, top-right.
                         const VertexList outline = {corners[0], corners[1], corners[3], corners[2]};
                         DrawClippedPolygon(device, *clip, outline);
                     } else {
                         Lyra::Draw(device, platform::PrimitiveKind::TriangleStrip, corners,
                                    "DrawPrimitive (Tri) 3");
                     }
                 });
}

void TextureSet::DrawTriangles(platform::Device3D& device, const TriVertex (*triangles)[3], int count,
                               std::uint32_t color, float tx, float ty) {
    if (triangles == nullptr || count <= 0 || mPieces.empty()) return;
    std::vector<platform::Vertex3D> ownBatch;
    // Borrowing the owner's vectors keeps their storage from call to call. A set without an owner
    // falls back to a local one.
    std::vector<platform::Vertex3D>& batch = mOwner != nullptr ? mOwner->mTriangleBatch : ownBatch;
    const auto vertexOf = [&](const TriVertex& t) {
        // A vertex colour of 0 stands for the colour of the whole call, so a single vertex cannot
        // ask for fully transparent black.
        return MakeVertex(tx + t.x, ty + t.y, t.color != 0 ? t.color : color, t.u * mMaxU, t.v * mMaxV);
    };

    if (mMaxU <= 1.0f && mMaxV <= 1.0f) {
        // Coordinates outside 0 to 1 repeat the texture in this path; the path over several pieces
        // clamps and cuts them off instead.
        device.set_address(platform::TextureAddress::Wrap);
        device.set_texture(mPieces.front().texture.get());
        batch.clear();
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 3; ++k) batch.push_back(vertexOf(triangles[i][k]));
            // The second condition sends the last, partly filled batch. When the count is an exact
            // multiple of the batch size, both hold on the same triangle and it is still sent only
            // once.
            if (batch.size() == 3 * kBatchTriangles || i == count - 1) {
                Lyra::Draw(device, platform::PrimitiveKind::TriangleList, batch, "DrawPrimitive (TriList)");
                batch.clear();
            }
        }
        return;
    }

    device.set_address(platform::TextureAddress::Clamp);
    std::vector<std::vector<platform::Vertex3D>> ownLists;
    auto& lists = mOwner != nullptr ? mOwner->mPieceLists : ownLists;
    // The shared lists only grow, so there may be more of them than this set has pieces. All are
    // cleared, which removes vertices left from an earlier call, and the final loop reads only as
    // many as there are pieces.
    if (lists.size() < mPieces.size()) lists.resize(mPieces.size());
    for (auto& list : lists) list.clear();
    const float firstWidth = static_cast<float>(mPieces.front().width);
    const float firstHeight = static_cast<float>(mPieces.front().height);
    for (int i = 0; i < count; ++i) {
        platform::Vertex3D v[3];
        // The minimum starts at the far end and the maximum at zero, so the first usable vertex
        // replaces them.
        float minU = mMaxU, minV = mMaxV, maxU = 0.0f, maxV = 0.0f;
        for (int k = 0; k < 3; ++k) {
            v[k] = vertexOf(triangles[i][k]);
            minU = std::min(minU, v[k].u), minV = std::min(minV, v[k].v);
            maxU = std::max(maxU, v[k].u), maxV = std::max(maxV, v[k].v);
        }
        // NaN coordinates compare false everywhere and would name no piece; std::clamp keeps the
        // ranges inside the grid either way.
        const int firstColumn = std::clamp(static_cast<int>(std::floor(minU)), 0, mColumns);
        // Rounding up gives the column after the last one touched. For u from 0.4 to 2.0 the
        // columns are 0 and 1; column 2, met only at its edge, is not visited.
        const int endColumn = std::clamp(static_cast<int>(std::ceil(maxU)), 0, mColumns);
        const int firstRow = std::clamp(static_cast<int>(std::floor(minV)), 0, mRows);
        const int endRow = std::clamp(static_cast<int>(std::ceil(maxV)), 0, mRows);
        // Taken from the uncut triangle, so the planes speak in coordinates of the whole grid;
        // piece offset and scale have to be applied to whatever they return.
        const TexturePlanes planes = PlanesOf(v);
        for (int r = firstRow; r < endRow; ++r) {
            for (int c = firstColumn; c < endColumn; ++c) {
                const std::size_t index = static_cast<std::size_t>(r * mColumns + c);
                const TexturePiece& piece = mPieces[index];
                // Coordinates count in sizes of the first piece, but the last row and column may
                // hold smaller ones. With 256 for the first height and 64 for the last, the scale
                // is 4, so 0.1 into the last row becomes 0.4 of that piece.
                const float scaleV = r == mRows - 1 ? firstHeight / static_cast<float>(piece.height) : 1.0f;
                const float scaleU = c == mColumns - 1 ? firstWidth / static_cast<float>(piece.width) : 1.0f;
                // Each piece starts from the full triangle again, since shifting and clipping
                // change the copy.
                VertexList poly(v, v + 3);
                for (platform::Vertex3D& w : poly) {
                    w.u -= static_cast<float>(c);
                    w.v -= static_cast<float>(r);
                    if (r == mRows - 1) w.v *= scaleV;
                    if (c == mColumns - 1) w.u *= scaleU;
                }
                // What remains is the part of the triangle on this piece, possibly nothing. Screen
                // positions and colours are interpolated along with the coordinates at the new
                // corners.
                ClipToUnitSquare(poly);
                for (platform::Vertex3D& w : poly) {
                    const float x = OnVertexGrid(w.x), y = OnVertexGrid(w.y);
                    // Without planes the vertex keeps its interpolated place and coordinates, and
                    // one already on the grid needs no change.
                    if (!planes.valid || (x == w.x && y == w.y)) continue;
                    w.x = x, w.y = y;
                    // Shift first and scale second, the same order as for the corners above, so
                    // moved and unmoved vertices agree on the piece's coordinates.
                    w.u = static_cast<float>((planes.U(x, y) - c) * scaleU);
                    w.v = static_cast<float>((planes.V(x, y) - r) * scaleV);
                }
                // Turns the convex polygon into separate triangles around its first vertex: four
                // vertices give 0-1-2 and 0-2-3. Fewer than three add nothing.
                for (std::size_t k = 2; k < poly.size(); ++k) {
                    lists[index].push_back(poly[0]);
                    lists[index].push_back(poly[k - 1]);
                    lists[index].push_back(poly[k]);
                }
            }
        }
    }
    // One draw per piece saves texture changes, but the order of triangles holds only within a
    // piece: all parts on the first piece are drawn before those on the second.
    for (std::size_t index = 0; index < mPieces.size(); ++index) {
        if (lists[index].empty()) continue;
        device.set_texture(mPieces[index].texture.get());
        Lyra::Draw(device, platform::PrimitiveKind::TriangleList, lists[index], "DrawPrimitive (Tri) 4");
    }
}

// ---- the renderer's operations ----

MemoryImage* D3DInterface::TexturedImage(Image* image) {
    // The cast also gives null for a null image, so callers need no check of their own. A result
    // that is not null means CreateImageTexture succeeded, which callers rely on when they use
    // mTexture.
    auto* memoryImage = dynamic_cast<MemoryImage*>(image);
    if (memoryImage == nullptr || !CreateImageTexture(memoryImage)) return nullptr;
    return memoryImage;
}

void D3DInterface::Blt(Image* image, float x, float y, const Rect& sourceRect, const Color& color,
                       int drawMode, bool linearFilter) {
    // Nothing may reach the device unless the frame is open, so a refusal ends the call without
    // drawing. The other drawing operations begin with the same test.
    if (!BeginFrame()) return;
    MemoryImage* textured = TexturedImage(image);
    if (textured == nullptr) return;
    SetDrawMode(drawMode, color, image);
    SetLinearFilter(linearFilter);
    textured->mTexture->Draw(*mDevice, x, y, sourceRect, PackColor(color));
}

void D3DInterface::BltTransformed(Image* image, const Rect* clipRect, const Color& color, int drawMode,
                                  const Rect& sourceRect, const Matrix3x3& matrix, bool linearFilter, float x,
                                  float y, bool center) {
    if (!BeginFrame()) return;
    MemoryImage* textured = TexturedImage(image);
    if (textured == nullptr) return;
    SetDrawMode(drawMode, color, image);
    // DrawTriangles can leave the device wrapping. With linear filtering that would blend texels
    // from the opposite side into the picture's edges.
    mDevice->set_address(platform::TextureAddress::Clamp);
    SetLinearFilter(linearFilter);
    textured->mTexture->DrawTransformed(*mDevice, matrix, sourceRect, PackColor(color), clipRect, x, y,
                                        center);
}

void D3DInterface::BltF(Image* image, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                        const Color& color, int drawMode) {
    // The position travels in the matrix and the x and y arguments stay 0, as in the other
    // wrappers below; passing it in both would move the picture twice.
    Transform2D transform;
    transform.Translate(x, y);
    BltTransformed(image, &clipRect, color, drawMode, sourceRect, transform.GetMatrix(), true, 0.0f, 0.0f,
                   false);
}

void D3DInterface::BltMirror(Image* image, float x, float y, const Rect& sourceRect, const Color& color,
                             int drawMode, bool linearFilter) {
    Transform2D transform;
    // Moving left by the width before flipping keeps the mirrored picture in the same place as the
    // plain one. At width 10 the left edge goes 0, -10, 10 and the right edge 10, 0, 0, after
    // which both move by x.
    transform.Translate(static_cast<float>(-sourceRect.mWidth), 0.0f);
    transform.Scale(-1.0f, 1.0f);
    transform.Translate(x, y);
    BltTransformed(image, nullptr, color, drawMode, sourceRect, transform.GetMatrix(), linearFilter, 0.0f,
                   0.0f, false);
}

void D3DInterface::StretchBlt(Image* image, const Rect& destRect, const Rect& sourceRect,
                              const Rect& clipRect, const Color& color, int drawMode, bool fastStretch,
                              bool mirror) {
    // Guards the divisions below against an empty source rectangle.
    if (sourceRect.mWidth <= 0 || sourceRect.mHeight <= 0) return;
    const float sx = static_cast<float>(destRect.mWidth) / static_cast<float>(sourceRect.mWidth);
    const float sy = static_cast<float>(destRect.mHeight) / static_cast<float>(sourceRect.mHeight);
    Transform2D transform;
    if (mirror) {
        // The shift is in source pixels because it comes before the scaling; the flip is folded
        // into the negative horizontal factor.
        transform.Translate(static_cast<float>(-sourceRect.mWidth), 0.0f);
        transform.Scale(-sx, sy);
    } else {
        transform.Scale(sx, sy);
    }
    transform.Translate(static_cast<float>(destRect.mX), static_cast<float>(destRect.mY));
    // A fast stretch means no linear filtering, hence the negation.
    BltTransformed(image, &clipRect, color, drawMode, sourceRect, transform.GetMatrix(), !fastStretch, 0.0f,
                   0.0f, false);
}

void D3DInterface::BltRotated(Image* image, float x, float y, const Rect& clipRect, const Color& color,
                              int drawMode, double angle, float centerX, float centerY,
                              const Rect& sourceRect) {
    Transform2D transform;
    // The pivot is given relative to the picture's top left corner. It is moved to the origin, the
    // picture is turned there, and the pivot goes back to its place: with x = 100 and centerX = 16
    // it stays at 116 on the screen.
    transform.Translate(-centerX, -centerY);
    transform.RotateRad(static_cast<float>(angle));
    transform.Translate(x + centerX, y + centerY);
    BltTransformed(image, &clipRect, color, drawMode, sourceRect, transform.GetMatrix(), true, 0.0f, 0.0f,
                   false);
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (!BeginFrame()) return;
    SetDrawMode(drawMode, color, nullptr);
    const std::uint32_t c = PackColor(color);
    // The third vertex carries the strip half a pixel past the end point, so a line whose two ends
    // coincide still has some length.
    const platform::Vertex3D strip[3] = {
        MakeVertex(static_cast<float>(x1), static_cast<float>(y1), c),
        MakeVertex(static_cast<float>(x2), static_cast<float>(y2), c),
        MakeVertex(static_cast<float>(x2 + 0.5), static_cast<float>(y2 + 0.5), c),
    };
    // Unbinds the texture of the last image drawn, which would otherwise still colour the line.
    mDevice->set_texture(nullptr);
    Lyra::Draw(*mDevice, platform::PrimitiveKind::LineStrip, strip, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(Image*, const Rect& rect, const Color& color, int drawMode) {
    if (!BeginFrame()) return;
    SetDrawMode(drawMode, color, nullptr);
    const std::uint32_t c = PackColor(color);
    // With x = 10 and width 5 the edges are 9.5 and 14.5, which takes in the pixel centres 10 to
    // 14, exactly five columns.
    const float left = static_cast<float>(rect.mX) - 0.5f;
    const float top = static_cast<float>(rect.mY) - 0.5f;
    const float right = static_cast<float>(rect.mX + rect.mWidth) - 0.5f;
    const float bottom = static_cast<float>(rect.mY + rect.mHeight) - 0.5f;
    const platform::Vertex3D strip[4] = {MakeVertex(left, top, c), MakeVertex(left, bottom, c),
                                         MakeVertex(right, top, c), MakeVertex(right, bottom, c)};
    mDevice->set_texture(nullptr);
    Lyra::Draw(*mDevice, platform::PrimitiveKind::TriangleStrip, strip, "DrawPrimitive (Rect)");
}

void D3DInterface::FillPoly(const int* points, int count, const Rect* clipRect, const Color& color,
                            int drawMode, int tx, int ty) {
    // The points are x, y pairs, so the array must hold twice count integers. Bad input is turned
    // away before a frame is opened.
    if (points == nullptr || count < 3) return;
    if (!BeginFrame()) return;
    SetDrawMode(drawMode, color, nullptr);
    mDevice->set_texture(nullptr);
    const std::uint32_t c = PackColor(color);
    VertexList list;
    for (int i = 0; i < count; ++i) {
        list.push_back(MakeVertex(static_cast<float>(tx + points[2 * i]),
                                  static_cast<float>(ty + points[2 * i + 1]), c));
    }
    // Both branches draw a fan from the first point, so the points must go round a shape that such
    // a fan covers, as any convex one does.
    if (clipRect != nullptr)
        DrawClippedPolygon(*mDevice, *clipRect, list);
    else
        Lyra::Draw(*mDevice, platform::PrimitiveKind::TriangleFan, {list.data(), list.size()},
                   "DrawPrimitive (FillPoly)");
}

void D3DInterface::DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color,
                                    int drawMode, Image* image, float tx, float ty, bool linearFilter,
                                    const Rect* clipRect) {
    if (image == nullptr || !BeginFrame()) return;
    MemoryImage* textured = TexturedImage(image);
    if (textured == nullptr) return;
    SetDrawMode(drawMode, color, image);
    SetLinearFilter(linearFilter);
    // Here the viewport does the clipping, so the triangles need no cutting against the rectangle.
    // It has to be put back after drawing, or later operations would stay confined to this clip.
    if (clipRect != nullptr)
        mDevice->set_viewport({clipRect->mX, clipRect->mY, clipRect->mWidth, clipRect->mHeight});
    textured->mTexture->DrawTriangles(*mDevice, triangles, count, PackColor(color), tx, ty);
    if (clipRect != nullptr) mDevice->set_viewport(mViewport);
}

bool D3DInterface::CopyToDrawSurface(platform::Surface& source, const Rect& sourceRect, int x, int y,
                                     bool keyed) {
    if (mDrawSurface7 == nullptr) return false;
    // The scene holds the surface locked, and a locked surface takes no blits.
    const bool relock = mTargetLocked;
    if (relock) {
        mDrawSurface7->unlock();
        // The flag must follow the real state of the surface, as this method itself reads it to
        // decide whether to unlock.
        mTargetLocked = false;
    }
    // Converts position and size to corner form: x = 10 with width 20 becomes 10 to 30.
    const platform::Rect from{sourceRect.mX, sourceRect.mY, sourceRect.mX + sourceRect.mWidth,
                              sourceRect.mY + sourceRect.mHeight};
    const platform::SurfaceResult result = mDrawSurface7->blit(
        source, from, {x, y}, keyed ? platform::BlitKey::source : platform::BlitKey::none);
    // The lock is taken again whether or not the blit worked, because the open scene expects it.
    if (relock) {
        platform::LockedBits bits;
        if (mDrawSurface7->lock(bits) == platform::SurfaceResult::ok) {
            mTargetLocked = true;
        } else {
            // The target went away: the next drawing call opens a new scene and finds out.
            mInScene = false;
        }
    }
    // Reports only the blit; a failed relock shows in mInScene and mTargetLocked instead.
    return result == platform::SurfaceResult::ok;
}

}  // namespace Lyra
