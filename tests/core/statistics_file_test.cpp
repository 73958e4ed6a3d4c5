// Stream form of statistics records and the statistics body of the session, byte for byte.
#include <gtest/gtest.h>

#include <sstream>

#include "base/streams/object_stream.hpp"
#include "bytes.hpp"
#include "core/stream_forms.hpp"

namespace tolva::orx::core {
namespace {

using namespace testing;

// Builds records through the Statistics setters, writes them with write_statistics and compares
// the bytes with a layout spelled out by hand, then reads them back with read_statistics. The
// helper written() gives the bytes of one record and serves both as the thing under test and as
// the source of input for the reader. A value read back is checked by writing it again, so reader
// and writer must agree with the fixed layout and not just with each other.
Bytes written(const Statistics& record) {
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    tolva::io::OStream out(&buffer);
    write_statistics(out, record);
    return as_bytes(buffer.str());
}

TEST(StatisticsStream, ARecordIs266BytesPlusItsNames) {
    Statistics s;
    s.add_chain();
    s.add_chain();
    s.add_chain();
    s.set_stage(Stage(1, 2));
    s.chain_num().player = "ab";
    s.set_coins_at_start(7);
    s.update_time(1.5f);
    // An entry is 21 bytes: one byte, then five four-byte little-endian fields, the last of which
    // is the length of the name. With the two leading bytes, twelve entries and three closing
    // fields that makes 2 + 12 * 21 + 12 = 266. The stage 1, 2 stands here too, because set_stage
    // stamps it on entries that counted nothing.
    const Bytes unused_entry = cat({{0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}});
    const Bytes expected = cat({
        {0}, {1},                                                                          // version, used
        {0}, {3, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}, ascii("ab"),  // chain_num
        unused_entry, unused_entry, unused_entry, unused_entry, unused_entry,              // combo .. words
        unused_entry, unused_entry, unused_entry, unused_entry, unused_entry,              // maxima, score, lives
        {0}, {0, 0, 0xC0, 0x3F}, {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0},   // time 1.5
        {7, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0xC0, 0x3F},                                    // coins, score, clock
    });
    EXPECT_EQ(expected.size(), 266u + 2u);
    EXPECT_EQ(written(s), expected);
    // A fresh record has no names, so it has exactly the fixed size, and its stages are zero as
    // well.
    EXPECT_EQ(written(Statistics()), zeros(266));

    std::stringbuf buffer(as_string(expected), std::ios::in | std::ios::binary);
    tolva::io::IStream in(&buffer);
    Statistics back;
    ASSERT_TRUE(read_statistics(in, back));
    EXPECT_EQ(written(back), expected);
}

TEST(StatisticsStream, AShortRecordLeavesTheTargetUntouched) {
    Statistics s;
    s.add_word();
    const Bytes full = written(s);
    // The cuts fall before the first byte, between the two leading bytes, inside the second entry
    // (the first ends at byte 23) and one byte before the end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{30}, full.size() - 1}) {
        std::stringbuf buffer(as_string(Bytes(full.begin(), full.begin() + static_cast<long>(cut))),
                              std::ios::in | std::ios::binary);
        tolva::io::IStream in(&buffer);
        // With an empty exception mask the short read shows in the return value and does not
        // throw.
        in.exceptions(0);
        Statistics target;
        target.add_chain();
        EXPECT_FALSE(read_statistics(in, target)) << cut;
        // The record on the stream has no chain and one word, the target one chain and no word, so
        // a field copied too early would change one of these values.
        EXPECT_EQ(target.chain_num().value, 1u) << cut;
        EXPECT_EQ(target.words_num().value, 0u) << cut;
    }
}

}  // namespace
}  // namespace tolva::orx::core
