// The software triangle rasteriser's shared records: option bits, destination format codes, the
// fixed-point vertex, texture and colour records every filler receives, the filler signature and
// the 128-slot filler table, plus the entry, dispatcher and table fill that work with them.
#pragma once

#include <cstdint>

namespace Lyra {

struct TriVertex;
struct Rect;
class Color;
class MemoryImage;

// Option bits; a filler's slot within its format's block is the sum of the bits that hold.
enum SoftwareTriangleOption : int {
    kSoftwareOptionSmooth = 1,
    kSoftwareOptionTint = 2,
    kSoftwareOptionVertexColors = 4,
    kSoftwareOptionBlend = 8,
    kSoftwareOptionTextured = 16,
};

// Destination format codes. Any other code draws as 0x8888.
constexpr int kSoftwareFormat8888 = 0x8888;
constexpr int kSoftwareFormat888 = 0x888;
constexpr int kSoftwareFormat565 = 0x565;
constexpr int kSoftwareFormat555 = 0x555;

constexpr int kSoftwareFillersPerFormat = 32;
constexpr int kSoftwareFillerCount = 128;

constexpr int SoftwareFormatBlockOffset(int formatCode) {
    return formatCode == kSoftwareFormat888   ? 32
           : formatCode == kSoftwareFormat565 ? 64
           : formatCode == kSoftwareFormat555 ? 96
                                              : 0;
}

// One vertex as a filler takes it, every field 16.16 fixed point: x, y in destination pixels; the
// colour channels 0..255 in the integer part (meaningful only with vertex colours); u, v in texels
// (meaningful only when textured). Fillers only read these.
struct SoftwareFixedVertex {
    std::int32_t x;
    std::int32_t y;
    std::int32_t alpha;
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
    std::int32_t u;
    std::int32_t v;
};

// The texture as a filler takes it: ARGB words, width to a row, rows without gaps.
struct SoftwareTextureInfo {
    const std::uint32_t* pixels;
    std::int32_t shift;       // 16 - floor(log2(width))
    std::int32_t lastColumn;  // (width - 1) << 16
    std::int32_t lastRow;     // (height - 1) << 16
    std::int32_t width;
    std::int32_t pixelCount;  // width * height
    std::int32_t height;
};

// The drawing colour with alpha first, each channel 0..255.
struct SoftwareColor {
    std::int32_t alpha;
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
};

// Draws one triangle given as three consecutive records into the destination (row 0, column 0;
// rows pitch bytes apart). The triangle is already clipped, so the filler never bounds-checks.
using SoftwareTriangleFiller = void (*)(const SoftwareFixedVertex* vertices, void* destination, int pitch,
                                        const SoftwareTextureInfo* texture, const SoftwareColor* color);

// All null until SoftwareInitTriangleFillers; index = block offset of the format + option bits.
// Defined beside SoftwareInitTriangleFillers (software_filler_table.cpp).
extern SoftwareTriangleFiller gSoftwareTriangleFillers[kSoftwareFillerCount];

// Stores a filler into every slot. Called once at start-up; a second call stores the same values.
void SoftwareInitTriangleFillers();

// Calls the filler at the slot the flags and format select; a null slot draws nothing.
void SoftwareDispatchTriangle(bool textured, bool blend, bool vertexColors, bool tinted,
                              const SoftwareFixedVertex* vertices, void* destination, int pitch,
                              const SoftwareTextureInfo* texture, const SoftwareColor* color, int formatCode,
                              bool smooth);

// Draws the vertex strip (count - 2 triangles, alternating winding), each triangle clipped to the
// clip rect (right and bottom exclusive) and drawn as a fan. Draws nothing unless drawMode is 0.
// texture may be null (untextured); the destination must cover the clip rect.
void SoftwareDrawTriangles(const TriVertex* vertices, int count, MemoryImage* texture, const Color* color,
                           int drawMode, const Rect* clipRect, void* destination, int pitch, int formatCode,
                           bool smooth, bool vertexColors);

// The largest multiple of 0x10000 not above value: 0 -> 0, -0x8000 -> -0x10000.
constexpr std::int32_t SoftwareFixedFloor(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFF0000u);
}

}  // namespace Lyra
