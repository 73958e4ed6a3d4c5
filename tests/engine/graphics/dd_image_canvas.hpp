// What the surface image's drawing tests share: a surface image over a surface of one layout whose
// rows are padded past their pixels (the padding painted, so a stray write shows), with the driver
// set to the same layout, and the surface's native pixels read and written directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "platform/display_surface.hpp"

namespace dd_image_canvas {

constexpr std::uint8_t kPaddingByte = 0xA5;
constexpr int kPaddingBytes = 8;

inline const char* LayoutName(platform::PixelLayout layout) {
    switch (layout) {
        case platform::PixelLayout::rgb565:
            return "565";
        case platform::PixelLayout::rgb555:
            return "555";
        default:
            return "8888";
    }
}

class Canvas {
public:
    Canvas(platform::PixelLayout layout, int width, int height, std::uint32_t native,
           int paddingBytes = kPaddingBytes)
        : driver(nullptr), format(*platform::describe_layout(layout)) {
        driver.SetPixelFormat(format);
        std::string error;
        surface = platform::Surface::create(
            {width, height, layout, width * format.bytes_per_pixel + paddingBytes}, &error);
        for (int y = 0; y < height; ++y) std::memset(surface->row(y), kPaddingByte, surface->pitch_bytes());
        FillNative(native);
        image = std::make_unique<Lyra::DDImage>(&driver);
        image->SetSurface(surface.get());
    }

    void Set(int x, int y, std::uint32_t native) {
        std::memcpy(surface->row(y) + x * format.bytes_per_pixel, &native, format.bytes_per_pixel);
    }
    void FillNative(std::uint32_t native) {
        for (int y = 0; y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x) Set(x, y, native);
    }
    std::uint32_t At(int x, int y) const { return surface->pixel(x, y); }
    std::uint32_t Native(std::uint32_t argb) const { return Lyra::NativeFromArgb(format, argb); }
    // Row by row, x fastest.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x) out.push_back(At(x, y));
        return out;
    }
    bool PaddingIntact() const {
        const int used = surface->width() * format.bytes_per_pixel;
        for (int y = 0; y < surface->height(); ++y)
            for (int b = used; b < surface->pitch_bytes(); ++b)
                if (surface->row(y)[b] != kPaddingByte) return false;
        return true;
    }
    // FNV-1a over every pixel value, row by row.
    std::uint32_t Hash() const {
        std::uint32_t h = 2166136261u;
        for (std::uint32_t v : Pixels()) {
            for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 0xFF)) * 16777619u;
        }
        return h;
    }

    Lyra::DDInterface driver;
    platform::PixelFormat format;
    std::unique_ptr<platform::Surface> surface;
    std::unique_ptr<Lyra::DDImage> image;
};

// One row of the canvas's pixel values, left to right.
inline std::vector<std::uint32_t> Row(const Canvas& canvas, int y) {
    std::vector<std::uint32_t> out;
    for (int x = 0; x < canvas.surface->width(); ++x) out.push_back(canvas.At(x, y));
    return out;
}

// The three surface layouts, for parameterised tests.
inline const platform::PixelLayout kLayouts[] = {platform::PixelLayout::rgb565, platform::PixelLayout::rgb555,
                                                 platform::PixelLayout::xrgb8888};

// Keyed pictures for the span copies, each with its canvas: wider than the run table's 255-pixel
// step or narrow, on an unpadded canvas of the picture's own width (rows back to back, which may move
// together) or on a wider padded one.
struct KeyedShape {
    int width, height, canvasWidth, padding;
};
inline const KeyedShape kKeyedShapes[] = {{300, 6, 300, 0}, {600, 4, 640, 8}, {37, 40, 37, 0}, {9, 7, 30, 8}};

}  // namespace dd_image_canvas
