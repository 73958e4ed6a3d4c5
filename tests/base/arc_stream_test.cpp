// The archive input stream: opening plain files through the archive-format manager, missing files
// under both masks, reopening, and headerless files read as legacy streams.
#include <gtest/gtest.h>

#include <string>

#include "base/streams/arc_stream.hpp"
#include "base/streams/file_stream.hpp"
#include "stream_fixtures.hpp"
#include "test_support/temp_home.hpp"

namespace {

using namespace stream_fixtures;
using tolva::io::IArcStream;
using tolva::io::Stream;

// Opens files in a temporary home through the archive input stream and checks its state,
// exceptions and header size. The files are made first, by the library's own output stream or as
// raw bytes, and one stream object then reads both in turn.
std::string temp_path(const char* name) { return (test_support::current_home().tmp() / name).string(); }

TEST(ArcStream, MissingFileRaisesUnderTheDefaultMaskAndLeavesBadbitUnderMaskZero) {
    const std::string path = temp_path("profiles.dat");
    IArcStream strict;
    // A stream that was never opened already carries badbit, and no other bit.
    EXPECT_EQ(strict.state(), Stream::badbit);
    try {
        strict.open(path.c_str(), 1, Stream::kDefaultExceptions);
        FAIL() << "no exception";
    } catch (const tolva::io::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
    IArcStream quiet;
    quiet.open(path.c_str(), 1, 0);
    EXPECT_TRUE((quiet.state() & Stream::badbit) != 0);
    int value = 0;
    // Under mask 0 reading from the failed stream must not throw; only the state tells.
    quiet >> value;
    EXPECT_FALSE(quiet.ok());
}

TEST(ArcStream, ReadsHeaderedAndLegacyFilesAndReopens) {
    const std::string headered = temp_path("headered.dat");
    {
        // The inner scope destroys the writer before the file is opened for reading.
        tolva::io::OFStream out(headered.c_str());
        out << 1234;
    }
    const std::string legacy = temp_path("legacy.dat");
    // The explicit length keeps the zero bytes, which would otherwise end the string; 2A 00 00 00,
    // lowest byte first, is 42.
    test_support::write_file(legacy, std::string("\x2A\0\0\0", 4));
    IArcStream in;
    int value = 0;
    in.open(headered.c_str(), 1, Stream::kDefaultExceptions);
    in >> value;
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(in.header_size(), 21);
    in.open(legacy.c_str(), 1, Stream::kDefaultExceptions);
    in >> value;
    EXPECT_EQ(value, 42);
    EXPECT_EQ(in.header_size(), 0);
    EXPECT_EQ(in.state(), 0);
}

}  // namespace
