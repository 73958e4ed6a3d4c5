// Picture files damaged the way the outside world damages them: a PNG chunk length that asks
// libpng for gigabytes, and a progressive JPEG of endless empty scans. Each is refused without the
// allocation or the work, while real files of the same kinds still load.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../../../tools/fuzz_seeds/jpeg_sample.hpp"
#include "engine/resources/image_file.hpp"
#include "png_bytes.hpp"
#include "pak_fixture.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ZARVOK_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVOK_HAS_ASAN 1
#endif
#endif
#ifdef ZARVOK_HAS_ASAN
// The address sanitizer's own hook interface (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

using ImageLib::Image;

class ImageFileDamageTest : public pak_test::InTempFolder {
protected:
    std::unique_ptr<Image> Load(const std::string& name, const std::string& bytes) {
        Write(name, bytes);
        return std::unique_ptr<Image>(ImageLib::LoadImageFile((mFolder / name).string(), false));
    }
};

// A 4 x 4 grey PNG written by libpng with one text chunk before its pixels.
std::string GreyPngWithText() {
    const std::vector<std::vector<std::uint8_t>> rows(4, std::vector<std::uint8_t>(4, 0x80));
    return png_bytes::PngBytes(4, 4, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, rows, {}, {}, "made for a test");
}

#ifdef ZARVOK_HAS_ASAN
// The largest single request the heap saw while recording.
std::atomic<bool> gRecording{false};
std::atomic<std::size_t> gLargestRequest{0};
void NoteAllocation(const volatile void*, std::size_t size) {
    if (!gRecording.load()) return;
    std::size_t seen = gLargestRequest.load();
    while (size > seen && !gLargestRequest.compare_exchange_weak(seen, size)) {
    }
}
void NoteFree(const volatile void*) {}
#endif

TEST_F(ImageFileDamageTest, APngChunkLengthOfGigabytesIsRefusedWithoutTheAllocation) {
#ifndef ZARVOK_HAS_ASAN
    GTEST_SKIP() << "the heap's requests are watched through the address sanitizer (Debug build)";
#else
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&NoteAllocation, &NoteFree) != 0;
    ASSERT_TRUE(installed);
    std::string damaged = GreyPngWithText();
    const std::size_t text = damaged.find("tEXt");
    ASSERT_NE(text, std::string::npos);
    // One byte changed: the chunk's length now reads 0x59000019.
    damaged[text - 4] = 0x59;

    gLargestRequest = 0;
    gRecording = true;
    const auto image = Load("damaged.png", damaged);
    gRecording = false;
    EXPECT_EQ(image, nullptr);
    EXPECT_LT(gLargestRequest.load(), std::size_t{256} << 20) << "libpng asked for the chunk's length";
#endif
}

TEST_F(ImageFileDamageTest, APngThatLibpngOnlyWarnsAboutStillLoads) {
    // A damaged checksum on an ancillary chunk: the library drops the chunk with a warning.
    std::string warned = GreyPngWithText();
    const std::size_t text = warned.find("tEXt");
    const std::size_t length = static_cast<unsigned char>(warned[text - 1]);
    warned[text + 4 + length] = static_cast<char>(warned[text + 4 + length] ^ 0x5A);
    const auto image = Load("warned.png", warned);
    ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
    EXPECT_EQ(image->mBits[0], 0xFF808080u);
}

// An 8 x 8 grey progressive JPEG as libjpeg writes it, with its last scan repeated `repeats` more
// times (the decoder takes a repeated refinement scan with a warning).
std::string ProgressiveJpeg(int repeats) {
    const std::string file = jpeg_sample::grey(8, 8, 0x40, true);
    // Entropy-coded bytes stuff every 0xFF, so the last FF DA is the last scan's marker.
    const std::size_t lastScan = file.rfind("\xFF\xDA");
    const std::size_t end = file.size() - 2;  // the end-of-image marker
    std::string repeated = file.substr(0, end);
    for (int i = 0; i < repeats; ++i) repeated += file.substr(lastScan, end - lastScan);
    return repeated + file.substr(end);
}

TEST_F(ImageFileDamageTest, AProgressiveJpegOfEndlessScansIsRefusedAndARealOneLoads) {
    const auto real = Load("real.jpg", ProgressiveJpeg(0));
    ASSERT_NE(real, nullptr) << ImageLib::GetLastError();
    EXPECT_EQ(real->mWidth, 8);

    const auto endless = Load("endless.jpg", ProgressiveJpeg(150));
    EXPECT_EQ(endless, nullptr);
    EXPECT_NE(ImageLib::GetLastError().find("scans"), std::string::npos) << ImageLib::GetLastError();
}

}  // namespace
