// Whether a picture file is whole, seen from its structure alone: PNG chunks walked with their
// checksums, JPEG segments walked to their end. No pixel is decoded, so every picture of the game
// can be looked at on each start; a file whose structure is whole may still fail to decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ImageLib {

enum class PictureKind { png, jpeg, unchecked };

// The kind the reader takes the file for, from its extension (as LoadImageFile chooses its
// reader): ".png" and ".jpg" in any letter case; every other name is not looked into.
PictureKind PictureKindOfName(std::string_view name);

// What is wrong with the bytes as a picture of that kind, in words for the player ("cut short",
// "not a PNG picture", "the IDAT chunk's checksum is wrong", ...); empty when the structure is
// whole or the kind is unchecked.
std::string PictureStructureProblem(const std::uint8_t* data, std::size_t size, PictureKind kind);

}  // namespace ImageLib
