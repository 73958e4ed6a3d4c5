// A picture's words premultiplied by their alpha, kept beside the picture for the filtered stretch,
// which would otherwise premultiply every row it reads at every draw; with each row, where its
// words have alpha and its longest run of opaque words, so that the stretch leaves out the
// columns where the picture is not and composes opaque ones the quick way without looking again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Lyra {

struct PremultipliedPicture {
    // Words [first, last) of a row; first == last when there are none.
    struct Run {
        int first = 0, last = 0;
    };
    struct RowRuns {
        Run seen;    // outside it no word of the row has alpha
        Run opaque;  // the row's longest run of opaque words, when it is long enough to pay for a loop
    };

    // From rows of straight ARGB words, or from a palette of them and an index per pixel.
    static std::unique_ptr<PremultipliedPicture> FromWords(const std::uint32_t* words, int width, int height);
    static std::unique_ptr<PremultipliedPicture> FromPalette(const std::uint32_t* palette,
                                                             const std::uint8_t* indices, int width,
                                                             int height);

    const std::uint32_t* Row(int y) const { return words.data() + static_cast<std::size_t>(y) * width; }

    int width = 0, height = 0;
    // Row by row, and one spare word past the last: the stretch reads a pair clamped onto the
    // last column as two words, giving the second no weight.
    std::vector<std::uint32_t> words;
    std::vector<RowRuns> rows;
};

}  // namespace Lyra
