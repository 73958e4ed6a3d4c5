// Where a keyed picture shows: the spans of visible pixels of each row, found once from the picture.
// A copy that moves these spans whole writes exactly the pixels the key would let through, testing
// none of them and making no step per 255 pixels as the run tables do. Kept beside a keyed surface
// (found from the words it was made from) and beside a keyed picture held in memory, with that
// picture in the screen's own pixels where its NativeAlpha words are not those pixels. Portable;
// no surface or display in sight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lyra {

struct KeyedSpans {
    // Columns begin .. end - 1 of a row.
    struct Span {
        std::int32_t begin;
        std::int32_t end;
    };

    // Rows of `width` ARGB words; a pixel shows when its alpha is 255, as the keyed surface keeps it.
    static KeyedSpans Find(const std::uint32_t* words, int width, int height);
    // The same for any picture: shows(i) says whether pixel i, counted row by row, shows.
    template <typename Shows>
    static KeyedSpans FindWhere(int width, int height, Shows shows);

    bool Empty() const { return rowFirst.empty(); }
    const Span* RowBegin(int row) const { return spans.data() + rowFirst[static_cast<std::size_t>(row)]; }
    const Span* RowEnd(int row) const { return spans.data() + rowFirst[static_cast<std::size_t>(row) + 1]; }
    // One span across the whole row.
    bool Whole(int row) const {
        return RowEnd(row) - RowBegin(row) == 1 && RowBegin(row)->begin == 0 && RowBegin(row)->end == width;
    }

    int width = 0;
    // The index of each row's first span, and one past the last row's.
    std::vector<std::uint32_t> rowFirst;
    std::vector<Span> spans;
};

// A keyed picture held in memory, made ready for the keyed copy onto screens of one layout (the
// layout's bits per pixel and channel masks): its spans, and the picture in the screen's pixels,
// rows back to back, unless the NativeAlpha words are those pixels already (32-bit screens, pictures
// kept as words), when `pixels` is empty and the copy reads the words.
struct KeyedPicture {
    KeyedSpans spans;
    int pixelBits = 0;
    std::uint32_t masks[3] = {};
    std::vector<std::uint8_t> pixels;

    bool MadeFor(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue) const {
        return pixelBits == bits && masks[0] == red && masks[1] == green && masks[2] == blue;
    }
};

template <typename Shows>
KeyedSpans KeyedSpans::FindWhere(int width, int height, Shows shows) {
    KeyedSpans out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.rowFirst.reserve(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        out.rowFirst.push_back(static_cast<std::uint32_t>(out.spans.size()));
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width;) {
            if (!shows(row + static_cast<std::size_t>(x))) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < width && shows(row + static_cast<std::size_t>(x))) ++x;
            out.spans.push_back({begin, x});
        }
    }
    out.rowFirst.push_back(static_cast<std::uint32_t>(out.spans.size()));
    return out;
}

}  // namespace Lyra
