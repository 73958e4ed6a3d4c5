// Smaller parts of the object streams: the trace's escaping of type names, the shared-pointer
// table's lookups, zlib error texts, and the stream's raised failure texts.
#include <gtest/gtest.h>

#include <sstream>
#include <zlib.h>

#include "base/objects/object_registry.hpp"
#include "base/objects/shared_tables.hpp"
#include "base/streams/zip_error.hpp"
#include "stream_fixtures.hpp"

namespace {

TEST(StreamDetails, TraceEscapesAngleBracketsOnly) {
    struct Case {
        const char* name;
        const char* escaped;
    };
    // The ampersand and the quote in the last case pass through unchanged, as does the text of the
    // names around the brackets.
    const Case cases[] = {
        {"class tolva::orx::logic::Way", "class tolva::orx::logic::Way"},
        {"class A<struct B<float> >", "class A&lt;struct B&lt;float&gt; &gt;"},
        {"a&b\"c", "a&b\"c"},
    };
    for (const Case& c : cases) EXPECT_EQ(tolva::io::escape_trace_name(c.name), c.escaped);
}

TEST(StreamDetails, SharedPointerTableAnswersEmptyForUnknownAddresses) {
    tolva::io::stream::BoostRegistry table;
    stream_fixtures::Part part;
    EXPECT_EQ(table.find(&part), nullptr);
    // find_ptr returns its result by value, so a miss shows as an empty result whose counter is
    // null, not as a null pointer.
    EXPECT_EQ(table.find_ptr(&part).counter, nullptr);
}

TEST(StreamDetails, ZipErrorPutsZlibsMessageFirst) {
    char text[128];
    const tolva::io::ZipError error(Z_DATA_ERROR, "save.dat");
    error.format(text, sizeof text);
    // The text begins with a colon, ready to follow a prefix. With zlib's usual wording it reads
    // ": data error ('save.dat')".
    EXPECT_EQ(std::string(text), std::string(": ") + zError(Z_DATA_ERROR) + " ('save.dat')");
}

TEST(StreamDetails, FailureWithoutCauseReadsIoError) {
    std::stringbuf empty;
    tolva::io::IStream in(&empty);
    int value = 0;
    try {
        in >> value;
        FAIL() << "no exception";
    } catch (const tolva::io::Failure& failure) {
        EXPECT_STREQ(failure.what(), "i/o error");
    }
    // Running into the end of the data sets both bits, while a broken buffer sets badbit in place
    // of eofbit. The stream throws by default, which is why other tests switch exceptions off
    // first.
    EXPECT_EQ(in.state(), tolva::io::Stream::eofbit | tolva::io::Stream::failbit);
}

TEST(StreamDetails, EmptyFactoryNameIsAProgrammingError) {
    stream_fixtures::TestWay way;
    {
        std::stringbuf buffer;
        tolva::io::OStream out(&buffer);
        // Without a registry the empty name raises tolva::Exception; with a Registry1 set, the
        // same call raises tolva::io::Failure. The name is checked only after the key has gone
        // out, hence the four bytes.
        EXPECT_THROW(out.write_object(&way, "", true), tolva::Exception);
        EXPECT_EQ(buffer.str().size(), 4u);  // the key alone
    }
    {
        std::stringbuf buffer;
        tolva::io::OStream out(&buffer);
        tolva::io::Registry1 legacy;
        out.set_registry(&legacy);
        EXPECT_THROW(out.write_object(&way, "", true), tolva::io::Failure);
        // The registry was declared after the stream and is destroyed first, so the stream must
        // let go of its pointer before the block ends.
        out.set_registry(nullptr);
    }
}

// A buffer whose device breaks: its exception passes through and leaves the stream bad.
class ThrowingBuf : public std::streambuf {
protected:
    // std::streambuf sends sgetn and sputn to these two functions, so any block read or write by a
    // stream reaches the exception.
    std::streamsize xsgetn(char*, std::streamsize) override { throw std::runtime_error("device broke"); }
    std::streamsize xsputn(const char*, std::streamsize) override { throw std::runtime_error("device broke"); }
};

TEST(StreamDetails, ExceptionsOfTheBufferPassThroughAndMarkTheStream) {
    ThrowingBuf buffer;
    tolva::io::IStream in(&buffer);
    int value = 0;
    EXPECT_THROW(in >> value, std::runtime_error);
    // The caller sees the buffer's own exception type, not a Failure, yet the state is set before
    // it leaves the stream.
    EXPECT_EQ(in.state(), tolva::io::Stream::badbit | tolva::io::Stream::failbit);
    tolva::io::OStream out(&buffer);
    EXPECT_THROW(out << 5, std::runtime_error);
    EXPECT_EQ(out.state(), tolva::io::Stream::badbit | tolva::io::Stream::failbit);
}

TEST(StreamDetails, PointerToAnUnexpectedClassIsRefused) {
    std::stringbuf buffer;
    {
        tolva::io::OStream out(&buffer);
        out << tolva::Ptr<stream_fixtures::Node>(new stream_fixtures::Node);
    }
    // The temporary node written above has already died and counted itself, so the count is
    // cleared before the reading starts.
    stream_fixtures::Node::deaths = 0;
    {
        tolva::io::IStream in(&buffer);
        // With exceptions off, the refusal is left in the state bits, where the checks below can
        // look at it together with the pointer.
        in.exceptions(0);
        tolva::Ptr<stream_fixtures::Part> wrong;
        in >> wrong;
        EXPECT_FALSE(wrong);
        EXPECT_TRUE((in.state() & tolva::io::Stream::failbit) != 0);
    }
    // The stream had to create a Node before it could see that a Part was wanted. The count is
    // read after the stream's own scope has closed, so everything the stream held is released by
    // then.
    EXPECT_EQ(stream_fixtures::Node::deaths, 1);  // the stream let it go
}

}  // namespace
