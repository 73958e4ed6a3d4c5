// links: zarvok_engine_resources
// The Targa reader over any bytes: it gives a picture whose pixel store matches its size, or
// null with a reason; never a crash, a read outside the file or an unbounded allocation.
#include "support/picture_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::read_picture_checked("picture.tga", data, size, &ImageLib::LoadTGA);
    return 0;
}
