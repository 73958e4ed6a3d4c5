// Seeds of the image readers: small pictures in each stored form, written by our PNG and JPEG
// writers, our Targa and GIF builders and openjpeg's own encoder.
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "image_samples.hpp"
#include "jpeg2000_sample.hpp"
#include "jpeg_sample.hpp"
#include "seeds.hpp"

namespace {

// A picture with varied colour and alpha, so that every channel carries information.
std::vector<std::uint32_t> sample_pixels(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Pixel (2, 1) gets alpha 80, red 50, green 60 and blue 20, which is 0x50323C14. Up to 7 x 5
    // every product fits its byte; in the 17 x 9 JPEG pictures larger ones run over into the next
    // channel, and bits above the 32nd drop out.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint32_t>(x * 40) << 24 | static_cast<std::uint32_t>(y * 50) << 16 |
                static_cast<std::uint32_t>((x + y) * 20) << 8 | static_cast<std::uint32_t>(x * y * 10);
    return pixels;
}

std::unique_ptr<ImageLib::Image> sample_image(int width, int height) {
    auto image = std::make_unique<ImageLib::Image>(width, height);
    // Replaces the whole pixel buffer, so the sizes given here and to the constructor must agree.
    image->mBits = sample_pixels(width, height);
    return image;
}

// Takes the result of a write done while the arguments are evaluated, turns a failure into an
// exception with the library's error text, and passes the path on so that the call can sit inside
// add_file.
std::filesystem::path written(bool ok, const std::filesystem::path& path) {
    if (!ok) throw std::runtime_error("cannot write " + path.string() + ": " + ImageLib::GetLastError());
    return path;
}

}  // namespace

ZARVOK_SEEDS(image_tga) {
    const auto pixels = sample_pixels(5, 3);
    seeds.add("plain.tga", image_samples::tga(5, 3, pixels));
    seeds.add("top-down-with-id.tga", image_samples::tga(5, 3, pixels, {false, true, "zarvok", 32}));
    // Each row is six equal pixels and becomes one run packet: the head 0x85 (0x80 | 5) and four
    // colour bytes, ten bytes for both rows.
    seeds.add("packed.tga", image_samples::tga(6, 2, std::vector<std::uint32_t>(12, 0x80FF8040), {true, false, "", 32}));
    // Neighbours in a row differ in alpha, so no run forms and the 15 pixels go out as 15 literal
    // packets of one pixel each.
    seeds.add("packed-mixed.tga", image_samples::tga(5, 3, pixels, {true, false, "", 32}));
}

ZARVOK_SEEDS(image_gif) {
    const std::string colours("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
    // With code size 2 the writer clears its table after every two indexes: 6 clears, 12 indexes
    // and the end code make 19 codes of 3 bits, 57 bits in 8 data bytes.
    const std::vector<std::uint8_t> indexes = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3};
    seeds.add("global.gif", image_samples::gif(4, 3, colours, indexes));
    seeds.add("local-transparent.gif", image_samples::gif(4, 3, colours, indexes, {2, false, true, 2, ""}));
    image_samples::GifOptions interlaced;
    interlaced.interlaced = true;
    // A comment extension: two marker bytes, the length 5, five letters and the closing zero. The
    // count 9 keeps that zero in the string.
    interlaced.extensions = std::string("\x21\xFE\x05" "seeds" "\x00", 9);
    std::vector<std::uint8_t> tall;
    // Ten rows give every interlace pass something to store: rows 0 and 8, then 4, then 2 and 6,
    // then the odd ones.
    for (int i = 0; i < 20; ++i) tall.push_back(static_cast<std::uint8_t>(i % 4));
    seeds.add("interlaced.gif", image_samples::gif(2, 10, colours, tall, interlaced));
    std::string wide_colours;
    for (int i = 0; i < 256; ++i) wide_colours += std::string(3, static_cast<char>(i));
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 64; ++i) ramp.push_back(static_cast<std::uint8_t>(i * 4));
    image_samples::GifOptions eight_bit;
    // The indexes reach 252, so they need the 8-bit code size. Its table clears only after 254
    // indexes, and these 64 pixels never get there.
    eight_bit.code_size = 8;
    seeds.add("eight-bit.gif", image_samples::gif(8, 8, wide_colours, ramp, eight_bit));
}

ZARVOK_SEEDS(image_png) {
    const std::filesystem::path small = seeds.scratch() / "small.png";
    seeds.add_file("small.png", written(ImageLib::WritePNG(small.string(), *sample_image(6, 4)), small));
    ImageLib::Image flat(9, 9);
    flat.mBits.assign(81, 0xFF336699);
    const std::filesystem::path plain = seeds.scratch() / "flat.png";
    seeds.add_file("flat.png", written(ImageLib::WritePNG(plain.string(), flat), plain));
}

ZARVOK_SEEDS(image_jpeg) {
    for (int quality : {50, 95}) {
        std::string name(1, 'q');
        name += std::to_string(quality);
        name += ".jpg";
        const std::filesystem::path path = seeds.scratch() / name;
        seeds.add_file(path.filename().string(),
                       written(ImageLib::WriteJPEG(path.string(), *sample_image(17, 9), quality), path));
    }
    seeds.add("progressive.jpg", jpeg_sample::grey(16, 8, 0x5A, true));
}

// The start's structure check: the pictures of the PNG and JPEG seeds, each behind its kind's byte.
ZARVOK_SEEDS(picture_wholeness) {
    const std::filesystem::path png = seeds.scratch() / "small.png";
    // The returned path is not needed here; the call is made for its check, so a failed write
    // stops the run before the file is read back.
    written(ImageLib::WritePNG(png.string(), *sample_image(6, 4)), png);
    const std::filesystem::path jpeg = seeds.scratch() / "small.jpg";
    written(ImageLib::WriteJPEG(jpeg.string(), *sample_image(17, 9), 80), jpeg);
    // The tuple deduces its name as a plain character pointer, so literals of different lengths
    // still give one element type, which the braced list requires.
    for (const auto& [name, kind, path] : {std::tuple{"small-png.bin", 'P', png}, std::tuple{"small-jpeg.bin", 'J', jpeg}}) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        seeds.add(name, kind, bytes);
    }
    seeds.add("progressive-jpeg.bin", 'J', jpeg_sample::grey(16, 8, 0x5A, true));
}

ZARVOK_SEEDS(image_j2k) {
    const auto pixels = sample_pixels(7, 5);
    for (bool jp2 : {false, true}) {
        const std::string name = jp2 ? "small.jp2" : "small.j2k";
        const std::string bytes = image_samples::jpeg2000(7, 5, pixels, jp2, (seeds.scratch() / name).string());
        // The encoder reports failure by returning no bytes; throwing keeps an empty file from
        // passing as a seed.
        if (bytes.empty()) throw std::runtime_error("openjpeg cannot write " + name);
        seeds.add(name, bytes);
    }
}
