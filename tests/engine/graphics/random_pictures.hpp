// What the vector-form and keyed-copy tests share: pictures of random runs of each alpha class or of
// see-through and opaque pixels only, and a scoped cap on the blitters' vector width so each form
// can be drawn and compared with the one-pixel rule.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/dd_image_blit_wide.hpp"

namespace random_pictures {

// Every width the blitters may draw in, and its name for a trace. Under a width the processor lacks
// the widest it has draws, and the comparisons still hold.
constexpr Lyra::surface_pixels::VectorWidth kEveryWidth[] = {
    Lyra::surface_pixels::VectorWidth::k128, Lyra::surface_pixels::VectorWidth::k256,
    Lyra::surface_pixels::VectorWidth::k512};

inline const char* WidthName(Lyra::surface_pixels::VectorWidth width) {
    return width == Lyra::surface_pixels::VectorWidth::k128   ? "128-bit"
           : width == Lyra::surface_pixels::VectorWidth::k256 ? "256-bit"
                                                              : "512-bit";
}

// Restores the width cap the test found.
class WidthCap {
public:
    explicit WidthCap(Lyra::surface_pixels::VectorWidth cap) : former_(Lyra::surface_pixels::CapBlendVectorWidth(cap)) {}
    ~WidthCap() { Lyra::surface_pixels::CapBlendVectorWidth(former_); }
    WidthCap(const WidthCap&) = delete;
    WidthCap& operator=(const WidthCap&) = delete;

private:
    Lyra::surface_pixels::VectorWidth former_;
};

// Rows of runs of one class each (see-through, opaque, partial), 1 to 40 pixels long, partial
// alphas anywhere in 1 .. 254.
inline std::vector<std::uint32_t> RandomPicture(std::mt19937& random, int width, int height) {
    std::vector<std::uint32_t> words;
    std::uniform_int_distribution<int> runLength(1, 40), kind(0, 2), partial(1, 254);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int cls = kind(random);
            for (int n = runLength(random); n > 0 && x < width; --n, ++x) {
                const std::uint32_t alpha = cls == 0   ? 0u
                                            : cls == 1 ? 255u
                                                       : static_cast<std::uint32_t>(partial(random));
                words.push_back(alpha << 24 | colour(random));
            }
        }
    }
    return words;
}

// A random picture whose words are few enough to be palettised: each alpha class kept, partial
// alphas and colours folded onto a few values each.
inline std::vector<std::uint32_t> FewWordsPicture(std::mt19937& random, int width, int height) {
    std::vector<std::uint32_t> words = RandomPicture(random, width, height);
    for (std::uint32_t& w : words) {
        const std::uint32_t a = w >> 24;
        const std::uint32_t folded = a == 0 || a == 255 ? a : 1 + a / 17 * 17;
        w = folded << 24 | (w & 3u) * 0x3F7F1Fu;
    }
    return words;
}

// A keyed picture: rows wholly opaque, wholly see-through, or of random runs of either up to a
// random longest length (1 to 80), row kinds and run lengths drawn anew per row. Colours are any
// 24-bit value, or with `colours` above 0 one of that many, so the picture can be palettised.
inline std::vector<std::uint32_t> KeyedPicture(std::mt19937& random, int width, int height, int colours = 0) {
    std::vector<std::uint32_t> words;
    for (int y = 0; y < height; ++y) {
        const int kind = static_cast<int>(random() % 4);  // opaque, see-through, runs, runs
        std::uint32_t alpha = random() % 2 * 255;
        const int longest = 1 + static_cast<int>(random() % 80);
        for (int x = 0, left = 0; x < width; ++x, --left) {
            if (kind >= 2 && left <= 0) {
                alpha = 255 - alpha;
                left = 1 + static_cast<int>(random() % longest);
            }
            const std::uint32_t colour = colours > 0
                                             ? (random() % static_cast<std::uint32_t>(colours)) * 0x010305u
                                             : random() & 0xFFFFFF;
            words.push_back((kind == 0 ? 255u : kind == 1 ? 0u : alpha) << 24 | colour);
        }
    }
    return words;
}

// Glyph-wide rows whose draw ends at the source's last word, or at the destination's last pixel, on
// the last row: a vector taken whole there would reach past the image (which the sanitizers' build
// reports). EachRowsAtAnImagesEnd calls check with each such case, its area to be drawn at (2, 1).
struct RowsAtAnImagesEnd {
    std::string name;
    std::vector<std::uint32_t> source;
    int sourceWidth, areaX, width, height, destWidth, destHeight;
    std::vector<std::uint32_t> before;
};

template <typename Check>
void EachRowsAtAnImagesEnd(std::mt19937& random, Check&& check) {
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    struct Edge {
        const char* name;
        int sourceRoom, destRoom;
    };
    const Edge edges[] = {{"source's last word", 0, 4}, {"destination's last pixel", 4, 0}};
    for (const Edge& edge : edges)
        for (const int width : {1, 2, 3, 5, 6, 7, 9, 13, 30, 31}) {
            RowsAtAnImagesEnd rows{std::string(edge.name) + " width " + std::to_string(width), {}, width + edge.sourceRoom,
                                   edge.sourceRoom, width, 3, width + 2 + edge.destRoom, 4, {}};
            rows.source = RandomPicture(random, rows.sourceWidth, rows.height);
            for (int i = 0; i < rows.destWidth * rows.destHeight; ++i) rows.before.push_back(0xFF000000u | colour(random));
            check(rows);
        }
}

}  // namespace random_pictures
