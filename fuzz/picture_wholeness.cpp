// links: zarvok_engine_resources
// The start's structure check of a picture over any bytes: the first byte picks the kind ('P' PNG,
// 'J' JPEG, any other byte by its value), the rest is the file. The walk reads only the bytes it is
// given, whatever a length says; a picture it finds whole stays whole with bytes after its end, as
// the readers stop at the end marker; nothing shorter than the smallest picture is whole.
#include <cstdint>
#include <string>

#include "engine/resources/picture_wholeness.hpp"
#include "support/fuzz_support.hpp"

namespace {

ImageLib::PictureKind kind_for(std::uint8_t selector) {
    if (selector == 'P') return ImageLib::PictureKind::png;
    if (selector == 'J') return ImageLib::PictureKind::jpeg;
    return selector % 2 == 0 ? ImageLib::PictureKind::png : ImageLib::PictureKind::jpeg;
}

// A signature, a header, a pixel chunk and an end; a start, a scan's header and an end.
constexpr std::size_t kSmallestPng = 8 + 25 + 12 + 12;
constexpr std::size_t kSmallestJpeg = 2 + 4 + 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ImageLib::PictureKind kind = kind_for(data[0]);
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto problem = [kind](const std::string& bytes) {
        return ImageLib::PictureStructureProblem(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                 bytes.size(), kind);
    };
    if (!problem(file).empty()) return 0;
    const std::size_t smallest = kind == ImageLib::PictureKind::png ? kSmallestPng : kSmallestJpeg;
    if (file.size() < smallest) zarvok_fuzz::fail("a picture shorter than any whole one passes");
    if (!problem(file + std::string("\0\xFF\xD9 tail", 8)).empty())
        zarvok_fuzz::fail("bytes after a whole picture's end spoil it");
    return 0;
}
