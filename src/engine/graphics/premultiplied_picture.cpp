/*
 * Builds a premultiplied picture from straight 32-bit words or from palette indices. Either way
 * the buffer is sized, filled with straight words and premultiplied in place; then each row gets
 * the span between its transparent ends and its longest opaque run, if long enough.
 */
#include "engine/graphics/premultiplied_picture.hpp"

#include <algorithm>

#include "engine/graphics/stretch_filter.hpp"

namespace Lyra {

namespace {

// A run of opaque words shorter than this costs the stretch's loop of its own more than it saves.
constexpr int kWorthALoop = 16;

// Ends are exclusive: alphas 0, twenty of 255, 128, 0 give seen {1, 22} and opaque {1, 21}. Of
// equally long opaque runs the first is kept.
PremultipliedPicture::RowRuns RunsOf(const std::uint32_t* row, int width) {
    PremultipliedPicture::RowRuns runs;
    int first = 0, last = width;
    while (first < last && (row[first] >> 24) == 0) ++first;
    while (last > first && (row[last - 1] >> 24) == 0) --last;
    if (first == last) return runs;
    runs.seen = {first, last};
    for (int i = first; i < last;) {
        while (i < last && (row[i] >> 24) != 0xFF) ++i;
        const int start = i;
        while (i < last && (row[i] >> 24) == 0xFF) ++i;
        if (i - start >= kWorthALoop && i - start > runs.opaque.last - runs.opaque.first)
            runs.opaque = {start, i};
    }
    return runs;
}

// Premultiplies the straight words already copied into the picture, and finds each row's runs.
std::unique_ptr<PremultipliedPicture> Finish(std::unique_ptr<PremultipliedPicture> picture) {
    const auto pixels = static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height);
    // The runs are read from these premultiplied words afterwards, so RunsOf relies on alpha
    // staying in the top byte.
    stretch_filter::PremultiplyRow(picture->words.data(), picture->words.data(), pixels);
    picture->rows.resize(static_cast<std::size_t>(picture->height));
    for (int y = 0; y < picture->height; ++y)
        picture->rows[static_cast<std::size_t>(y)] = RunsOf(picture->Row(y), picture->width);
    return picture;
}

std::unique_ptr<PremultipliedPicture> Sized(int width, int height) {
    auto picture = std::make_unique<PremultipliedPicture>();
    picture->width = width, picture->height = height;
    // One word beyond the pixels, left at 0: a 3 x 2 picture holds 7. Whoever fills the buffer
    // must stop one short of size(). Negative extents would turn into huge sizes here.
    picture->words.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 1, 0u);
    return picture;
}

}  // namespace

std::unique_ptr<PremultipliedPicture> PremultipliedPicture::FromWords(const std::uint32_t* words, int width,
                                                                      int height) {
    auto picture = Sized(width, height);
    // The source rows must lie back to back, with no stride gap.
    std::copy(words, words + picture->words.size() - 1, picture->words.begin());
    return Finish(std::move(picture));
}

std::unique_ptr<PremultipliedPicture> PremultipliedPicture::FromPalette(const std::uint32_t* palette,
                                                                        const std::uint8_t* indices,
                                                                        int width, int height) {
    auto picture = Sized(width, height);
    // Indices are not checked, so the palette must reach the highest one used.
    for (std::size_t i = 0; i + 1 < picture->words.size(); ++i) picture->words[i] = palette[indices[i]];
    return Finish(std::move(picture));
}

}  // namespace Lyra
