// The byte format of object streams, against literal byte tables: the header, object records under
// both factory-reference encodings, repeated objects, patched body lengths, and the reading of a
// headerless legacy stream and of a record of an unknown class.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/objects/object_registry.hpp"
#include "base/streams/stream_log.hpp"
#include "stream_fixtures.hpp"

namespace {

using namespace stream_fixtures;
using tolva::io::IStream;
using tolva::io::OStream;
using tolva::io::Stream;
using Bytes = std::vector<unsigned char>;

// The 28 characters of the class name as a comma list, so it can be spliced into a byte table
// without a terminating null. The length written before it in the tables, 0x1C, is this count.
#define WAY_NAME 'c', 'l', 'a', 's', 's', ' ', 't', 'o', 'l', 'v', 'a', ':', ':', 'o', 'r', 'x', ':', ':', \
                 'l', 'o', 'g', 'i', 'c', ':', ':', 'W', 'a', 'y'

// The stream opens with 17 signature characters and a little-endian flags word of 2, which here
// goes with a length before each body. The first body is 10 bytes: id (4), label length (4) and
// "ab" (2). The second has an empty label, so it is 8.
const Bytes kHeaderedWays = {
    't', 'o', 'l', 'v', 'a', ':', ':', 'i', 'o', ':', ':', 'S', 't', 'r', 'e', 'a', 'm', 0x02, 0, 0, 0,
    // first shared Way: new identity 2, new name (0, length 28, the name), body length 10, body
    0x02, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0, 0, 0, WAY_NAME, 0x0A, 0, 0, 0, 0x05, 0, 0, 0, 0x02, 0, 0, 0, 'a', 'b',
    // a second Way: identity 3, the name's id 1, body length 8, body
    0x03, 0, 0, 0, 0x01, 0, 0, 0, 0x08, 0, 0, 0, 0x06, 0, 0, 0, 0, 0, 0, 0,
    // the first Way again: its identity alone
    0x02, 0, 0, 0,
};

// The same three writes in the older form. A nonzero word after the identity is the length of a
// new name, and a zero there means that the id of a known name follows. The newer form uses the
// zero the other way round, to announce a new name.
const Bytes kLegacyWays = {
    // identity 2, new name as its length and bytes, body without length
    0x02, 0, 0, 0, 0x1C, 0, 0, 0, WAY_NAME, 0x05, 0, 0, 0, 0x02, 0, 0, 0, 'a', 'b',
    // identity 3, known name as 0 then id 1
    0x03, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x06, 0, 0, 0, 0, 0, 0, 0,
    0x02, 0, 0, 0,
};

// Converts to unsigned char so that bytes such as 0xFE compare equal to the literal tables even
// where plain char is signed.
Bytes bytes_of(const std::stringbuf& buffer) {
    const std::string text = buffer.str();
    return Bytes(text.begin(), text.end());
}

// Both objects stay alive through all three calls, so their addresses differ and the third call
// meets an address already written. The false argument asks for a shared record; with true, a
// record gets identity 1 and is written in full even for an object seen before.
void write_three_ways(OStream& out) {
    TestWay first;
    first.id = 5;
    first.label = "ab";
    TestWay second;
    second.id = 6;
    out.write_object(&first, "class tolva::orx::logic::Way", false);
    out.write_object(&second, "class tolva::orx::logic::Way", false);
    out.write_object(&first, "class tolva::orx::logic::Way", false);
}

TEST(ObjectStreamFormat, HeaderedStreamWritesNewAndKnownNamesAndRepeatedIdentities) {
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    write_three_ways(out);
    EXPECT_EQ(out.state(), 0);
    // 17 signature bytes plus the 4-byte flags word.
    EXPECT_EQ(out.header_size(), 21);
    EXPECT_EQ(bytes_of(buffer), kHeaderedWays);
}

TEST(ObjectStreamFormat, LegacyEncodingWritesNamesByLengthAndKnownNamesAfterAZero) {
    std::stringbuf buffer;
    OStream out(&buffer);
    tolva::io::Registry1 legacy;
    out.set_registry(&legacy);
    // Flags 0 drops the body lengths, while the registry set above selects how class names are
    // written. The legacy layout needs both settings, since neither implies the other.
    out.set_flags(0);
    write_three_ways(out);
    // The registry was declared after the stream and is destroyed before it, so the stream has to
    // let go of it first.
    out.set_registry(nullptr);
    EXPECT_EQ(bytes_of(buffer), kLegacyWays);
}

// Takes a stream placed at its first record and expects the objects of write_three_ways back. The
// caller must have dealt with the header already, because the reading starts at once with an
// identity.
void expect_three_ways(IStream& in) {
    // The void pointer holds the address of the Object base, so it is cast to Object first and
    // only then down to TestWay. A direct cast from void would give a wrong address if the base
    // did not sit at offset zero.
    auto* first = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    auto* second = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    void* again = in.read_object();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->id, 5);
    EXPECT_EQ(first->label, "ab");
    EXPECT_EQ(second->id, 6);
    EXPECT_EQ(second->label, "");
    // The repeated identity gives back the pointer already returned, not a copy. That is why only
    // two deletes follow for three reads.
    EXPECT_EQ(again, static_cast<tolva::io::Object*>(first));
    EXPECT_EQ(in.state(), 0);
    delete first;
    delete second;
}

TEST(ObjectStreamFormat, ReadsBackHeaderedAndHeaderlessStreams) {
    for (const Bytes* bytes : {&kHeaderedWays, &kLegacyWays}) {
        std::stringbuf buffer(std::string(bytes->begin(), bytes->end()));
        IStream in(&buffer);
        // On the legacy bytes this finds no signature, goes back to the first byte and leaves the
        // stream reading the older name form without lengths. The test sets neither the flags nor
        // a registry itself.
        in.read_header();
        EXPECT_EQ(in.header_size(), bytes == &kHeaderedWays ? 21 : 0);
        EXPECT_EQ(in.flags(), bytes == &kHeaderedWays ? 2u : 0u);
        expect_three_ways(in);
    }
}

TEST(ObjectStreamFormat, PrimitivesStringsAndContainers) {
    std::stringbuf buffer;
    OStream out(&buffer);
    out << true << 'x' << -2 << 0x01020304u << 1.0f << std::string() << std::string("hi")
        << tolva::math::Point2<float>{0.5f, -1.0f} << std::vector<int>{7, 8};
    // Numbers are little-endian: -2 becomes FE FF FF FF and 1.0f, bit pattern 3F800000, becomes 00
    // 00 80 3F. Strings and vectors carry a 4-byte count first, while a point is just its two
    // floats. No header is written, so the table starts with the bool.
    const Bytes expected = {
        0x01, 'x', 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
        0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'h', 'i',
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF,
        0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(bytes_of(buffer), expected);

    // A stringbuf keeps separate read and write positions, so reading begins at the first byte
    // although writing has just ended at the last.
    IStream in(&buffer);
    bool flag = false;
    char c = 0;
    int negative = 0;
    unsigned word = 0;
    float one = 0;
    // Starts non-empty so that the check below shows a zero length clearing the target, not merely
    // leaving it alone.
    std::string empty = "x", hi;
    tolva::math::Point2<float> point;
    std::vector<int> numbers;
    in >> flag >> c >> negative >> word >> one >> empty >> hi >> point >> numbers;
    EXPECT_EQ(in.state(), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(negative, -2);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(one, 1.0f);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(hi, "hi");
    EXPECT_EQ(point, (tolva::math::Point2<float>{0.5f, -1.0f}));
    EXPECT_EQ(numbers, (std::vector<int>{7, 8}));
}

TEST(ObjectStreamFormat, ShortsLongLongsAndDoublesKeepTheirWidth) {
    std::stringbuf buffer;
    OStream out(&buffer);
    out << static_cast<short>(-2) << 0x0102030405060708ull << 1.0 << -1L;
    // The short takes 2 bytes, the unsigned long long and the double 8 each. The long takes 4
    // bytes in the stream even where the platform's long has 8.
    const Bytes expected = {
        0xFE, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    EXPECT_EQ(bytes_of(buffer), expected);
    IStream in(&buffer);
    short small = 0;
    unsigned long long wide = 0;
    double real = 0;
    long word = 0;
    in >> small >> wide >> real >> word;
    EXPECT_EQ(in.state(), 0);
    EXPECT_EQ(small, -2);
    EXPECT_EQ(wide, 0x0102030405060708ull);
    EXPECT_EQ(real, 1.0);
    // The four FF bytes must be widened with their sign. Widened as unsigned they would give
    // 4294967295 on a platform with 8-byte longs.
    EXPECT_EQ(word, -1L);
}

TEST(ObjectStreamFormat, ReaderAcceptsTheCountEscapeAndTheNullStringLength) {
    // The first word is -2, which is not a count but says that the real count follows: 2, then the
    // elements 7 and 8. The last word, all FF, stands where a string length belongs and reads as
    // an empty string.
    const Bytes bytes = {0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0x07, 0x08, 0xFF, 0xFF, 0xFF, 0xFF};
    std::stringbuf buffer(std::string(bytes.begin(), bytes.end()));
    IStream in(&buffer);
    std::vector<unsigned char> values;
    std::string text = "kept?";
    in >> values >> text;
    EXPECT_EQ(in.state(), 0);
    EXPECT_EQ(values, (std::vector<unsigned char>{7, 8}));
    EXPECT_EQ(text, "");
}

TEST(ObjectStreamFormat, NullAndRepeatedPointersTakeEightBytes) {
    std::stringbuf buffer;
    OStream out(&buffer);
    tolva::Ptr<Node> node(new Node);
    node->value = 9;
    out << tolva::Ptr<Node>() << node << node;
    // A pointer is written as two parts, its object and then its counter, so a null one is two
    // zero identities. The node's 12-byte body is its value (4) and its null next pointer (8).
    // Objects and counters draw identities from one sequence, which is why the counter gets 3.
    const Bytes expected = {
        0, 0, 0, 0, 0, 0, 0, 0,
        // the node: identity 2, name "class test::Node", body length 12, value 9, its null pointer
        0x02, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 'c', 'l', 'a', 's', 's', ' ', 't', 'e', 's', 't', ':', ':', 'N',
        'o', 'd', 'e', 0x0C, 0, 0, 0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // its counter: identity 3, name "long", size 4, a zero use count
        0x03, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 'l', 'o', 'n', 'g', 0x04, 0, 0, 0, 0, 0, 0, 0,
        // the same pointer again: the two identities
        0x02, 0, 0, 0, 0x03, 0, 0, 0,
    };
    EXPECT_EQ(bytes_of(buffer), expected);
    EXPECT_EQ(node.use_count(), 1);  // the count written as 0 is put back
}

TEST(ObjectStreamFormat, UnknownClassIsSkippedWithTheLossBitAndLaterRecordsStillRead) {
    std::stringbuf buffer;
    {
        OStream out(&buffer);
        out.write_header();
        TestWay way;
        way.id = 3;
        out.write_object(&way, "class test::NotRegistered", false);
        out.write_object(&way, "class test::NotRegistered", false);  // its identity alone
        // The true argument forces a full record although this address was already written, so the
        // reader meets a registered class after the skipped one.
        out.write_object(&way, "class tolva::orx::logic::Way", true);
    }
    std::vector<std::string> warnings;
    // The observer captures the local list by reference and has to be removed before the list goes
    // out of scope.
    tolva::io::set_stream_log_observer([&](tolva::io::StreamLogLevel level, const std::string& text) {
        if (level == tolva::io::StreamLogLevel::warning) warnings.push_back(text);
    });
    IStream in(&buffer);
    in.read_header();
    // The loss bit is left out of the mask, so a skipped object shows in the state and the null
    // result without throwing, and reading can go on.
    in.exceptions(Stream::badbit | Stream::failbit);
    EXPECT_EQ(in.read_object(), nullptr);
    // The body length let the reader step over the unknown body to the next record. The state is
    // the loss bit alone, with no failure.
    EXPECT_EQ(in.state(), Stream::lossbit);
    EXPECT_EQ(in.read_object(), nullptr);  // a reference to the skipped object reads as null
    auto* way = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->id, 3);
    delete way;
    tolva::io::set_stream_log_observer(nullptr);
    EXPECT_EQ(warnings, (std::vector<std::string>{"`class test::NotRegistered' factory not found.", "Object skipped."}));

    // Under the default mask the loss raises.
    IStream strict(&buffer);
    // The first reader consumed the buffer, so the position goes back to the start before the
    // second one reads its header.
    buffer.pubseekpos(0);
    strict.read_header();
    EXPECT_THROW(strict.read_object(), tolva::io::Failure);
}

// With flags 0 a record has no body length, so the reader cannot tell where an unknown body ends.
// The result is the fail bit, where a record with a length gives only the loss bit.
TEST(ObjectStreamFormat, UnknownClassCannotBeSkippedWithoutLengths) {
    std::stringbuf buffer;
    {
        OStream out(&buffer);
        out.set_flags(0);
        TestWay way;
        out.write_object(&way, "class test::NotRegistered", true);
    }
    IStream in(&buffer);
    // No header was written to carry the flags, so the reader must be given the writer's setting
    // by hand.
    in.set_flags(0);
    in.exceptions(0);
    EXPECT_EQ(in.read_object(), nullptr);
    EXPECT_EQ(in.state(), Stream::failbit);
}

// The length is checked against what the class's own loader consumed. A loader that stops early
// would leave the next read in the middle of a body, so the mismatch counts as an error, not as a
// loss.
TEST(ObjectStreamFormat, BodyThatReadsLessThanItsLengthFails) {
    std::stringbuf buffer;
    {
        OStream out(&buffer);
        out.write_header();
        ShortReader reader;
        out.write_object(&reader, "class test::ShortReader", true);
    }
    std::vector<std::string> errors;
    tolva::io::set_stream_log_observer([&](tolva::io::StreamLogLevel, const std::string& text) { errors.push_back(text); });
    IStream in(&buffer);
    in.read_header();
    EXPECT_THROW(in.read_object(), tolva::io::Failure);
    tolva::io::set_stream_log_observer(nullptr);
    // The state bits are set as well as the exception thrown, so they can still be examined after
    // the catch.
    EXPECT_EQ(in.state(), Stream::badbit | Stream::failbit);
    EXPECT_EQ(errors, (std::vector<std::string>{"Object: class test::ShortReader - loaded less than must"}));
}

// Each row is the whole input of one stream. The reader first looks at four bytes: other input, or
// "tolv" not followed by the rest of the signature, is taken as legacy, but input ending right
// after "tolv" raises. For rows that raise, the last two fields are not checked.
TEST(ObjectStreamFormat, HeaderChecks) {
    struct Case {
        const char* name;
        std::string bytes;
        int mask;
        bool raises;
        int header_size;
        unsigned flags;
    };
    const std::string signature = "tolva::io::Stream";
    const Case cases[] = {
        {"empty file is legacy", "", 13, false, 0, 0},
        {"flags 3 keep only bit 2", signature + std::string("\x03\0\0\0", 4), 13, false, 21, 2},
        {"flags 0 mean no lengths", signature + std::string("\0\0\0\0", 4), 13, false, 21, 0},
        {"tolv and a few bytes is legacy", "tolvXYZ", 13, false, 0, 0},
        {"nothing after tolv raises", "tolv", 13, true, 0, 0},
        {"short flags raise", signature + "\x02", 13, true, 0, 0},
    };
    for (const Case& c : cases) {
        std::stringbuf buffer(c.bytes);
        IStream in(&buffer);
        in.exceptions(c.mask);
        if (c.raises) {
            EXPECT_THROW(in.read_header(), tolva::io::Failure) << c.name;
            continue;
        }
        in.read_header();
        EXPECT_EQ(in.state(), 0) << c.name;
        EXPECT_EQ(in.header_size(), c.header_size) << c.name;
        EXPECT_EQ(in.flags(), c.flags) << c.name;
        // A legacy stream must be back at byte 0 after the signature check, because the bytes
        // looked at belong to its first record.
        if (c.header_size == 0) {
            EXPECT_EQ(in.tellg(), std::streampos(0)) << c.name;
        }
    }
}

// An output buffer that cannot tell positions.
class NoSeekBuf : public std::streambuf {
public:
    std::string data;

protected:
    // No put area is set up, so characters arrive here one at a time. Returning 0 reports success,
    // as it differs from eof. The seek functions are not overridden, and the base versions answer
    // -1, which is how the stream learns that there are no positions.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) data.push_back(static_cast<char>(c));
        return 0;
    }
};

// A body length is filled in after the body, by going back. Without positions the header announces
// flags 0 and the length field is left out, so the state stays clean: nothing promised is missing.
// The name still takes the newer form, and identity 1 marks the unshared record.
TEST(ObjectStreamFormat, BufferWithoutPositionsWritesFlagsZeroAndNoLengths) {
    NoSeekBuf buffer;
    OStream out(&buffer);
    out.write_header();
    TestWay way;
    way.id = 1;
    out.write_object(&way, "class tolva::orx::logic::Way", true);
    EXPECT_EQ(out.state(), 0);
    const Bytes expected = {
        't', 'o', 'l', 'v', 'a', ':', ':', 'i', 'o', ':', ':', 'S', 't', 'r', 'e', 'a', 'm', 0, 0, 0, 0,
        0x01, 0, 0, 0, 0, 0, 0, 0, 0x1C, 0, 0, 0, WAY_NAME, 0x01, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(Bytes(buffer.data.begin(), buffer.data.end()), expected);
}

TEST(ObjectStreamFormat, FactoryReferenceErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool legacy;
    };
    // The first length is 0x1001, one above the 4096 that the next test accepts. In the third row
    // id 1 is used before any name was read. In the last, the zero announces a known name, but ids
    // start at 1.
    const Case cases[] = {
        {"name length 4097", {0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x10, 0, 0}, false},
        {"name length 0", {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"id beyond the names read", {0x01, 0, 0, 0, 0x01, 0, 0, 0}, false},
        {"legacy id 0", {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        std::stringbuf buffer(std::string(c.bytes.begin(), c.bytes.end()));
        IStream in(&buffer);
        // Reading a header that is not there switches the stream to the older name form. The other
        // rows skip this call and keep the default form.
        if (c.legacy) in.read_header();
        in.exceptions(0);
        EXPECT_EQ(in.read_object(), nullptr) << c.name;
        EXPECT_TRUE((in.state() & Stream::failbit) != 0) << c.name;
    }
}

// The upper bound itself: the length bytes 00 10 are 0x1000, or 4096. The class is unknown, so the
// loss bit without the fail bit shows that the name was accepted and only the object was dropped.
TEST(ObjectStreamFormat, AcceptsAFactoryNameOf4096Bytes) {
    Bytes bytes = {0x01, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0};
    bytes.resize(bytes.size() + 4096, 'n');
    for (unsigned char b : {0x00, 0x00, 0x00, 0x00}) bytes.push_back(b);  // an empty body
    std::stringbuf buffer(std::string(bytes.begin(), bytes.end()));
    IStream in(&buffer);
    in.exceptions(0);
    EXPECT_EQ(in.read_object(), nullptr);
    EXPECT_EQ(in.state(), Stream::lossbit);  // read, found unknown, skipped
}

}  // namespace

namespace {

TEST(ObjectStreamFormat, IdentitiesFarApartResolveLikeDenseOnes) {
    // Identities are only compared: a foreign writer's sparse ones must resolve as well.
    std::stringbuf buffer;
    {
        OStream out(&buffer);
        tolva::io::Registry2 registry;
        out.set_registry(&registry);
        stream_fixtures::TestWay way;
        way.id = 9;
        out.write_object(&way, "class tolva::orx::logic::Way", false);
        out.set_registry(nullptr);
    }
    std::string bytes = buffer.str();
    for (std::uint32_t key : {0x00123456u, 0x00000003u}) {
        std::string record = bytes;
        // No header was written, so the record's first four bytes are its identity. They are
        // replaced low byte first: 0x00123456 becomes 56 34 12 00.
        for (int i = 0; i < 4; ++i) record[i] = static_cast<char>(key >> (8 * i));
        const std::string reference = record.substr(0, 4);
        // The identity alone after the record is a repeated object, so the second read has to
        // return the first pointer.
        std::stringbuf input(record + reference);
        IStream in(&input);
        tolva::io::Object* first = static_cast<tolva::io::Object*>(in.read_object());
        EXPECT_NE(first, nullptr) << key;
        EXPECT_EQ(in.read_object(), static_cast<void*>(first)) << key;
        EXPECT_EQ(in.state(), 0) << key;
        delete first;
    }
}

}  // namespace

// An output buffer that tells positions but cannot go back to one: the body length of a record
// cannot be patched, so it stays "unknown".
class NoReturnBuf : public std::stringbuf {
protected:
    // Only going to an absolute position fails. Asking for the current one takes another function,
    // which still works, so the writer does put in a length field.
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

TEST(ObjectStreamFormat, ARecordWhoseLengthCouldNotBePatchedStillReadsBack) {
    NoReturnBuf written;
    {
        OStream out(&written);
        out.exceptions(0);  // the lost length is reported by state, not raised
        out.write_header();
        TestWay way;
        way.id = 7;
        way.label = "xy";
        out.write_object(&way, "class tolva::orx::logic::Way", true);
        // The lost length is reported as a loss, not a failure, since the record itself is
        // complete.
        EXPECT_EQ(out.state(), Stream::lossbit);
    }
    const Bytes expected_length = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::string text = written.str();
    const Bytes bytes(text.begin(), text.end());
    // This comes to 61, the index of the first byte of the body length.
    const std::size_t length_at = 21 + 8 + 4 + 28;  // header, identity and name id, name length, name
    ASSERT_GT(bytes.size(), length_at + 4);
    EXPECT_EQ(Bytes(bytes.begin() + length_at, bytes.begin() + length_at + 4), expected_length);

    std::stringbuf buffer(written.str());
    IStream in(&buffer);
    in.read_header();
    in.exceptions(Stream::badbit | Stream::failbit);
    auto* way = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->id, 7);
    EXPECT_EQ(way->label, "xy");
    EXPECT_EQ(in.state(), 0);
    delete way;

    // The same record with a length that disagrees with its body is refused.
    std::string wrong = written.str();
    // The stored length becomes 3, while the body takes 10 bytes: id (4), label length (4) and
    // "xy" (2). Unlike the all-FF value, this is a real length and is checked.
    wrong[length_at] = 0x03;
    wrong[length_at + 1] = wrong[length_at + 2] = wrong[length_at + 3] = 0;
    std::stringbuf wrong_buffer(wrong);
    IStream strict(&wrong_buffer);
    strict.read_header();
    strict.exceptions(0);
    tolva::io::Object* refused = static_cast<tolva::io::Object*>(strict.read_object());
    EXPECT_TRUE((strict.state() & Stream::failbit) != 0);
    // The test does not fix whether a refused read returns an object or null; delete accepts both.
    delete refused;
}
