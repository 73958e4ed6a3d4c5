// links: zarvok_engine_resources
// The PNG reader over any bytes: it gives a picture whose pixel store matches its size, or
// null with a reason; never a crash, a read outside the file or an unbounded allocation. What it
// reads, written as PNG, reads back identical.
#include <memory>
#include <string>

#include "support/picture_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = zarvok_fuzz::read_picture_checked("picture.png", data, size, &ImageLib::LoadPNG);
    if (image == nullptr) return 0;
    const std::string copy = zarvok_fuzz::write_scratch("copy.png", nullptr, 0);
    if (!ImageLib::WritePNG(copy, *image)) zarvok_fuzz::fail("a decoded picture cannot be written");
    const std::unique_ptr<ImageLib::Image> back(ImageLib::LoadPNG(copy));
    if (back == nullptr || back->mWidth != image->mWidth || back->mBits != image->mBits)
        zarvok_fuzz::fail("a written picture reads back different");
    return 0;
}
