// The signal-safe tools: the writer's text and byte forms, reads that cannot fault, the module
// list and the time limit.
#include "platform/crash_signals.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

#include "test_support/temp_home.hpp"

namespace {

// Runs the callback on a writer over a new file in the test's home folder and returns the bytes
// that reached the file. The callback is a plain function pointer, so the lambdas passed in cannot
// capture.
std::string written_by(void (*write)(platform::SignalSafeWriter&)) {
    const std::string path = (test_support::current_home().root() / "out.bin").string();
    const int fd = platform::create_for_writing(path.c_str());
    EXPECT_GE(fd, 0);
    {
        // The writer's scope ends before the descriptor is closed, so whatever it does on
        // destruction still has an open file.
        platform::SignalSafeWriter out(fd);
        write(out);
    }
    platform::close_descriptor(fd);
    return test_support::read_file(path);
}

TEST(SignalSafeWriter, WritesNumbersAsText) {
    const std::string text = written_by([](platform::SignalSafeWriter& out) {
        out.decimal(0).text(" ").decimal(-5000).text(" ").decimal(9223372036854775807).text(" ");
        // The second argument is a least number of digits: 0xBEEF is padded to eight, while a
        // value of sixteen digits is not cut down to eight.
        out.hex(0xBEEF, 8).text(" ").hex(0, 1).text(" ").hex(0x123456789ABCDEF0ull, 8);
    });
    EXPECT_EQ(text, "0 -5000 9223372036854775807 0x0000BEEF 0x0 0x123456789ABCDEF0");
}

TEST(SignalSafeWriter, WritesLittleEndianFieldsAndPatchesThem) {
    const std::string bytes = written_by([](platform::SignalSafeWriter& out) {
        out.u16(0x0102).u32(0);
        // After two and four bytes the offset is 6, so the 32-bit field starts at 2.
        const std::uint64_t at = out.offset() - 4;
        out.u64(0x1122334455667788ull);
        // Patched after later data was written: bytes 2 to 5 change, and the 64-bit value stays
        // behind them.
        out.patch_u32(at, 0xA1B2C3D4u);
    });
    const unsigned char expected[] = {0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(SignalSafeWriter, TextLongerThanItsBufferArrivesWhole) {
    const std::string text = written_by([](platform::SignalSafeWriter& out) {
        static const std::string big(5000, 'q');
        out.text(big.c_str()).text("!");
    });
    EXPECT_EQ(text, std::string(5000, 'q') + "!");
}

TEST(ReadMemory, StopsAtTheFirstUnreadablePage) {
    const long page = sysconf(_SC_PAGESIZE);
    // Two neighbouring pages, the second made unreadable below, put the boundary at a known
    // address.
    auto* pages = static_cast<char*>(mmap(nullptr, static_cast<std::size_t>(page) * 2, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    pages[page - 1] = 'z';
    ASSERT_EQ(mprotect(pages + page, static_cast<std::size_t>(page), PROT_NONE), 0);
    char copy[64];
    const auto base = reinterpret_cast<std::uint64_t>(pages);
    // The read starts 16 bytes before the boundary and asks for 64, so it returns the 16 it could
    // get, the last being the marked byte.
    EXPECT_EQ(platform::read_memory(base + static_cast<std::uint64_t>(page) - 16, copy, sizeof copy), 16u);
    EXPECT_EQ(copy[15], 'z');
    // With not even the first byte readable the count is 0, as it is for the null address.
    EXPECT_EQ(platform::read_memory(base + static_cast<std::uint64_t>(page), copy, sizeof copy), 0u);
    EXPECT_EQ(platform::read_memory(0, copy, sizeof copy), 0u);
    munmap(pages, static_cast<std::size_t>(page) * 2);
}

TEST(Modules, ListThisProgram) {
    struct Seen {
        // Resolved from the link to the real path, because it is compared as text with the path
        // listed for each module.
        std::string self = std::filesystem::canonical("/proc/self/exe").string();
        bool found = false;
    } seen;
    platform::for_each_module(
        [](std::uint64_t start, std::uint64_t end, std::uint64_t, const char* path, void* context) {
            auto& s = *static_cast<Seen*>(context);
            // The flag is only ever set, so modules listed after the match cannot clear it.
            if (start < end && s.self == path) s.found = true;
        },
        &seen);
    EXPECT_TRUE(seen.found);
}

TEST(TimeLimit, WorkThatFinishesIsNotCutOff) {
    int runs = 0;
    EXPECT_TRUE(platform::run_with_time_limit(5, [](void* count) { ++*static_cast<int*>(count); }, &runs));
    EXPECT_EQ(runs, 1);
}

TEST(TimeLimit, WorkThatHangsIsCutOff) {
    EXPECT_FALSE(platform::run_with_time_limit(1, [](void*) {
        // pause returns once a signal handler has run, so the loop is what keeps this work from
        // ending by itself.
        for (;;) pause();
    }, nullptr));
    EXPECT_TRUE(platform::run_with_time_limit(5, [](void*) {}, nullptr)) << "the alarm signal is usable again";
}

}  // namespace
