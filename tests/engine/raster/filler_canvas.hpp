// Small pictures, textures and fixed-point vertices for driving the triangle fillers directly or
// through the dispatcher, with field readers for 565, 555 and 888 pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster/software_triangles.hpp"

namespace filler_canvas {

// A picture of w x h pixels of type P, rows pitch bytes apart, filled with one value.
template <class P>
struct Canvas {
    int width;
    int height;
    int pitch;
    std::vector<P> pixels;

    Canvas(int w, int h, P fill, int pitchBytes = 0)
        : width(w), height(h), pitch(pitchBytes != 0 ? pitchBytes : w * static_cast<int>(sizeof(P))),
          pixels(static_cast<std::size_t>(pitch / static_cast<int>(sizeof(P))) * h, fill) {}

    P& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * (pitch / sizeof(P)) + x]; }
    void* Data() { return pixels.data(); }

    int CountNot(P value) const {
        int n = 0;
        for (P p : pixels) n += p != value;
        return n;
    }
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline Rgb Fields565(std::uint16_t p) { return {p >> 11, (p >> 5) & 0x3f, p & 0x1f}; }
inline Rgb Fields555(std::uint16_t p) { return {(p >> 10) & 0x1f, (p >> 5) & 0x1f, p & 0x1f}; }
inline Rgb Channels(std::uint32_t p) { return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)}; }
inline std::uint16_t Make565(int r, int g, int b) { return static_cast<std::uint16_t>(r << 11 | g << 5 | b); }
inline std::uint16_t Make555(int r, int g, int b) { return static_cast<std::uint16_t>(r << 10 | g << 5 | b); }

inline std::int32_t Fixed(double value) { return static_cast<std::int32_t>(value * 65536.0); }

// A vertex at pixel (x, y) with texel position (u, v) and packed ARGB colour.
inline Lyra::SoftwareFixedVertex Vertex(double x, double y, double u = 0, double v = 0, std::uint32_t argb = 0) {
    return {Fixed(x),
            Fixed(y),
            static_cast<std::int32_t>((argb >> 24) << 16),
            static_cast<std::int32_t>(((argb >> 16) & 0xff) << 16),
            static_cast<std::int32_t>(((argb >> 8) & 0xff) << 16),
            static_cast<std::int32_t>((argb & 0xff) << 16),
            Fixed(u),
            Fixed(v)};
}

// A texture record over texels laid out width to a row.
inline Lyra::SoftwareTextureInfo Texture(const std::vector<std::uint32_t>& texels, int width) {
    const int height = static_cast<int>(texels.size()) / width;
    int log2 = 0;
    for (int w = width >> 1; w > 0; w >>= 1) ++log2;
    return {texels.data(), 16 - log2, (width - 1) << 16, (height - 1) << 16, width, width * height, height};
}

}  // namespace filler_canvas
