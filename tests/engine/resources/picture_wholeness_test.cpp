// The structure check of picture files on pictures written by libpng and libjpeg: whole ones pass;
// cut, garbled, mislabelled or hand-broken ones are named for what is wrong; no cut and no changed
// byte of a PNG passes, and no cut of a JPEG.
#include "engine/resources/picture_wholeness.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "../../../tools/fuzz_seeds/jpeg_sample.hpp"
#include "png_bytes.hpp"

namespace {

using ImageLib::PictureKind;
using ImageLib::PictureStructureProblem;

// Gives the check's message for the bytes, or an empty string when it finds nothing wrong.
std::string Problem(const std::string& bytes, PictureKind kind) {
    return PictureStructureProblem(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kind);
}

// Grey with alpha at 8 bits takes two bytes a pixel, so a row of 4 pixels is the 8 bytes given
// here. The comment puts a text chunk between header and pixels.
std::string WholePng() {
    std::vector<std::vector<std::uint8_t>> rows(3, std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60, 70, 80});
    return png_bytes::PngBytes(4, 3, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, rows, {}, {}, "kept");
}

std::string WholeJpeg() {
    return jpeg_sample::grey(16, 8, 0x5A);
}

// Highest byte first, as PNG stores its numbers; each cast keeps the low eight bits. 100000 is
// 0x000186A0 and gives 00 01 86 A0.
std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A chunk as the format frames it, its checksum right.
std::string Chunk(const std::string& type, const std::string& data) {
    // The checksum covers the type and the data but not the length, while the length counts the
    // data alone.
    const std::string named = type + data;
    const auto sum = crc32(0, reinterpret_cast<const Bytef*>(named.data()), static_cast<uInt>(named.size()));
    return BigEndian(static_cast<std::uint32_t>(data.size())) + named +
           BigEndian(static_cast<std::uint32_t>(sum));
}

const std::string kPngSignature("\x89PNG\r\n\x1A\n", 8);

std::string Header(std::uint32_t width, std::uint32_t height) {
    // Width and height take 8 bytes and the rest 5, the 13 an IHDR holds: depth 8, then zeros for
    // grey, compression, filter and no interlace. The length 5 is needed because of the NULs.
    return Chunk("IHDR", BigEndian(width) + BigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5));
}

// The whole PNG's first chunk is its header, at byte 8; its pixels follow its text.
std::size_t FindChunk(const std::string& png, const char* type) {
    // The search finds the type name, which stands after the 4-byte length, so stepping back 4
    // gives the chunk's start. The type must be present: a failed search is not handled.
    return png.find(type) - 4;
}

std::string Garbage(std::size_t size) {
    // A fixed seed gives the same bytes on every run and platform, so a failure can be repeated.
    std::mt19937 random(20261226);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// One picture and the exact message expected for it; an empty message means it must pass.
struct Case {
    const char* name;
    std::string bytes;
    PictureKind kind;
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then show the case's name instead of its raw contents.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::vector<Case> Cases() {
    const std::string png = WholePng();
    const std::string jpeg = WholeJpeg();
    std::string flipped = png;
    // Length and type take 8 bytes, so offset 9 is the second byte of the pixel data. One flipped
    // bit there leaves the framing intact and only the checksum wrong.
    flipped[FindChunk(png, "IDAT") + 9] ^= 0x40;
    std::string long_header = png;
    // Byte 8 is where the header chunk's length starts. The new value is above PNG's limit of 2^31
    // - 1, and has to be named as such rather than as a file cut short.
    long_header.replace(8, 4, BigEndian(0xFFFFFFF0u));
    std::string unnamed = png;
    // Offset 5 is the second letter of the type, so "IDAT" becomes "I#AT". The checksum no longer
    // matches either, but the bad name must be what is reported.
    unnamed[FindChunk(png, "IDAT") + 5] = '#';
    const std::string end = Chunk("IEND", "");
    // Everything from the first pixel chunk up to the end chunk, for building files by hand with a
    // piece missing or a wrong header.
    const std::string pixels =
        png.substr(FindChunk(png, "IDAT"), png.size() - FindChunk(png, "IDAT") - end.size());
    // The cut at 20 bytes keeps the signature (8), the header's length and type (8) and its width
    // (4). Dropping the last 2 bytes of the JPEG removes just its end marker. In the segment
    // without length the field holds 1, yet it counts its own two bytes and so cannot be below 2.
    return {
        {"AWholePng", png, PictureKind::png, ""},
        {"APngWithBytesAfterItsEnd", png + "trailing", PictureKind::png, ""},
        {"AnEmptyPng", "", PictureKind::png, "empty"},
        {"APngCutInItsSignature", png.substr(0, 5), PictureKind::png, "cut short"},
        {"APngOfItsSignatureAlone", png.substr(0, 8), PictureKind::png, "cut short"},
        {"APngCutInItsHeader", png.substr(0, 20), PictureKind::png, "cut short"},
        {"APngCutInItsPixels", png.substr(0, FindChunk(png, "IDAT") + 10), PictureKind::png, "cut short"},
        {"APngWithoutItsEnd", png.substr(0, png.size() - end.size()), PictureKind::png, "cut short"},
        {"APngCutInItsLastChecksum", png.substr(0, png.size() - 1), PictureKind::png, "cut short"},
        {"GarbageAsAPng", Garbage(400), PictureKind::png, "not a PNG picture"},
        {"AJpegNamedPng", jpeg, PictureKind::png, "not a PNG picture"},
        {"APngWithAPixelByteChanged", flipped, PictureKind::png, "the IDAT chunk's checksum is wrong"},
        {"APngWithAHeaderLengthOutOfRange", long_header, PictureKind::png,
         "the IHDR chunk's length is out of range"},
        {"APngWithAChunkWithoutAName", unnamed, PictureKind::png, "a chunk without a name"},
        {"APngWithoutAHeader", kPngSignature + pixels + end, PictureKind::png, "no header (IHDR) first"},
        {"APngWithoutPixels", kPngSignature + Header(4, 3) + end, PictureKind::png, "no pixel data (IDAT)"},
        {"APngOfNoWidth", kPngSignature + Header(0, 3) + pixels + end, PictureKind::png,
         "its size 0 x 3 is out of range"},
        {"APngTallerThanAnyPicture", kPngSignature + Header(2, 100000) + pixels + end, PictureKind::png,
         "its size 2 x 100000 is out of range"},
        {"AWholeJpeg", jpeg, PictureKind::jpeg, ""},
        {"AWholeProgressiveJpeg", jpeg_sample::grey(16, 8, 0x5A, true), PictureKind::jpeg, ""},
        {"AnEmptyJpeg", "", PictureKind::jpeg, "empty"},
        {"AJpegOfItsFirstByte", jpeg.substr(0, 1), PictureKind::jpeg, "cut short"},
        {"AJpegCutInItsTables", jpeg.substr(0, 30), PictureKind::jpeg, "cut short"},
        {"AJpegCutInItsPixels", jpeg.substr(0, jpeg.size() - 10), PictureKind::jpeg, "cut short"},
        {"AJpegWithoutItsEnd", jpeg.substr(0, jpeg.size() - 2), PictureKind::jpeg, "cut short"},
        {"GarbageAsAJpeg", Garbage(400), PictureKind::jpeg, "not a JPEG picture"},
        {"APngNamedJpeg", png, PictureKind::jpeg, "not a JPEG picture"},
        {"AJpegWithoutAScan", std::string("\xFF\xD8\xFF\xD9", 4), PictureKind::jpeg,
         "no pixel data (no scan)"},
        {"AJpegWithASegmentOfNoLength", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), PictureKind::jpeg,
         "a segment's length is out of range"},
        {"AJpegWithBytesWhereAMarkerGoes", std::string("\xFF\xD8\x12\x34", 4), PictureKind::jpeg,
         "a segment without its marker"},
        // Targa, GIF and JPEG 2000 files are opened at start, not looked into.
        {"GarbageOfAnUncheckedKind", Garbage(400), PictureKind::unchecked, ""},
    };
}

class PictureWholeness : public ::testing::TestWithParam<Case> {};

TEST_P(PictureWholeness, NamesWhatIsWrongWithThePictureOrNothingWhenItIsWhole) {
    const Case& c = GetParam();
    EXPECT_EQ(Problem(c.bytes, c.kind), c.problem);
}

// The case's name becomes part of the test's name, so each must be unique and made of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureWholeness, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PictureWholenessEveryCut, NoCutOfAPngOrAJpegPasses) {
    for (const auto& [bytes, kind] :
         {std::pair{WholePng(), PictureKind::png}, std::pair{WholeJpeg(), PictureKind::jpeg}}) {
        // The whole picture has to pass first; otherwise the refusals below would prove nothing.
        ASSERT_EQ(Problem(bytes, kind), "");
        // Takes every shorter prefix, from no bytes at all to one byte missing.
        for (std::size_t size = 0; size < bytes.size(); ++size)
            EXPECT_NE(Problem(bytes.substr(0, size), kind), "")
                << "cut to " << size << " of " << bytes.size();
    }
}

// Flips the lowest bit of one byte at a time, through signature, lengths, types, data and
// checksums. A JPEG has no checksums to notice such a change, so only the PNG is tried.
TEST(PictureWholenessEveryByte, NoChangedByteOfAPngPasses) {
    const std::string png = WholePng();
    for (std::size_t at = 0; at < png.size(); ++at) {
        std::string changed = png;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_NE(Problem(changed, PictureKind::png), "") << "byte " << at;
    }
}

// Only the part after the last separator counts, whether '/' or '\\': a folder called "images.png"
// does not make the file "frame" in it a PNG. Letter case is ignored.
TEST(PictureKindOfName, FollowsTheExtensionAsTheReaderChoosesByIt) {
    const std::pair<const char*, PictureKind> cases[] = {
        {"data/images/a.png", PictureKind::png},       {"data/images/A.PNG", PictureKind::png},
        {"data/images/b.jpg", PictureKind::jpeg},      {"b.JPG", PictureKind::jpeg},
        {"data/images/c.tga", PictureKind::unchecked}, {"data/images.png/frame", PictureKind::unchecked},
        {"data/images/frame", PictureKind::unchecked}, {"data\\images.png\\frame", PictureKind::unchecked},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(ImageLib::PictureKindOfName(name), kind) << name;
}

}  // namespace
