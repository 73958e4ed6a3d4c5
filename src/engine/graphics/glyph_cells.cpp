/*
 * Copies glyph rects out of a strip image into padded cells and tracks whether those copies are
 * still current. Refresh records the strip, its change count and the driver's pixel layout;
 * MadeFor compares against that record. A lookup that finds no cell reaches Make, which reads
 * through the recorded strip and driver, so Refresh has to come first.
 */
#include "engine/graphics/glyph_cells.hpp"

#include <cstddef>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image_formats.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

bool GlyphCellSet::MadeFor(const MemoryImage* strip, const DDInterface* driver) const {
    // A null strip or driver never matches, so Refresh then empties the pages on each call.
    return strip != nullptr && driver != nullptr && strip == mStrip && strip->mChangeCount == mChangeCount &&
           driver == mDriver && driver->mPixelBits == mPixelBits && driver->mRedMask == mMasks[0] &&
           driver->mGreenMask == mMasks[1] && driver->mBlueMask == mMasks[2];
}

void GlyphCellSet::Refresh(MemoryImage* strip, const DDInterface* driver) {
    if (MadeFor(strip, driver)) return;
    // This frees the cells, so GlyphCell pointers handed out earlier dangle from here on.
    for (auto& page : mPages) page.reset();
    mStrip = strip;
    mChangeCount = strip != nullptr ? strip->mChangeCount : 0;
    mDriver = driver;
    mPixelBits = driver != nullptr ? driver->mPixelBits : 0;
    mMasks[0] = driver != nullptr ? driver->mRedMask : 0;
    mMasks[1] = driver != nullptr ? driver->mGreenMask : 0;
    mMasks[2] = driver != nullptr ? driver->mBlueMask : 0;
}

const GlyphCell* GlyphCellSet::Make(unsigned page, unsigned index, const Rect& rect) {
    if (mStrip == nullptr || mDriver == nullptr) return nullptr;
    if (rect.mWidth <= 0 || rect.mHeight <= 0 || rect.mX < 0 || rect.mY < 0 ||
        rect.mX + rect.mWidth > mStrip->mWidth || rect.mY + rect.mHeight > mStrip->mHeight)
        return nullptr;
    // The words the blit of the strip would read (see FetchMemorySource), so that a cell draws
    // exactly what the strip draws.
    surface_pixels::NativeSource source;
    if (!surface_pixels::FetchNativeSource(mStrip, const_cast<DDInterface*>(mDriver), source)) return nullptr;
    auto cell = std::make_unique<GlyphCell>();
    cell->mSet = this;
    cell->mRect = rect;
    cell->mPitch = rect.mWidth + kPadding;
    // A 10 by 12 rect gets pitch 18 and 216 words; the copy below fills 10 per row, leaving 8
    // zeros as padding.
    cell->mWords.assign(static_cast<std::size_t>(cell->mPitch) * rect.mHeight, 0u);
    for (int row = 0; row < rect.mHeight; ++row) {
        const std::size_t from = static_cast<std::size_t>(rect.mY + row) * static_cast<std::size_t>(source.stride) +
                                 static_cast<std::size_t>(rect.mX);
        std::uint32_t* to = cell->mWords.data() + static_cast<std::size_t>(row) * cell->mPitch;
        for (int col = 0; col < rect.mWidth; ++col)
            to[col] = source.native[from + col];
    }
    // Reached only on success: a refused rect stores nothing, and the next lookup tries again.
    if (mPages[page] == nullptr) mPages[page] = std::make_unique<CellPage>();
    (*mPages[page])[index] = std::move(cell);
    return (*mPages[page])[index].get();
}

}  // namespace Lyra
