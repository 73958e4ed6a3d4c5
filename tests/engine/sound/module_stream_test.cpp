// A tracker module's stream, read as the mixer and the whole-track decoder read it: the song comes
// out the same frames whatever lengths it is read in, ends with a read of nothing, counts the frames
// it handed out, and after a move to another order plays that order, not what was made before.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sound/music_streams.hpp"
#include "module_maker/module_builder.hpp"

namespace {

constexpr int kRate = 44100;

std::unique_ptr<platform::PcmStream> open_module() {
    Lyra::MusicStreamResult opened = Lyra::OpenMusicStream(Lyra::MusicKind::kModule, module_maker::build_module(), kRate);
    EXPECT_NE(opened.stream, nullptr) << opened.error;
    return std::move(opened.stream);
}

// `frames` frames (or up to the end) in reads of `read_length`, interleaved stereo.
std::vector<std::int16_t> read_in(platform::PcmStream& stream, std::size_t read_length, std::size_t frames) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(2 * read_length);
    while (out.size() / 2 < frames) {
        const std::size_t got = stream.read(buffer.data(), std::min(read_length, frames - out.size() / 2));
        if (got == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
    }
    return out;
}

constexpr std::size_t kWholeSong = 10 * kRate;

TEST(ModuleStream, TheSongIsTheSameFramesWhateverTheReadsAndEndsWithAReadOfNothing) {
    const std::unique_ptr<platform::PcmStream> reference = open_module();
    const std::vector<std::int16_t> song = read_in(*reference, 1024, kWholeSong);
    // The test module plays about half a second: longer than a few renders of the stream.
    ASSERT_GT(song.size() / 2, 20000u);
    ASSERT_LT(song.size() / 2, kWholeSong);
    for (const std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{8191},
                                     std::size_t{8192}, std::size_t{8193}, std::size_t{20000}, kWholeSong}) {
        SCOPED_TRACE(length);
        const std::unique_ptr<platform::PcmStream> stream = open_module();
        EXPECT_EQ(read_in(*stream, length, kWholeSong), song);
        EXPECT_EQ(stream->position(), song.size() / 2) << "the frames handed out";
        std::int16_t frame[2] = {};
        EXPECT_EQ(stream->read(frame, 1), 0u) << "nothing after the end";
    }
}

TEST(ModuleStream, AMoveToAnOrderPlaysItAndNotWhatWasMadeBefore) {
    // What the second order plays from its start, in a stream that read nothing before.
    const std::unique_ptr<platform::PcmStream> fresh = open_module();
    ASSERT_TRUE(Lyra::SeekModuleOrder(*fresh, 1));
    const std::uint64_t order_start = fresh->position();
    const std::vector<std::int16_t> second_order = read_in(*fresh, 1024, 4000);
    ASSERT_EQ(second_order.size(), 2u * 4000);

    // Moved there partway through what the first reads made.
    const std::unique_ptr<platform::PcmStream> stream = open_module();
    const std::vector<std::int16_t> first = read_in(*stream, 1024, 3000);
    EXPECT_EQ(stream->position(), 3000u) << "the frames handed out, not those made ahead";
    ASSERT_TRUE(Lyra::SeekModuleOrder(*stream, 1));
    EXPECT_EQ(stream->position(), order_start);
    EXPECT_EQ(read_in(*stream, 1024, 4000), second_order);
    EXPECT_NE(std::vector<std::int16_t>(second_order.begin(), second_order.begin() + 2000),
              std::vector<std::int16_t>(first.begin(), first.begin() + 2000))
        << "the orders play different notes";

    // Back to the start by frame: the song from its beginning again.
    ASSERT_TRUE(stream->seek(0));
    EXPECT_EQ(stream->position(), 0u);
    EXPECT_EQ(read_in(*stream, 700, 3000), first);
}

}  // namespace
