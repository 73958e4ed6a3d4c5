// Object streams read through the pak file system: from a plain file when no pak file system is
// published, from an archive member when one is, with requests met whole or not at all.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/objects/object_registry.hpp"
#include "base/streams/file_stream.hpp"
#include "base/streams/pak_stream.hpp"
#include "engine/resources/pak.hpp"
#include "engine/resources/pak_writer.hpp"
#include "stream_fixtures.hpp"
#include "test_support/temp_home.hpp"

namespace {

using namespace stream_fixtures;

std::string temp_path(const char* name) { return (test_support::current_home().tmp() / name).string(); }

// The file stream writes the 21-byte header itself on opening, so no write_header call appears
// here. Closing is checked because buffered bytes may reach the file only then.
void write_way_file(const std::string& path, int id) {
    tolva::io::OFStream out(path.c_str());
    TestWay way;
    way.id = id;
    way.label = "through the pak";
    out.write_object(&way, "class tolva::orx::logic::Way", true);
    ASSERT_TRUE(out.close());
}

// Returns -1 when no object came back and -2 when the label is wrong, so a failed comparison tells
// the two cases apart. The object belongs to the caller of read_object and is deleted here once
// its fields are copied.
int read_way_id(tolva::lyra::PakIFStream& in) {
    auto* way = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    if (way == nullptr) return -1;
    const int id = way->label == "through the pak" ? way->id : -2;
    delete way;
    return id;
}

TEST(PakStream, ReadsAPlainFileWithoutAPublishedPakFileSystem) {
    // A published pak file system left over from elsewhere would change which route the open below
    // takes, so its absence is checked first.
    ASSERT_EQ(GetPakInterface(), nullptr);
    const std::string path = temp_path("plain.way");
    write_way_file(path, 12);
    tolva::lyra::PakIFStream in(path.c_str());
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(in.header_size(), 21);
    EXPECT_EQ(read_way_id(in), 12);
    EXPECT_EQ(in.state(), 0);
}

TEST(PakStream, ReadsAnArchiveMember) {
    const std::string member = temp_path("member.way");
    write_way_file(member, 44);
    const std::string archive = temp_path("data.pak");
    std::string error;
    ASSERT_TRUE(Lyra::WritePakArchive(archive, {{"ways\\level1.way", member, 0}}, &error)) << error;
    // The stream below is not handed this object but finds it through the published interface. It
    // is declared first so that it outlives the stream.
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive(archive));
    // The member was stored with a backslash and in lower case; the lookup matches it regardless
    // of slash direction and letter case.
    tolva::lyra::PakIFStream in("ways/LEVEL1.way");
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(read_way_id(in), 44);
    EXPECT_EQ(in.state(), 0);
}

TEST(PakStream, MissingPathStaysClosedAndRequestsAreWholeOrNothing) {
    tolva::lyra::PakIFStream missing(temp_path("missing.way").c_str());
    EXPECT_FALSE(missing.is_open());

    const std::string path = temp_path("six.bin");
    test_support::write_file(path, "123456");
    tolva::lyra::PakIFStreamBuf buffer;
    ASSERT_TRUE(buffer.open(path.c_str()));
    char bytes[10] = {};
    // Ten bytes are asked for and six exist, so nothing is delivered, where an ordinary file
    // buffer would return the six.
    EXPECT_EQ(buffer.sgetn(bytes, 10), 0);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());  // no single-character reads
    // A position told can be returned to: a headerless stream reads again from its first byte.
    EXPECT_EQ(buffer.pubseekpos(2), std::streampos(2));
    // From offset 2 of "123456" three bytes fit, so the request is met in full: "345".
    EXPECT_EQ(buffer.sgetn(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "345");
}

TEST(PakStream, AHeaderlessArchiveMemberReadsFromItsFirstByte) {
    // A legacy stream: no header, no body lengths, the older factory references.
    const std::string member = temp_path("legacy.way");
    {
        std::stringbuf bytes(std::ios::out | std::ios::binary);
        tolva::io::OStream out(&bytes);
        tolva::io::Registry1 legacy;
        out.set_flags(0);
        out.set_registry(&legacy);
        TestWay way;
        way.id = 31;
        way.label = "through the pak";
        out.write_object(&way, "class tolva::orx::logic::Way", true);
        // The registry is destroyed before the stream, being declared later, so it is detached
        // first.
        out.set_registry(nullptr);
        test_support::write_file(member, bytes.str());
    }
    const std::string archive = temp_path("legacy.pak");
    std::string error;
    ASSERT_TRUE(Lyra::WritePakArchive(archive, {{"ways\\old.way", member, 0}}, &error)) << error;
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive(archive));
    tolva::lyra::PakIFStream in("ways/old.way");
    ASSERT_TRUE(in.is_open());
    // The constructor has already looked for a header. It found none, so the position must be back
    // at byte 0 for the record below to load; starting even four bytes later would misread its
    // identity.
    EXPECT_EQ(in.header_size(), 0);
    EXPECT_EQ(read_way_id(in), 31);
    EXPECT_TRUE(in.ok());
}

}  // namespace
