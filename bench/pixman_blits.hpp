// pixman's side of the blit benchmarks: a picture premultiplied (as pixman reads it) over a
// destination of the screen's layout and the same first colour as ours, the keyed copy's peer (the
// picture converted once into the screen's format and its opaque runs copied by SRC), and the
// transform that makes pixman sample the points our filtered stretch samples.
#pragma once

#include <pixman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures.hpp"

namespace pixman_blits {

// pixman's destination: pixels of the screen's layout (x8r8g8b8 or r5g6b5) with the same first
// colour as ours: 0x204060, or 0x220C in 5-6-5, unless others are given.
struct Canvas {
    Canvas(int width, int height, bool sixteen, std::uint32_t background8888 = 0x204060u,
           std::uint16_t background565 = 0x220C)
        : width(width), height(height), sixteen(sixteen), stride(sixteen ? ((width * 2 + 3) & ~3) : width * 4),
          words(static_cast<std::size_t>(stride / 4) * height,
                sixteen ? (background565 | std::uint32_t{background565} << 16) : background8888),
          image(pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, width, height, words.data(),
                                         stride)) {}
    ~Canvas() { pixman_image_unref(image); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // The pixels as words (5-6-5 values widened into words, 32-bit ones opaque), row by row.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(words.data()) + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                out.push_back(sixteen ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                      : reinterpret_cast<const std::uint32_t*>(row)[x] | 0xFF000000u);
        }
        return out;
    }
    int width, height;
    bool sixteen;
    int stride;
    std::vector<std::uint32_t> words;
    pixman_image_t* image;
};

// The words inside a border `border` pixels wide that repeats the picture's edge pixels.
inline std::vector<std::uint32_t> Bordered(const std::vector<std::uint32_t>& words, int side, int border) {
    const int wide = side + 2 * border;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(wide) * wide);
    for (int y = 0; y < wide; ++y)
        for (int x = 0; x < wide; ++x) {
            const int sx = std::min(std::max(x - border, 0), side - 1), sy = std::min(std::max(y - border, 0), side - 1);
            out[static_cast<std::size_t>(y) * wide + x] = words[static_cast<std::size_t>(sy) * side + sx];
        }
    return out;
}

// A picture premultiplied (pixman reads premultiplied pixels) and a canvas, destSide pixels
// square (the picture's side when 0); the picture optionally inside a border that repeats its edge.
struct PixmanScene {
    PixmanScene(int side, pictures::Kind picture, bool sixteen, int destSide = 0, int border = 0)
        : words(Bordered(pictures::Premultiplied(pictures::Make(side, picture)), side, border)),
          canvas(destSide > 0 ? destSide : side, destSide > 0 ? destSide : side, sixteen),
          src(pixman_image_create_bits(PIXMAN_a8r8g8b8, side + 2 * border, side + 2 * border, words.data(),
                                       (side + 2 * border) * 4)),
          dst(canvas.image) {}
    ~PixmanScene() { pixman_image_unref(src); }
    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;
    std::vector<std::uint32_t> Pixels() const { return canvas.Pixels(); }
    std::vector<std::uint32_t> words;
    Canvas canvas;
    pixman_image_t* src;
    pixman_image_t* dst;
};

// The keyed copy's peers, prepared as our first blit prepares: the picture converted once into the
// screen's format, and its opaque runs, either each copied by SRC or gathered into a region that
// clips the converted picture, so that one SRC composite per draw copies every visible pixel.
struct PixmanKeyedScene {
    PixmanKeyedScene(int side, bool sixteen) : base(side, pictures::kKeyed, sixteen) {
        const std::vector<std::uint32_t> words = pictures::Make(side, pictures::kKeyed);
        converted.resize(static_cast<std::size_t>(base.canvas.stride / 4) * side);
        screenPicture = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, side, side,
                                                 converted.data(), base.canvas.stride);
        pixman_image_composite32(PIXMAN_OP_SRC, base.src, nullptr, screenPicture, 0, 0, 0, 0, 0, 0, side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side;) {
                if ((words[static_cast<std::size_t>(y) * side + x] >> 24) == 0) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < side && (words[static_cast<std::size_t>(y) * side + end] >> 24) != 0) ++end;
                runs.push_back({x, y, end - x});
                x = end;
            }
        std::vector<pixman_box32_t> boxes;
        for (const Run& r : runs) boxes.push_back({r.x, r.y, r.x + r.length, r.y + 1});
        pixman_region32_init_rects(&visible, boxes.data(), static_cast<int>(boxes.size()));
        // The region belongs to the picture: a source clip (which pixman heeds only when asked to) on a
        // second image of the same pixels, so that the run by run copy pays no clip.
        clippedPicture = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, side, side,
                                                  converted.data(), base.canvas.stride);
        pixman_image_set_clip_region32(clippedPicture, &visible);
        pixman_image_set_has_client_clip(clippedPicture, 1);
        pixman_image_set_source_clipping(clippedPicture, 1);
    }
    ~PixmanKeyedScene() {
        pixman_image_unref(clippedPicture);
        pixman_image_unref(screenPicture);
        pixman_region32_fini(&visible);
    }
    PixmanKeyedScene(const PixmanKeyedScene&) = delete;
    PixmanKeyedScene& operator=(const PixmanKeyedScene&) = delete;
    void Draw() {
        for (const Run& r : runs)
            pixman_image_composite32(PIXMAN_OP_SRC, screenPicture, nullptr, base.dst, r.x, r.y, 0, 0, r.x, r.y, r.length, 1);
    }
    void DrawThroughRegion() {
        pixman_image_composite32(PIXMAN_OP_SRC, clippedPicture, nullptr, base.dst, 0, 0, 0, 0, 0, 0, base.canvas.width,
                                 base.canvas.height);
    }
    struct Run {
        int x, y, length;
    };
    PixmanScene base;
    std::vector<std::uint32_t> converted;
    pixman_image_t* screenPicture = nullptr;
    pixman_image_t* clippedPicture = nullptr;
    std::vector<Run> runs;
    pixman_region32_t visible;
};

// Destination pixel (x, y) of a composite's rect samples source point m x (x, y, 1).
inline void SetInverse(pixman_image_t* source, const double m[6]) {
    pixman_f_transform f;
    f.m[0][0] = m[0], f.m[0][1] = m[1], f.m[0][2] = m[2];
    f.m[1][0] = m[3], f.m[1][1] = m[4], f.m[1][2] = m[5];
    f.m[2][0] = 0, f.m[2][1] = 0, f.m[2][2] = 1;
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(source, &t);
}

// Our filtered stretch of `side` pixels onto `out` samples destination column i at source column
// i (side - 1) / (out - 1), corner to corner; pixman samples at pixel centres, so its scale is that
// step and its shift the rest. The source is drawn bilinear. A source inside a border (see
// PixmanScene) is sampled `border` pixels further in: in pixman's fixed point the last sample may
// land a 65536th of a pixel past the picture's last centre, which without the border costs pixman
// its fast road (its bilinear fetch for samples that stay inside the picture; onto 5-6-5 the
// general road is two to three times slower), while the border pixel's weight stays 0.
inline void SampleAsOurStretch(pixman_image_t* source, int side, int out, int border = 0) {
    const double step = (side - 1.0) / (out - 1.0);
    const double m[6] = {step, 0, 0.5 - 0.5 * step + border, 0, step, 0.5 - 0.5 * step + border};
    SetInverse(source, m);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
}

}  // namespace pixman_blits
