// zarvok-font-maker FACE PIXELS FOLDER NAME: writes FOLDER/NAME.png (the glyphs, white with the
// coverage as alpha) and FOLDER/NAME.txt (the font descriptor) from the system font FACE at a
// character height of PIXELS, for the printable ASCII characters.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "font_maker/font_maker.hpp"
#include "platform/font_face.hpp"

namespace {

// Runs the command line tool, from opening the face to writing a picture and its descriptor.
// main() has the image font made in memory, passes it to WritePng(), and writes the descriptor
// only after the picture has succeeded. Each failed step prints a message and ends the run: code 2
// stands for a wrong argument count and 1 for a face or file that failed.
bool WritePng(const std::string& path, const zarvok_font_maker::MadeFont& font) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports its errors by jumping back to this setjmp, which then returns nonzero. The
    // same branch handles a failed creation, and the destroy call accepts null pointers.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(font.width), static_cast<png_uint_32>(font.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(font.width) * 4);
    for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < font.width; ++x) {
            // The pixel holds alpha in its top byte, while a PNG row wants red, green, blue,
            // alpha: 0x80FFFFFF becomes FF FF FF 80.
            const std::uint32_t p = font.argb[static_cast<std::size_t>(y) * font.width + x];
            row[x * 4 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 4 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 4 + 2] = static_cast<png_byte>(p);
            row[x * 4 + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out write errors still held in the buffer. The close in the file's
    // deleter comes too late to change the result.
    return std::fflush(file.get()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The count includes the program's own name, so four arguments make five.
    if (argc != 5) {
        std::cerr << "usage: zarvok-font-maker FACE PIXELS FOLDER NAME\n";
        return 2;
    }
    platform::FontFaceRequest request;
    request.name = argv[1];
    request.pixel_height = std::atoi(argv[2]);
    const std::string folder = argv[3];
    const std::string name = argv[4];
    std::string error;
    auto face = platform::FontFace::open(request, &error);
    if (face == nullptr) {
        std::cerr << "zarvok-font-maker: " << error << "\n";
        return 1;
    }
    zarvok_font_maker::FontSpec spec;
    // The font's default point size is the pixel height asked for: 24 gives the line
    // "SetDefaultPointSize 24;".
    spec.default_point_size = request.pixel_height;
    // The layer gets the bare file name, because image paths are relative to the descriptor's
    // folder, and both files go into the same one.
    const zarvok_font_maker::MadeFont made =
        zarvok_font_maker::MakeImageFont(*face, zarvok_font_maker::AsciiCharacters(), "Main", name + ".png");
    spec.layers.push_back(made.layer);
    if (!WritePng(folder + "/" + name + ".png", made)) {
        std::cerr << "zarvok-font-maker: cannot write " << folder << "/" << name << ".png\n";
        return 1;
    }
    // Binary mode keeps the bytes as made. Text mode would turn line ends into two bytes on
    // Windows and upset the two-byte encoding.
    std::ofstream descriptor(folder + "/" + name + ".txt", std::ios::binary);
    descriptor << zarvok_font_maker::DescriptorBytes(spec);
    // This one test also catches a file that could not be opened, since the stream's failed state
    // lasts through the write.
    if (!descriptor.flush()) {
        std::cerr << "zarvok-font-maker: cannot write " << folder << "/" << name << ".txt\n";
        return 1;
    }
    std::cout << "zarvok-font-maker: " << face->file() << " at " << request.pixel_height << " pixels\n";
    return 0;
}
