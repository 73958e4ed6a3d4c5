// The software rasteriser's entry: walks a vertex strip, clips each triangle to the clip rectangle,
// converts the polygon to 16.16 fixed point and hands it to the dispatcher as a fan. Leans on the
// memory image for textures and on the filler table behind SoftwareDispatchTriangle.
#include <cmath>
#include <cstdint>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_clip.hpp"
#include "engine/raster/software_triangles.hpp"

namespace Lyra {

namespace {

// A triangle cut against four sides makes at most two vertices per side.
constexpr int kClipPoolSize = 64;
TriVertex gClipPool[kClipPoolSize];
int gClipPoolCount = 0;

enum class Side { Left, Right, Top, Bottom };

bool IsOutside(const TriVertex& vertex, Side side, float limit) {
    switch (side) {
        case Side::Left: return vertex.x < limit;
        case Side::Right: return vertex.x > limit;
        case Side::Top: return vertex.y < limit;
        case Side::Bottom: return vertex.y > limit;
    }
    return false;
}

std::uint32_t LerpColor(std::uint32_t outside, std::uint32_t inside, float t) {
    std::uint32_t packed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float o = static_cast<float>((outside >> shift) & 0xFFu);
        const float i = static_cast<float>((inside >> shift) & 0xFFu);
        const int channel = static_cast<int>(o + t * (i - o));
        packed |= static_cast<std::uint32_t>(channel & 0xFF) << shift;
    }
    return packed;
}

// Always interpolated from the outside vertex towards the inside one, so the two triangles that
// share an edge cut it at the same point. The cut coordinate is set to the side itself: float
// rounding could otherwise leave it a hair outside, and the fillers would then cover one column
// or row beyond the clip rectangle.
const TriVertex* Intersect(const TriVertex& outside, const TriVertex& inside, Side side, float limit) {
    const bool vertical = side == Side::Left || side == Side::Right;
    const float o = vertical ? outside.x : outside.y;
    const float i = vertical ? inside.x : inside.y;
    const float t = (limit - o) / (i - o);
    TriVertex& made = gClipPool[gClipPoolCount++];
    made.x = outside.x + t * (inside.x - outside.x);
    made.y = outside.y + t * (inside.y - outside.y);
    made.u = outside.u + t * (inside.u - outside.u);
    made.v = outside.v + t * (inside.v - outside.v);
    made.color = LerpColor(outside.color, inside.color, t);
    (vertical ? made.x : made.y) = limit;
    return &made;
}

int ClipAgainst(const TriVertex** out, const TriVertex* const* in, int count, Side side, float limit) {
    int written = 0;
    for (int k = 0; k < count; ++k) {
        const TriVertex* s = in[k];
        const TriVertex* n = in[(k + 1) % count];
        const bool sOut = IsOutside(*s, side, limit);
        const bool nOut = IsOutside(*n, side, limit);
        if (!sOut) out[written++] = s;
        if (sOut != nOut) out[written++] = sOut ? Intersect(*s, *n, side, limit) : Intersect(*n, *s, side, limit);
    }
    out[written] = nullptr;
    return written;
}

// Float to 16.16, truncated toward zero; values beyond the int range saturate and NaN gives 0,
// so no input can make the conversion undefined.
std::int32_t ToFixed(float value, float scale) {
    const double scaled = static_cast<double>(value) * static_cast<double>(scale);
    if (!(scaled == scaled)) return 0;
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(scaled);
}

std::int32_t TextureShift(int width) {
    int halvings = 0;
    for (int w = width / 2; w > 0; w >>= 1) ++halvings;
    return 16 - halvings;
}

bool IsFinitePosition(const TriVertex& vertex) { return std::isfinite(vertex.x) && std::isfinite(vertex.y); }

}  // namespace

int SoftwareClipPolygon(const TriVertex** out, const TriVertex* a, const TriVertex* b, const TriVertex* c,
                        float left, float right, float top, float bottom) {
    gClipPoolCount = 0;
    // Most triangles lie wholly inside: every pass would hand the three vertices on unchanged.
    const auto inside = [&](const TriVertex* v) {
        return !IsOutside(*v, Side::Left, left) && !IsOutside(*v, Side::Right, right) &&
               !IsOutside(*v, Side::Top, top) && !IsOutside(*v, Side::Bottom, bottom);
    };
    if (inside(a) && inside(b) && inside(c)) {
        out[0] = a, out[1] = b, out[2] = c, out[3] = nullptr;
        return 3;
    }
    // Left uninitialised on purpose: each pass writes what the next one reads, null-ended.
    const TriVertex* first[kSoftwareClipListSize];
    const TriVertex* second[kSoftwareClipListSize];
    first[0] = a, first[1] = b, first[2] = c, first[3] = nullptr;
    int count = ClipAgainst(second, first, 3, Side::Left, left);
    if (count >= 3) count = ClipAgainst(first, second, count, Side::Right, right);
    if (count >= 3) count = ClipAgainst(second, first, count, Side::Top, top);
    if (count >= 3) count = ClipAgainst(out, second, count, Side::Bottom, bottom);
    if (count < 3) {
        out[0] = nullptr;
        return 0;
    }
    return count;
}

void SoftwareDrawTriangles(const TriVertex* vertices, int count, MemoryImage* texture, const Color* color,
                           int drawMode, const Rect* clipRect, void* destination, int pitch, int formatCode,
                           bool smooth, bool vertexColors) {
    if (drawMode != 0 || vertices == nullptr || count < 3 || color == nullptr || clipRect == nullptr ||
        destination == nullptr || clipRect->mWidth <= 0 || clipRect->mHeight <= 0)
        return;

    // Right and bottom are the first column and row outside: the fillers leave a right or bottom
    // edge uncovered, so a triangle over the whole rectangle still draws its last column and row.
    const float left = static_cast<float>(clipRect->mX);
    const float top = static_cast<float>(clipRect->mY);
    const float right = static_cast<float>(static_cast<std::int64_t>(clipRect->mX) + clipRect->mWidth);
    const float bottom = static_cast<float>(static_cast<std::int64_t>(clipRect->mY) + clipRect->mHeight);

    const SoftwareColor fillerColor{color->mAlpha, color->mRed, color->mGreen, color->mBlue};
    const bool tinted = *color != Color(255, 255, 255, 255);
    SoftwareTextureInfo textureInfo{};
    bool textured = false;
    bool blend = false;
    if (texture != nullptr) {
        texture->UpdateTransparencyFlags();
        textured = true;
        blend = texture->mHasAlpha || texture->mHasTrans || smooth;
        const int width = texture->mWidth > 0 && texture->mHeight > 0 ? texture->mWidth : 0;
        const int height = width > 0 ? texture->mHeight : 0;
        textureInfo.pixels = texture->GetBits();
        textureInfo.shift = TextureShift(width);
        textureInfo.lastColumn = static_cast<std::int32_t>(static_cast<std::uint32_t>(width - 1) << 16);
        textureInfo.lastRow = static_cast<std::int32_t>(static_cast<std::uint32_t>(height - 1) << 16);
        textureInfo.width = width;
        // A surface image whose surface cannot be read back has no words: every texel reads 0.
        textureInfo.pixelCount = textureInfo.pixels != nullptr ? width * height : 0;
        textureInfo.height = height;
    }
    const float uScale = static_cast<float>(textureInfo.width) * 65536.0f;
    const float vScale = static_cast<float>(textureInfo.height) * 65536.0f;

    const TriVertex* polygon[kSoftwareClipListSize];
    SoftwareFixedVertex fixed[kSoftwareClipListSize];
    bool flip = false;
    for (int i = 0; i + 3 <= count; ++i, flip = !flip) {
        const TriVertex* a = &vertices[i];
        const TriVertex* b = &vertices[flip ? i + 2 : i + 1];
        const TriVertex* c = &vertices[flip ? i + 1 : i + 2];
        // A position that is not a number passes every side test; such a triangle has no place.
        if (!IsFinitePosition(*a) || !IsFinitePosition(*b) || !IsFinitePosition(*c)) continue;
        const int n = SoftwareClipPolygon(polygon, a, b, c, left, right, top, bottom);
        if (n < 3) continue;
        for (int k = 0; k < n; ++k) {
            const TriVertex& vertex = *polygon[k];
            SoftwareFixedVertex& out = fixed[k];
            out = SoftwareFixedVertex{};
            out.x = ToFixed(vertex.x, 65536.0f);
            out.y = ToFixed(vertex.y, 65536.0f);
            if (textured) {
                out.u = ToFixed(vertex.u, uScale);
                out.v = ToFixed(vertex.v, vScale);
            }
            if (vertexColors) {
                out.alpha = static_cast<std::int32_t>(((vertex.color >> 24) & 0xFFu) << 16);
                out.red = static_cast<std::int32_t>(((vertex.color >> 16) & 0xFFu) << 16);
                out.green = static_cast<std::int32_t>(((vertex.color >> 8) & 0xFFu) << 16);
                out.blue = static_cast<std::int32_t>((vertex.color & 0xFFu) << 16);
            }
        }
        SoftwareDispatchTriangle(textured, blend, vertexColors, tinted, fixed, destination, pitch,
                                 &textureInfo, &fillerColor, formatCode, smooth);
        for (int m = 2; m <= n - 2; ++m) {
            fixed[1] = fixed[m];
            fixed[2] = fixed[m + 1];
            SoftwareDispatchTriangle(textured, blend, vertexColors, tinted, fixed, destination, pitch,
                                     &textureInfo, &fillerColor, formatCode, smooth);
        }
    }
}

}  // namespace Lyra
