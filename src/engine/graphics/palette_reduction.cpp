// Palette reduction over a sorted list of at most 256 words held on the stack: a binary search per
// pixel and one move of the list per new colour, so nothing is allocated beyond the outputs.
#include "engine/graphics/palette_reduction.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/graphics/memory_image.hpp"

namespace Lyra {

bool QuantizeImage(const std::uint32_t* pixels, int width, int height, std::uint8_t* indices,
                   std::uint32_t* palette) {
    // Entries past the colours found are read by the flag refresh and uploaded with a texture;
    // they hold 0 rather than whatever the buffer held.
    std::fill(palette, palette + kPaletteEntries, 0u);
    const std::size_t count =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;

    // Sorted by the whole word, alpha included: colours that differ only in alpha are distinct.
    std::uint32_t sortedWords[kPaletteEntries];
    std::uint8_t entryOf[kPaletteEntries];
    int found = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t word = pixels[i];
        const std::uint32_t* place = std::lower_bound(sortedWords, sortedWords + found, word);
        const auto slot = static_cast<int>(place - sortedWords);
        if (slot < found && sortedWords[slot] == word) {
            indices[i] = entryOf[slot];
            continue;
        }
        if (found == kPaletteEntries) return false;
        std::copy_backward(sortedWords + slot, sortedWords + found, sortedWords + found + 1);
        std::copy_backward(entryOf + slot, entryOf + found, entryOf + found + 1);
        sortedWords[slot] = word;
        entryOf[slot] = static_cast<std::uint8_t>(found);
        palette[found] = word;
        indices[i] = static_cast<std::uint8_t>(found);
        ++found;
    }
    return true;
}

bool PalletizeMemoryImage(MemoryImage& image) {
    // The flags come from what the image holds now, before GetBits rebuilds the words.
    image.UpdateTransparencyFlags();
    if (image.mPalette != nullptr) return true;
    // A surface image that cannot be read back has no words to reduce.
    if (image.GetBits() == nullptr) return false;

    auto* indices = new std::uint8_t[image.PixelCount()];
    std::uint32_t* palette = nullptr;
    try {
        palette = MemoryImage::NewWords(kPaletteEntries);
    } catch (...) {
        delete[] indices;
        throw;
    }
    if (!QuantizeImage(image.mBits, image.mWidth, image.mHeight, indices, palette)) {
        delete[] indices;
        delete[] palette;
        image.mPalletizeWanted = false;
        return false;
    }
    image.mPaletteIndices = indices;
    image.mPalette = palette;
    // The picture is unchanged, so RLAlpha, RLAdditive and the change count (and with it a texture
    // made from the picture) stay valid; NativeAlpha was per pixel and has no palettised form.
    delete[] image.mBits;
    image.mBits = nullptr;
    delete[] image.mNativeAlpha;
    image.mNativeAlpha = nullptr;
    // The white and colorizing blits read a palettised picture through its palette, so their
    // weighed words would only hold memory the palette was made to spare.
    image.DropWeighedWords();
    image.mPalletizeWanted = true;
    return true;
}

}  // namespace Lyra
