// What every image reader promises over any bytes, checked once for all the picture targets: the
// bytes are written to a scratch file and read by the given reader, which gives a picture whose
// pixel store matches an acceptable size, or null with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/resources/image_file.hpp"
#include "support/fuzz_support.hpp"

namespace zarvok_fuzz {

// The picture read (null when the reader refused the bytes).
inline std::unique_ptr<ImageLib::Image> read_picture_checked(const char* file_name, const std::uint8_t* data,
                                                             std::size_t size,
                                                             ImageLib::Image* (*reader)(const std::string&)) {
    clear_scratch();
    const std::string path = write_scratch(file_name, data, size);
    std::unique_ptr<ImageLib::Image> image(reader(path));
    if (image == nullptr) {
        if (ImageLib::GetLastError().empty()) fail("a refused picture gives no reason");
        return nullptr;
    }
    if (!ImageLib::IsAcceptableSize(image->mWidth, image->mHeight) ||
        image->mBits.size() != static_cast<std::size_t>(image->mWidth) * static_cast<std::size_t>(image->mHeight))
        fail("a picture whose pixels do not match its size");
    return image;
}

}  // namespace zarvok_fuzz
