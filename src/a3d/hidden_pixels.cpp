// Opaque runs of a picture as hidden target spans.
#include "a3d/hidden_pixels.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/graphics/memory_image.hpp"
#include "engine/support/rect.hpp"

namespace tolva::lyra::a3d {

// Clips the source part to the picture, then scans each remaining row for runs of texels whose top
// byte is 0xFF. The runs go into one flat list, shifted to target coordinates. Without held pixels
// or any overlap the result stays default-constructed.
platform::HiddenSpans opaque_spans(const Lyra::MemoryImage& picture, const Lyra::Rect& source, int x, int y,
                                   int least_run) {
    platform::HiddenSpans hidden;
    const int left = std::max(source.mX, 0), top = std::max(source.mY, 0);
    const int right = std::min(source.mX + source.mWidth, picture.GetWidth());
    const int bottom = std::min(source.mY + source.mHeight, picture.GetHeight());
    if (picture.mBits == nullptr || right <= left || bottom <= top) return hidden;
    // Based on the unclipped corner: with source.mX = -5, picture column 0 lands at x + 5.
    const int shift_x = x - source.mX;
    hidden.top = y + (top - source.mY);
    hidden.row_starts.reserve(static_cast<std::size_t>(bottom - top) + 1);
    hidden.row_starts.push_back(0);
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    for (int row = top; row < bottom; ++row) {
        const std::uint32_t* words = picture.mBits + static_cast<std::ptrdiff_t>(row) * picture.GetWidth();
        int k = left;
        while (k < right) {
            if ((words[k] & kOpaque) != kOpaque) {
                ++k;
                continue;
            }
            const int first = k;
            while (k < right && (words[k] & kOpaque) == kOpaque) ++k;
            // Half-open: texels 3 to 6 give 3 and 7 before the shift.
            if (k - first >= least_run) hidden.spans.push_back({first + shift_x, k + shift_x});
        }
        // Pushed even for a row without spans, so row r owns row_starts[r] up to row_starts[r +
        // 1].
        hidden.row_starts.push_back(static_cast<int>(hidden.spans.size()));
    }
    return hidden;
}

}  // namespace tolva::lyra::a3d
