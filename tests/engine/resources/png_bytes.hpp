// PNG files written by libpng itself for the image tests, in any of the format's forms.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_bytes {

// libpng writing a file of its own, with whatever format the case needs (a text chunk before the
// pixels when a comment is given).
inline std::string PngBytes(int width, int height, int depth, int colourType, int interlace,
                     const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<png_color>& palette = {},
                     const std::vector<png_byte>& trns = {}, const char* comment = nullptr) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_text text{};
    if (comment != nullptr) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>(comment);
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace png_bytes
