// The image readers and writers: small files built here (or by the libraries' own writers) decode
// to the expected pixels; alpha pictures merge; damaged, truncated and random files fail cleanly.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../../tools/fuzz_seeds/image_samples.hpp"
#include "../../../tools/fuzz_seeds/jpeg_sample.hpp"
#include "../../../tools/fuzz_seeds/jpeg2000_sample.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "png_bytes.hpp"
#include "pak_fixture.hpp"
#include "test_support/temp_home.hpp"

namespace {

using ImageLib::Image;
using png_bytes::PngBytes;
using Pixels = std::vector<std::uint32_t>;

// Gives each test a folder of its own for the files it builds. Tests that pass relative names such
// as images/ball.png to the loader reach files in this same folder.
class ImageFileTest : public pak_test::InTempFolder {
protected:
    // Returns the full path, so that writing a file and loading it fit into one expression.
    std::string Put(const std::string& name, const std::string& bytes) {
        Write(name, bytes);
        return (mFolder / name).string();
    }
    // Copies the pixels into a plain vector, so that whole pictures compare in one check. The
    // image must not be null, which is why the tests assert the load first.
    static Pixels PixelsOf(const Image* image) { return Pixels(image->mBits.begin(), image->mBits.end()); }
};

// Takes ownership of the loader's result; a failed load gives null and leaves its reason in
// GetLastError. With alpha set, the loader also looks for a separate alpha picture.
std::unique_ptr<Image> Load(const std::string& path, bool alpha = false) {
    return std::unique_ptr<Image>(ImageLib::LoadImageFile(path, alpha));
}

// The four alphas are 0x80, 0xFF, 0x00 and 0x01. The pixel with alpha 0 still has a colour, so a
// reader that cleared or premultiplied such pixels would be noticed.
const Pixels kTwoByTwo = {0x80112233, 0xFF445566, 0x00778899, 0x01AABBCC};

TEST_F(ImageFileTest, TargaPicturesOfEveryStoredFormDecodeToTheSamePixels) {
    struct Case {
        const char* name;
        // In order: run-length packing, rows stored from the top, the image id text and the bits
        // per pixel. The defaults give an unpacked bottom-up picture.
        image_samples::TgaOptions options;
    };
    const Case cases[] = {
        {"bottom-up", {}},
        {"top-down", {false, true, "", 32}},
        {"packed", {true, false, "", 32}},
        {"with id", {false, false, "an image id", 32}},
    };
    for (const Case& c : cases) {
        auto image = Load(Put("p.tga", image_samples::tga(2, 2, kTwoByTwo, c.options)));
        ASSERT_NE(image, nullptr) << c.name << ": " << ImageLib::GetLastError();
        EXPECT_EQ(image->mWidth, 2);
        EXPECT_EQ(PixelsOf(image.get()), kTwoByTwo) << c.name;
    }
    // Pixels stored from the right: each row reads mirrored.
    std::string mirrored = image_samples::tga(2, 2, kTwoByTwo, {false, true, "", 32});
    // Byte 17 is the descriptor at the end of the Targa header, and its bit 0x10 says that each
    // row is stored from right to left.
    mirrored[17] = static_cast<char>(mirrored[17] | 0x10);
    auto fromRight = Load(Put("m.tga", mirrored));
    ASSERT_NE(fromRight, nullptr);
    EXPECT_EQ(PixelsOf(fromRight.get()), (Pixels{kTwoByTwo[1], kTwoByTwo[0], kTwoByTwo[3], kTwoByTwo[2]}));
    // One run covering a whole row of equal pixels.
    const Pixels flat(6, 0xFF0000FF);
    auto runs = Load(Put("r.tga", image_samples::tga(3, 2, flat, {true, false, "", 32})));
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(PixelsOf(runs.get()), flat);
}

TEST_F(ImageFileTest, DamagedTargaFilesFailWithTheirReason) {
    const std::string good = image_samples::tga(2, 2, kTwoByTwo);
    std::string overrun = image_samples::tga(2, 2, kTwoByTwo, {true, false, "", 32});
    // With no image id, byte 18 follows the header directly and is the first packet. The high bit
    // of 0x84 marks a run and the low seven bits hold the length less one, 4 + 1 = 5.
    overrun[18] = static_cast<char>(0x84);  // a run of five pixels in a picture of four
    std::string longId = good;
    // Byte 0 is the length of the image id. An id of 200 bytes would end at 18 + 200 = 218, far
    // beyond a file with 16 bytes of pixels.
    longId[0] = static_cast<char>(200);
    std::string zeroWidth = good;
    // Bytes 12 and 13 hold the width, low byte first. The height stays 2, hence the "0 x 2" in the
    // message.
    zeroWidth[12] = zeroWidth[13] = 0;
    std::string typeOne = good;
    // Byte 2 is the image type, where 1 means colour-mapped.
    typeOne[2] = 1;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each reason is a fragment of the message, so a file refused by the wrong check fails the
    // test even though the load returned null.
    const Case cases[] = {
        {"24-bit", image_samples::tga(2, 2, kTwoByTwo, {false, false, "", 24}), "32-bit"},
        {"cut pixels", good.substr(0, good.size() - 1), "cut short"},
        {"cut header", good.substr(0, 10), "header"},
        {"packet past the picture", overrun, "past the end of the picture"},
        {"id past the file", longId, "image id"},
        {"no width", zeroWidth, "0 x 2"},
        {"colour-mapped", typeOne, "image type 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(Put("d.tga", c.bytes)), nullptr) << c.name;
        EXPECT_NE(ImageLib::GetLastError().find(c.reason), std::string::npos) << c.name << ": " << ImageLib::GetLastError();
    }
}

// Four red, green, blue triples; index 1, for example, is 0xFF405060.
const std::string kFourColours = std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12);

TEST_F(ImageFileTest, GifPicturesUseTheirTableAndTransparentIndex) {
    const std::vector<std::uint8_t> indexes = {0, 1, 2, 3, 3, 2};
    const Pixels opaque = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFA0B0C0, 0xFF708090};
    struct Case {
        const char* name;
        // The first field is the transparent index, with -1 for none; the third puts the colours
        // in a local table, the fourth is the code size and the last holds extension blocks placed
        // before the picture.
        image_samples::GifOptions options;
        Pixels expected;
    };
    Pixels transparent = opaque;
    // Pixels 3 and 4 are the ones that use index 3. A transparent pixel is expected as 0
    // altogether, without the colour from the table.
    transparent[3] = transparent[4] = 0;
    image_samples::GifOptions wide;
    wide.code_size = 8;  // many codes per clear, and a comment before the picture
    // A comment block: introducer, label, length 3, three letters and the closing zero. The
    // literal is split because the letters after \x03 would otherwise be read as more hex digits,
    // and the length 7 is given because the text contains a zero byte.
    wide.extensions = std::string("\x21\xFE\x03" "abc" "\x00", 7);
    const Case cases[] = {
        {"global table", {}, opaque},
        {"local table", {-1, false, true, 2, ""}, opaque},
        {"transparent index 3", {3, false, false, 2, ""}, transparent},
        {"eight-bit codes", wide, opaque},
    };
    for (const Case& c : cases) {
        auto image = Load(Put("g.gif", image_samples::gif(3, 2, kFourColours, indexes, c.options)));
        ASSERT_NE(image, nullptr) << c.name << ": " << ImageLib::GetLastError();
        EXPECT_EQ(image->mWidth, 3);
        EXPECT_EQ(image->mHeight, 2);
        EXPECT_EQ(PixelsOf(image.get()), c.expected) << c.name;
    }
}

TEST_F(ImageFileTest, InterlacedGifRowsLandInTheirPlaces) {
    // Interlaced rows come in four passes: 0 and 8, then 4, then 2 and 6, then the odd ones. Ten
    // rows use all the passes, while heights 3 and 1 leave some of them empty, and the reader must
    // step over those.
    for (int height : {10, 3, 1}) {
        std::vector<std::uint8_t> indexes;
        for (int row = 0; row < height; ++row) indexes.push_back(static_cast<std::uint8_t>(row % 4));
        image_samples::GifOptions options;
        options.interlaced = true;
        auto image = Load(Put("i.gif", image_samples::gif(1, height, kFourColours, indexes, options)));
        ASSERT_NE(image, nullptr) << height;
        for (int row = 0; row < height; ++row) {
            // Row 6 uses colour 6 % 4 = 2, which starts at byte 6 of the table and gives
            // 0xFF708090. The casts to an unsigned byte keep values from 0x80 up from being
            // sign-extended into the other channels.
            const std::size_t i = static_cast<std::size_t>(row % 4) * 3;
            const std::uint32_t expected = 0xFF000000u | static_cast<std::uint8_t>(kFourColours[i]) << 16 |
                                           static_cast<std::uint8_t>(kFourColours[i + 1]) << 8 |
                                           static_cast<std::uint8_t>(kFourColours[i + 2]);
            EXPECT_EQ(image->mBits[row], expected) << "height " << height << " row " << row;
        }
    }
}

TEST_F(ImageFileTest, DamagedGifFilesFailOrStopAtTheirDamage) {
    const std::vector<std::uint8_t> indexes = {0, 1, 2, 3};
    const std::string good = image_samples::gif(2, 2, kFourColours, indexes);
    // No colour table anywhere: the screen's flag cleared and its table removed.
    std::string noTable = good;
    // Byte 10 holds the screen's flags, including the one for a global table. The table itself is
    // the 12 bytes from offset 13, so both have to go for the rest to line up.
    noTable[10] = 0;
    noTable.erase(13, 12);
    std::string bigCodeSize = good;
    // The picture block is the separator 0x2C and nine bytes of placement and flags, so the code
    // size comes 10 bytes after the separator. GIF allows at most 8.
    bigCodeSize[good.find('\x2C') + 10] = 12;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The signature, screen descriptor and table take 6 + 7 + 12 = 25 bytes. Cutting at 25 and
    // adding the trailer 0x3B gives a valid file without a picture, while cutting at 20 ends
    // inside the table.
    const Case failures[] = {
        {"not a GIF", "GIF88a" + good.substr(6), "not a GIF"},
        {"trailer first", good.substr(0, 25) + "\x3B", "no picture"},
        {"no colour table", noTable, "no colour table"},
        {"code size 12", bigCodeSize, "code size"},
        {"cut table", good.substr(0, 20), "cut short"},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(Load(Put("d.gif", c.bytes)), nullptr) << c.name;
        EXPECT_NE(ImageLib::GetLastError().find(c.reason), std::string::npos) << c.name << ": " << ImageLib::GetLastError();
    }

    // Two-entry table, indexes 2 and 3 past it: those pixels stay transparent black.
    auto past = Load(Put("p.gif", image_samples::gif(2, 2, kFourColours.substr(0, 6), indexes)));
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(PixelsOf(past.get()), (Pixels{0xFF102030, 0xFF405060, 0, 0}));

    // A code past the dictionary (7 where at most 6 is defined) ends the stream after one pixel:
    // the codes clear, 0, 7 in three bits each.
    const std::string pastDictionary = good.substr(0, good.find('\x2C') + 10) + std::string("\x02\x02\xC4\x01\x00\x3B", 6);
    auto stopped = Load(Put("s.gif", pastDictionary));
    ASSERT_NE(stopped, nullptr);
    // Pixels that the stream never reached stay 0, and the load still succeeds.
    EXPECT_EQ(PixelsOf(stopped.get()), (Pixels{0xFF102030, 0, 0, 0}));
}

TEST_F(ImageFileTest, AWrittenPngReadsBackIdentical) {
    // A fixed seed gives the same picture on each run. The random words vary alpha as well, so the
    // round trip also shows that colours are not altered by their alpha.
    std::mt19937 random(7);
    Image picture(37, 11);
    for (std::uint32_t& pixel : picture.mBits) pixel = random();
    const std::string path = (mFolder / "w.png").string();
    ASSERT_TRUE(ImageLib::WritePNG(path, picture)) << ImageLib::GetLastError();
    auto back = Load(path);
    ASSERT_NE(back, nullptr) << ImageLib::GetLastError();
    EXPECT_EQ(PixelsOf(back.get()), Pixels(picture.mBits.begin(), picture.mBits.end()));

    // 0x80FF0000 is stored as the bytes red, green, blue, alpha.
    Image red(1, 1);
    red.mBits[0] = 0x80FF0000;
    ASSERT_TRUE(ImageLib::WritePNG(path, red));
    // Calls the PNG reader directly instead of choosing one by the file's extension.
    auto stored = std::unique_ptr<Image>(ImageLib::LoadPNG(path));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mBits[0], 0x80FF0000u);
    // The writer does not create missing folders; it returns false.
    EXPECT_FALSE(ImageLib::WritePNG((mFolder / "no-such-folder" / "x.png").string(), red));
}

TEST_F(ImageFileTest, PngFormatsAreConvertedByTheLibrary) {
    struct Case {
        const char* name;
        std::string bytes;
        Pixels expected;
    };
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
    // Samples of 16 bits keep their high byte, so 12 34 becomes 0x12. In the two-bit case 0x30 is
    // 00 11 00 00, giving black and then white. The transparency list has one entry, so palette
    // colour 0 gets alpha 0x40 and colour 1 stays opaque.
    const Case cases[] = {
        {"16-bit RGB", PngBytes(2, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF,
                                                                                   0x00, 0x00, 0x80, 0x00, 0x01, 0x00}}),
         {0xFF12ABFF, 0xFF008001}},
        {"16-bit grey with alpha", PngBytes(1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, {{0x40, 0, 0x80, 0}}),
         {0x80404040}},
        {"interlaced grey", PngBytes(3, 3, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}),
         {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606, 0xFF070707, 0xFF080808, 0xFF090909}},
        {"palette with transparency", PngBytes(2, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {{0, 1}}, palette, {0x40}),
         {0x40FF0000, 0xFF0000FF}},
        {"two-bit grey", PngBytes(2, 1, 2, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{0x30}}), {0xFF000000, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        auto image = Load(Put("f.png", c.bytes));
        ASSERT_NE(image, nullptr) << c.name << ": " << ImageLib::GetLastError();
        EXPECT_EQ(PixelsOf(image.get()), c.expected) << c.name;
    }
}

TEST_F(ImageFileTest, JpegPicturesDecodeOpaque) {
    auto grey = Load(Put("g.jpg", jpeg_sample::grey(8, 8, 0x40)));
    ASSERT_NE(grey, nullptr) << ImageLib::GetLastError();
    EXPECT_EQ(PixelsOf(grey.get()), Pixels(64, 0xFF404040));

    // One flat colour, so that no chroma subsampling blurs an edge; alpha is dropped.
    Image colour(16, 16);
    colour.mBits.assign(256, 0x7F2060A0u);
    const std::string path = (mFolder / "c.jpg").string();
    ASSERT_TRUE(ImageLib::WriteJPEG(path, colour, 100));
    auto back = Load(path);
    ASSERT_NE(back, nullptr);
    for (std::uint32_t got : back->mBits) {
        EXPECT_EQ(got >> 24, 0xFFu);
        // A tolerance of 2 allows for rounding in the conversion to JPEG's luma and chroma and
        // back, which is lossy even at quality 100.
        EXPECT_NEAR(static_cast<int>((got >> 16) & 0xFF), 0x20, 2);
        EXPECT_NEAR(static_cast<int>((got >> 8) & 0xFF), 0x60, 2);
        EXPECT_NEAR(static_cast<int>(got & 0xFF), 0xA0, 2);
    }
}

TEST_F(ImageFileTest, ACutShortJpegIsFinishedAndAnEmptyOneFails) {
    Image colour(64, 64);
    // The changing colours make the compressed data long, so that half the file ends well inside
    // it. The largest product, 4095 * 97 = 397215, stays below the alpha byte.
    for (int i = 0; i < 64 * 64; ++i) colour.mBits[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 97);
    const std::string path = (mFolder / "full.jpg").string();
    ASSERT_TRUE(ImageLib::WriteJPEG(path, colour, 80));
    const std::string bytes = test_support::read_file(path);
    // The headers are complete in this half, so the picture gets its full size and the decoder
    // fills in what is missing. Only the size is checked, since the filled part has no fixed
    // contents.
    auto cut = Load(Put("cut.jpg", bytes.substr(0, bytes.size() / 2)));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->mWidth, 64);
    EXPECT_EQ(Load(Put("empty.jpg", "")), nullptr);
    // Twenty bytes end before the frame header that gives the picture's size, so there is nothing
    // to finish.
    EXPECT_EQ(Load(Put("header.jpg", bytes.substr(0, 20))), nullptr);
}

TEST_F(ImageFileTest, RandomAndTruncatedFilesFailCleanlyInEveryReader) {
    Image picture(5, 4);
    // The unsigned product wraps from i = 16 on, which is well defined and still gives varied
    // pixels.
    for (std::size_t i = 0; i < picture.mBits.size(); ++i) picture.mBits[i] = 0x11111111u * static_cast<std::uint32_t>(i);
    ASSERT_TRUE(ImageLib::WritePNG((mFolder / "v.png").string(), picture));
    ASSERT_TRUE(ImageLib::WriteJPEG((mFolder / "v.jpg").string(), picture, 90));
    // One well-formed file per format, to be cut and altered below. The Targa is packed, so that
    // cuts also fall inside its run-length packets.
    const std::vector<std::pair<std::string, std::string>> valid = {
        {".png", test_support::read_file(mFolder / "v.png")},
        {".jpg", test_support::read_file(mFolder / "v.jpg")},
        {".tga", image_samples::tga(5, 4, Pixels(picture.mBits.begin(), picture.mBits.end()), {true, false, "", 32})},
        {".gif", image_samples::gif(2, 2, kFourColours, {0, 1, 2, 3})},
    };
    std::mt19937 random(11);
    for (const auto& [extension, bytes] : valid) {
        // Tries each shorter length, from the empty file to one byte missing.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            auto image = Load(Put("t" + extension, bytes.substr(0, length)));
            // A cut GIF or JPEG may still give its picture; it must never give a wrong size.
            if (image) {
                // PNG and Targa readers must refuse a shortened file; only GIF and JPEG may return
                // a partly filled picture.
                EXPECT_TRUE(extension == ".gif" || extension == ".jpg") << extension << " " << length;
                EXPECT_EQ(image->mBits.size(), static_cast<std::size_t>(image->mWidth) * image->mHeight);
            }
        }
        for (int round = 0; round < 50; ++round) {
            std::string damaged = bytes;
            // Overwrites up to four bytes at random places. The same place may be hit twice or get
            // its old value back, so a successful load is allowed and only the match between size
            // and pixel count is checked.
            for (int flips = 0; flips < 4; ++flips) damaged[random() % damaged.size()] = static_cast<char>(random());
            auto image = Load(Put("m" + extension, damaged));
            if (image) {
                EXPECT_EQ(image->mBits.size(), static_cast<std::size_t>(image->mWidth) * image->mHeight);
            }
        }
    }
    for (int round = 0; round < 50; ++round) {
        // Between 0 and 299 bytes, so an empty file can occur too. The seed is fixed, which makes
        // the expectation that all readers refuse the noise repeatable.
        std::string noise(random() % 300, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        for (const char* extension : {".png", ".jpg", ".tga", ".gif", ".j2k"})
            EXPECT_EQ(Load(Put(std::string("n") + extension, noise)), nullptr) << extension;
    }
}

TEST_F(ImageFileTest, SeparateAlphaPicturesAreMerged) {
    const Pixels colour = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    // Only the lowest byte of a mask pixel becomes alpha: 0xFF000080 gives 0x80, and 0xFFFFFF01
    // gives 0x01 in spite of its bright red and green.
    const Pixels mask = {0xFF000000, 0xFF000080, 0xFF0000FF, 0xFFFFFF01};
    // Creates the images folder, which WritePNG would not do; the empty file is overwritten a few
    // lines below.
    Write("images/ball.png", "");
    Image c(2, 2), m(2, 2), small(1, 1);
    c.mBits = colour;
    m.mBits = mask;
    ASSERT_TRUE(ImageLib::WritePNG((mFolder / "images/ball.png").string(), c));
    ASSERT_TRUE(ImageLib::WritePNG((mFolder / "images/ball_.png").string(), m));
    // Without an extension: every reader is tried, then the alpha picture "ball_".
    auto merged = Load("images\\ball", true);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PixelsOf(merged.get()), (Pixels{0x00102030, 0x80405060, 0xFF708090, 0x01A0B0C0}));
    // With alpha off, ball_.png is ignored although it is there.
    auto plain = Load("images/ball.png", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PixelsOf(plain.get()), colour);

    // "_name" of another size is passed over; the picture stays opaque.
    ASSERT_TRUE(ImageLib::WriteJPEG((mFolder / "images/pic.jpg").string(), c, 100));
    // The mask is 1 x 1 against a picture of 2 x 2, so the two cannot be merged pixel by pixel.
    ASSERT_TRUE(ImageLib::WriteJPEG((mFolder / "images/_pic.jpg").string(), small, 100));
    auto unchanged = Load("images/pic.jpg", true);
    ASSERT_NE(unchanged, nullptr);
    for (std::uint32_t pixel : unchanged->mBits) EXPECT_EQ(pixel >> 24, 0xFFu);

    // Only the alpha picture: every pixel takes the alpha colour.
    Put("images/mask_.gif", image_samples::gif(2, 1, std::string("\x00\x00\x00\x00\x00\x80", 6), {0, 1}));
    // The mask's two colours have blue values 0x00 and 0x80, which become the alphas over the
    // default colour, white.
    auto white = Load("images/mask", true);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(PixelsOf(white.get()), (Pixels{0x00FFFFFF, 0x80FFFFFF}));
    ImageLib::AlphaImageColor = 0x123456;
    auto tinted = Load("images/mask", true);
    // The colour is shared by all loads, so it is put back before the assertion; a failure there
    // would otherwise leave the tint set for later tests.
    ImageLib::AlphaImageColor = 0xFFFFFF;
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(PixelsOf(tinted.get()), (Pixels{0x00123456, 0x80123456}));

    // No reader for the extension; only the alpha search can still find a picture.
    EXPECT_EQ(Load("images/pic.bmp", false), nullptr);
}

TEST_F(ImageFileTest, WithinAnAlphaSearchScopeFoldersAreSeenAsTheyWereAtTheirFirstLook) {
    const Pixels colour = {0xFF102030, 0xFF405060};
    const Pixels mask = {0xFF000000, 0xFF000080};
    Image c(2, 1), m(2, 1);
    c.mBits = colour;
    m.mBits = mask;
    // These empty files are there to create the two folders; real pictures replace them below.
    Write("images/a.png", "");
    Write("other/c.png", "");
    for (const char* name : {"images/a.png", "images/b.png", "other/c.png"})
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / name).string(), c));
    // Only a and c get an alpha picture at first. The one for b is added later, while the scope is
    // open.
    for (const char* name : {"images/a_.png", "other/c_.png"})
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / name).string(), m));
    const Pixels merged = {0x00102030, 0x80405060};
    {
        // While this object lives, the alpha search remembers what each folder held when it was
        // first looked at; the closing brace ends that.
        const ImageLib::AlphaSearchScope scope;
        auto a = Load("images/a.png", true);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(PixelsOf(a.get()), merged);
        // Added after the folder's first look: this load does not see it.
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / "images/b_.png").string(), m));
        // The load itself succeeds, since b.png was there from the start. Only the search for its
        // alpha picture relies on the remembered listing, so the colours come back opaque.
        auto b = Load("images/b.png", true);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(PixelsOf(b.get()), colour);
        // Another folder within the same scope is looked at in its turn.
        auto other = Load("other/c.png", true);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(PixelsOf(other.get()), merged);
    }
    // The scope has ended, so the folder is looked at afresh and b_.png is merged.
    auto later = Load("images/b.png", true);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(PixelsOf(later.get()), merged) << "the next load outside the scope finds it";
}

// Encodes by way of a file in the temporary folder, either as a bare code stream or wrapped in the
// JP2 container, with the extension to match.
std::string Jpeg2000Bytes(int width, int height, const Pixels& pixels, bool jp2) {
    return image_samples::jpeg2000(width, height, pixels, jp2,
                                   (test_support::current_home().tmp() / (jp2 ? "enc.jp2" : "enc.j2k")).string());
}

TEST_F(ImageFileTest, Jpeg2000PicturesDecodeOpaqueAndNeedTheCodec) {
    // The alphas differ from pixel to pixel, yet all are expected as 0xFF after decoding, while
    // the colours must come back exactly.
    const Pixels pixels = {0x00112233, 0x80445566, 0xFF778899, 0x10AABBCC, 0x20DDEEFF, 0x30000000};
    const Pixels opaque = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000000};
    const std::string codeStream = Jpeg2000Bytes(3, 2, pixels, false);
    // Stops here if encoding gave nothing, so that a failed encoder is not mistaken for a failed
    // reader.
    ASSERT_FALSE(codeStream.empty());
    Put("a.j2k", codeStream);
    Put("b.jp2", Jpeg2000Bytes(3, 2, pixels, true));
    // The bare name "b" has no extension, so the loader has to find b.jp2 by trying its readers.
    for (const char* name : {"a.j2k", "b.jp2", "b"}) {
        auto image = Load(name);
        ASSERT_NE(image, nullptr) << name << ": " << ImageLib::GetLastError();
        EXPECT_EQ(PixelsOf(image.get()), opaque) << name;
    }
    // With the codec closed, a file that loaded a moment ago must be refused.
    ImageLib::CloseJPEG2000Codec();
    EXPECT_EQ(Load("a.j2k"), nullptr);
    // The codec is opened again before the cut file is tried, so that its failure comes from the
    // missing data and not from the closed codec. Later tests also find the codec open.
    ImageLib::OpenJPEG2000Codec();
    EXPECT_EQ(Load(Put("c.j2k", codeStream.substr(0, codeStream.size() / 3))), nullptr);
}

TEST_F(ImageFileTest, PicturesLoadFromAnArchive) {
    Image picture(2, 2);
    picture.mBits = kTwoByTwo;
    // The first attempt fails while the folder is missing. The right-hand side then creates the
    // folder and writes again, and the comma operator makes the result of that second write the
    // value tested.
    ASSERT_TRUE(ImageLib::WritePNG((mFolder / "src/images/p.png").string(), picture) ||
                (std::filesystem::create_directories(mFolder / "src/images"),
                 ImageLib::WritePNG((mFolder / "src/images/p.png").string(), picture)));
    Write("src/images/q.tga", image_samples::tga(2, 2, kTwoByTwo));
    PakInterface pak;
    // The files lie on disk under src, while the names below leave that folder out, so they are
    // looked up as entries of the archive.
    ASSERT_TRUE(PackIntoArchive("src", "main.pak", pak));
    // The second name differs from the stored one in case and in its slash, and the third has no
    // extension; both must still find q.tga.
    for (const char* name : {"images/p.png", "IMAGES\\Q.TGA", "images/q"}) {
        auto image = Load(name);
        ASSERT_NE(image, nullptr) << name << ": " << ImageLib::GetLastError();
        EXPECT_EQ(PixelsOf(image.get()), kTwoByTwo) << name;
    }
}

}  // namespace
