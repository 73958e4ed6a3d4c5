// A font layer's glyphs prepared once for the screen: each glyph's rect of the strip copied out of
// the strip's NativeAlpha words (premultiplied, in the screen's layout) into a cell of its own,
// its rows padded with see-through pixels. A line of text, white or in a colour, then blends every
// glyph row in whole vectors, with no run table walked, no pixel's alpha tested and no short tail:
// the padding keeps the pixels it reaches as they are. Made by the image font under its draw lock, read by the
// surface image's blit of a run of glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/support/rect.hpp"

namespace Lyra {

class DDInterface;
class MemoryImage;
class GlyphCellSet;

struct GlyphCell {
    const GlyphCellSet* mSet = nullptr;  // whose strip and layout the words are of
    Rect mRect;                          // the glyph's rect of the strip
    int mPitch = 0;                      // words from one row to the next: the width and kPadding
    std::vector<std::uint32_t> mWords;
};

class GlyphCellSet {
public:
    // See-through words after each row: a row blended from any column in vectors of up to this
    // many pixels reads only its own cell.
    static constexpr int kPadding = 8;

    // Drops the cells when they were made for another strip, another picture of it or another
    // layout than the driver's now; the next Cell calls make them again.
    void Refresh(MemoryImage* strip, const DDInterface* driver);
    // Whether the cells hold the strip's present picture in the driver's layout.
    bool MadeFor(const MemoryImage* strip, const DDInterface* driver) const;
    // The cell of the glyph at `rect` of the strip, by its character code (any page that falls back
    // to page 0 passes 0 as its page); made on first use. Null for an empty or out-of-strip rect,
    // or a strip whose words cannot be read.
    const GlyphCell* Cell(unsigned page, unsigned index, const Rect& rect) {
        // A line looks its cells up glyph by glyph: the made ones without a call.
        const CellPage* cells = mPages[page & 0xFF].get();
        const GlyphCell* cell = cells != nullptr ? (*cells)[index & 0xFF].get() : nullptr;
        if (cell != nullptr) return cell->mRect == rect ? cell : nullptr;
        return Make(page & 0xFF, index & 0xFF, rect);
    }

private:
    const GlyphCell* Make(unsigned page, unsigned index, const Rect& rect);

    using CellPage = std::array<std::unique_ptr<GlyphCell>, 256>;
    MemoryImage* mStrip = nullptr;
    int mChangeCount = 0;
    const DDInterface* mDriver = nullptr;
    int mPixelBits = 0;
    std::uint32_t mMasks[3] = {};
    std::array<std::unique_ptr<CellPage>, 256> mPages;
};

}  // namespace Lyra
