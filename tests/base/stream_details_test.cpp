// Smaller parts of the object streams: the trace's escaping of type names, the shared-pointer
// table's lookups, zlib error texts, and the stream's raised failure texts.
#include <gtest/gtest.h>

#include <sstream>
#include <zlib.h>

#include "base/object_registry.hpp"
#include "base/shared_tables.hpp"
#include "base/zip_error.hpp"
#include "stream_fixtures.hpp"

namespace {

TEST(StreamDetails, TraceEscapesAngleBracketsOnly) {
    struct Case {
        const char* name;
        const char* escaped;
    };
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
    EXPECT_EQ(table.find_ptr(&part).counter, nullptr);
}

TEST(StreamDetails, ZipErrorPutsZlibsMessageFirst) {
    char text[128];
    const tolva::io::ZipError error(Z_DATA_ERROR, "save.dat");
    error.format(text, sizeof text);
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
    EXPECT_EQ(in.state(), tolva::io::Stream::eofbit | tolva::io::Stream::failbit);
}

}  // namespace
