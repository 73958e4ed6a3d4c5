// PNG through libpng: reading through the archive file system into ARGB pictures (palette, grey,
// transparency, 16-bit channels and interlacing all converted by the library), and writing
// pictures as 8-bit RGBA files that replace their target whole.
// libpng reports errors by longjmp, which must not cross a C++ object that needs destroying: the
// functions that set the jump point hold only plain values, and their callers own everything else.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "platform/atomic_file.hpp"

namespace ImageLib {

namespace {

// What the library's callbacks reach: the file being read or the bytes being written, and the
// library's message when it gives up.
struct PngContext {
    PakFile* mFile = nullptr;
    std::string* mOutput = nullptr;
    char mMessage[200] = {};
};

PngContext* ContextOf(png_structp png) {
    return static_cast<PngContext*>(png_get_error_ptr(png));
}

void OnError(png_structp png, png_const_charp message) {
    std::strncpy(ContextOf(png)->mMessage, message != nullptr ? message : "libpng error",
                 sizeof(ContextOf(png)->mMessage) - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {
    // Warnings (an unknown chunk, a damaged ancillary chunk) leave a readable picture: ignored.
}

void ReadFromPak(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (PakRead(data, 1, static_cast<int>(length), context->mFile) != static_cast<int>(length))
        png_error(png, "Read Error");
}

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngContext*>(png_get_io_ptr(png))->mOutput->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// The library's memory, each request capped at the largest picture the reader accepts: a damaged
// chunk length must not make it ask for gigabytes. A refused request is the library's own "out of
// memory", which skips an ancillary chunk and fails a critical one.
constexpr png_alloc_size_t kMaxPngAllocation = static_cast<png_alloc_size_t>(kMaxImagePixels) * 4;

png_voidp AllocateCapped(png_structp, png_alloc_size_t size) {
    if (size > kMaxPngAllocation) return nullptr;
    return std::malloc(size);
}

void FreeCapped(png_structp, png_voidp memory) { std::free(memory); }

// Reads the header and asks for 8-bit BGRA rows; false on a library error.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, png_size_t* rowBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    *rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

bool WriteAll(png_structp png, png_infop info, const std::uint32_t* bits, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, ContextOf(png), &WriteToString, &FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int row = 0; row < height; ++row)
        png_write_row(png, reinterpret_cast<png_const_bytep>(bits + static_cast<std::size_t>(row) * width));
    png_write_end(png, info);
    return true;
}

}  // namespace

Image* LoadPNG(const std::string& path) {
    PngContext context;
    context.mFile = PakOpen(path, "rb");
    if (context.mFile == nullptr) return FailImage("cannot open " + path);
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &context, &OnError, &OnWarning, nullptr,
                                               &AllocateCapped, &FreeCapped);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    Image* result = nullptr;
    std::string reason;
    if (info == nullptr) {
        reason = "libpng could not start";
    } else {
        png_set_read_fn(png, &context, &ReadFromPak);
        png_uint_32 width = 0, height = 0;
        png_size_t rowBytes = 0;
        if (!ReadHeader(png, info, &width, &height, &rowBytes)) {
            reason = context.mMessage;
        } else if (!IsAcceptableSize(width, height) || rowBytes != static_cast<png_size_t>(width) * 4) {
            reason = "a PNG picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        } else {
            auto* image = new Image(static_cast<int>(width), static_cast<int>(height));
            std::vector<png_bytep> rows(height);
            for (png_uint_32 row = 0; row < height; ++row)
                rows[row] = reinterpret_cast<png_bytep>(image->GetBits() + static_cast<std::size_t>(row) * width);
            if (ReadRows(png, info, rows.data())) {
                result = image;
            } else {
                reason = context.mMessage;
                delete image;
            }
        }
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    PakClose(context.mFile);
    if (result == nullptr) return FailImage(path + ": " + reason);
    return result;
}

bool WritePNG(const std::string& path, const Image& image) {
    if (!IsAcceptableSize(image.mWidth, image.mHeight)) return FailWrite(path + ": the picture has no pixels");
    std::string encoded;
    PngContext context;
    context.mOutput = &encoded;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, &OnError, &OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool encodedOk = info != nullptr && WriteAll(png, info, image.GetBits(), image.mWidth, image.mHeight);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!encodedOk) return FailWrite(path + ": " + (context.mMessage[0] != 0 ? context.mMessage : "libpng failed"));
    std::string error;
    if (!platform::replace_file(path, encoded, &error)) return FailWrite(path + ": " + error);
    ClearLastError();
    return true;
}

}  // namespace ImageLib
