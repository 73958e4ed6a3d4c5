// The exact reduction of a picture to 256 colours: one byte per pixel plus a table of the distinct
// pixel words in the order they first appear. No colour is merged or approximated; a 257th
// distinct word makes the reduction fail.
#pragma once

#include <cstdint>

namespace Lyra {

class MemoryImage;

constexpr int kPaletteEntries = 256;

// Reduces width x height pixels into the caller's buffers: indices (width x height bytes) and
// palette (256 words). Entries 0 .. k - 1 are the k distinct words by first appearance, the rest
// 0. False, with the outputs partly written, when the picture has more than 256 distinct words.
// A negative or zero extent is an empty picture.
bool QuantizeImage(const std::uint32_t* pixels, int width, int height, std::uint8_t* indices,
                   std::uint32_t* palette);

// The memory image's palettisation: the body of MemoryImage::Palletize, kept beside the reduction.
// True when the image holds the palettised form afterwards; on failure the 32-bit words stay and
// the image forgets the wish (mPalletizeWanted), so that ReInit does not try again.
bool PalletizeMemoryImage(MemoryImage& image);

}  // namespace Lyra
