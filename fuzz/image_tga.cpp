// links: zarvok_engine_resources
// The Targa reader over any bytes: it gives a picture whose pixel store matches its size, or
// null with a reason; never a crash, a read outside the file or an unbounded allocation.
#include <string>

#include "engine/resources/image_file.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("picture.tga", data, size);
    ImageLib::Image* image = ImageLib::LoadTGA(path);
    if (image == nullptr) {
        if (ImageLib::GetLastError().empty()) zarvok_fuzz::fail("a refused picture gives no reason");
        return 0;
    }
    if (!ImageLib::IsAcceptableSize(image->mWidth, image->mHeight) ||
        image->mBits.size() != static_cast<std::size_t>(image->mWidth) * static_cast<std::size_t>(image->mHeight))
        zarvok_fuzz::fail("a picture whose pixels do not match its size");
    delete image;
    return 0;
}
