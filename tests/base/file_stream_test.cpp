// Object streams over files and the buffered file stream buffer: round trips through real files,
// atomic replacement that keeps the old file when a save fails, open failures that name the path,
// and the buffer's seeks, putback and mode rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/streams/file_stream.hpp"
#include "base/streams/stream_buf.hpp"
#include "stream_fixtures.hpp"
#include "test_support/temp_home.hpp"

namespace {

using namespace stream_fixtures;
using tolva::io::IFStream;
using tolva::io::OFStream;
using tolva::io::Stream;

// Saves objects through OFStream, loads them again through IFStream, and then drives FileBuf
// directly for the rules the streams rest on. Paths lie in the temporary folder of the current
// test home, and results are checked both through stream state and by reading the finished file
// independently. A writer is closed before its file is read back, since close reports whether the
// save succeeded.
std::string temp_path(const char* name) { return (test_support::current_home().tmp() / name).string(); }

struct Throws : tolva::io::Object {
    void save(tolva::io::OStream& s) const override {
        // Some output is produced before the exception, so the failure hits a save already under
        // way.
        s << 1;
        throw std::runtime_error("save broke");
    }
    void load(tolva::io::IStream&) override {}
};

TEST(FileStream, WritesAndReadsBackThroughAFile) {
    const std::string path = temp_path("ways.dat");
    {
        OFStream out(path.c_str());
        TestWay way;
        way.id = 31;
        way.label = std::string(10000, 'w');  // more than one buffer page
        tolva::Ptr<Node> node(new Node);
        node->value = 5;
        out.write_object(&way, "class tolva::orx::logic::Way", false);
        // The same node goes out twice, so that reading can show whether sharing survives: a and b
        // must end up as one object, not two equal ones.
        out << node << node;
        EXPECT_TRUE(out.close());
    }
    IFStream in(path.c_str());
    EXPECT_EQ(in.header_size(), 21);
    // Reads must follow the order of the writes. The cast goes through Object, so that the step
    // down to TestWay starts from its base class.
    auto* way = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    tolva::Ptr<Node> a, b;
    in >> a >> b;
    EXPECT_EQ(in.state(), 0);
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->id, 31);
    EXPECT_EQ(way->label, std::string(10000, 'w'));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->value, 5);
    // read_object hands over a raw pointer, which the test has to delete.
    delete way;
}

TEST(FileStream, FailedSaveKeepsThePreviousFile) {
    const std::string path = temp_path("profile.dat");
    test_support::write_file(path, "previous good file");
    {
        OFStream out(path.c_str());
        Throws broken;
        EXPECT_THROW(out.write_object(&broken, "class test::Throws", true), std::runtime_error);
        // The exception was caught outside the stream, yet close still reports failure: the stream
        // remembers the broken save and does not put it in place of the old file.
        EXPECT_FALSE(out.close());
    }
    EXPECT_EQ(test_support::read_file(path), "previous good file");
    // Counts the entries of the temporary folder. Only profile.dat may be there, so the folder has
    // to be empty when the test starts.
    const auto leftovers = std::distance(std::filesystem::directory_iterator(test_support::current_home().tmp()),
                                         std::filesystem::directory_iterator());
    EXPECT_EQ(leftovers, 1);  // no temporary file left behind
}

TEST(FileStream, OpeningAMissingFileRaisesWithThePathOrFailsQuietly) {
    const std::string path = temp_path("missing.dat");
    try {
        IFStream in(path.c_str());
        FAIL() << "no exception";
    } catch (const tolva::io::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
    // The last argument, 0, turns exceptions off: failures then show only in the state, and the
    // read below returns normally.
    IFStream quiet(path.c_str(), tolva::open_mode::in, 0);
    EXPECT_EQ(quiet.state(), Stream::failbit);
    int value = 0;
    quiet >> value;
    EXPECT_FALSE(quiet.ok());
}

TEST(FileStream, OutputIntoAMissingFolderFails) {
    const std::string path = temp_path("no/such/folder/out.dat");
    OFStream out(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc, 0);
    EXPECT_EQ(out.state(), Stream::failbit);
    // Closing after a failed open reports failure again and must not create the file.
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileBuf, ReadSeekAndPutback) {
    const std::string path = temp_path("bytes.bin");
    test_support::write_file(path, "abcdefghij");
    tolva::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path.c_str(), tolva::open_mode::in | tolva::open_mode::binary), nullptr);
    // sgetc only peeks, so all 10 bytes are still left afterwards.
    EXPECT_EQ(buffer.sgetc(), 'a');
    EXPECT_EQ(buffer.bytes_left(), 10);
    // From 0, three forward is 3, the index of 'd'. Reading it moves to 4, which the next seek by
    // zero reports.
    EXPECT_EQ(buffer.pubseekoff(3, std::ios_base::cur, std::ios_base::in), std::streampos(3));
    EXPECT_EQ(buffer.sbumpc(), 'd');
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(4));
    // Two back from the end of 10 bytes is 8, the index of 'i'; once that is read, one byte is
    // left.
    EXPECT_EQ(buffer.pubseekoff(-2, std::ios_base::end, std::ios_base::in), std::streampos(8));
    EXPECT_EQ(buffer.sbumpc(), 'i');
    EXPECT_EQ(buffer.bytes_left(), 1);
    // After a seek the get area starts fresh: putback goes to the putback area, 8 characters deep.
    buffer.pubseekpos(0, std::ios_base::in);
    EXPECT_EQ(buffer.sgetc(), 'a');
    // Puts back '0' to '7', filling the area. The ninth character is refused, and reading then
    // starts with the last one put back, '7'.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer.sputbackc('0' + i), '0' + i) << i;
    EXPECT_EQ(buffer.sputbackc('x'), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.sbumpc(), '7');
}

TEST(FileBuf, ReadingAfterWritingNeedsASeek) {
    const std::string path = temp_path("both.bin");
    test_support::write_file(path, "");
    tolva::io::FileBuf buffer;
    ASSERT_NE(buffer.open(path.c_str(), tolva::open_mode::in | tolva::open_mode::out | tolva::open_mode::binary), nullptr);
    EXPECT_EQ(buffer.sputn("xyz", 3), 3);
    EXPECT_EQ(buffer.pubsync(), 0);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());  // still writing
    // The seek ends writing and allows reading; position 1 of "xyz" holds 'y'.
    EXPECT_EQ(buffer.pubseekpos(1, std::ios_base::in), std::streampos(1));
    EXPECT_EQ(buffer.sgetc(), 'y');
    EXPECT_NE(buffer.close(), nullptr);
    EXPECT_EQ(test_support::read_file(path), "xyz");
}

}  // namespace
