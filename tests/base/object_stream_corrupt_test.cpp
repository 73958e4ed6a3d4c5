// Truncated, corrupted and random object streams must fail cleanly: no crash, no read past the
// data, no allocation sized by a corrupt length, nothing leaked or deleted twice (the sanitizers
// watch). Inputs come from a fixed seed, so a failure is reproducible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/streams/file_stream.hpp"
#include "stream_fixtures.hpp"
#include "test_support/temp_home.hpp"

namespace {

using namespace stream_fixtures;
using tolva::io::IStream;
using tolva::io::OStream;
using tolva::io::Stream;

// A valid stream with every kind of record: shared groups, unshared records, strings, containers
// and std::shared_ptr owners. It has no cycle: a cycle of reference-counted pointers that a corrupt
// stream cuts off from every outside pointer can never be freed by anyone (cycles have their own
// test with intact data).
std::string sample_stream() {
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    tolva::Ptr<Node> a(new Node), b(new Node);
    a->value = 1;
    b->value = 2;
    a->next = b;
    Assembly assembly;
    assembly.first = std::make_shared<Part>();
    assembly.second = assembly.first;
    auto watched = std::make_shared<Part>();
    assembly.watched = watched;
    TestWay way;
    way.id = 77;
    way.label = "a longer label that takes some bytes";
    out << a << b << std::vector<std::string>{"one", "two"} << std::map<int, std::string>{{1, "x"}};
    out.write_object(&assembly, "class test::Assembly", true);
    out.write_object(&way, "class tolva::orx::logic::Way", false);
    out.write_object(&way, "class tolva::orx::logic::Way", false);
    return buffer.str();
}

// Reads what sample_stream wrote and releases whatever came back.
void read_everything_from(IStream& in, int mask);

void read_everything(const std::string& bytes, int mask) {
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    read_everything_from(in, mask);
}

void read_everything_from(IStream& in, int mask) {
    tolva::Ptr<Node> a, b;
    std::vector<std::string> names;
    std::map<int, std::string> table;
    std::vector<tolva::io::Object*> loaded;
    try {
        in.exceptions(mask);
        if (in.header_size() == 0) in.read_header();
        in >> a >> b >> names >> table;
        for (int i = 0; i < 3; ++i) {
            void* object = in.read_object();
            if (object != nullptr && !in.claimed_by_pointer(object)) loaded.push_back(static_cast<tolva::io::Object*>(object));
        }
    } catch (const tolva::io::Failure&) {
        // A raised failure is the clean end of a corrupt stream.
    }
    // A repeated key returns an object already listed; one a pointer took is not the caller's.
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](auto* o) { return in.claimed_by_pointer(o); }),
                 loaded.end());
    std::sort(loaded.begin(), loaded.end());
    loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());
    for (tolva::io::Object* object : loaded) delete object;
    // Break cycles the data may have formed, so the nodes go.
    for (tolva::Ptr<Node>* p : {&a, &b}) {
        for (tolva::Ptr<Node> walk = *p; walk;) {
            tolva::Ptr<Node> next = walk->next;
            walk->next.reset();
            walk = next;
        }
    }
}

TEST(ObjectStreamCorrupt, TheSampleReadsCleanly) {
    const std::string bytes = sample_stream();
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    in.read_header();
    tolva::Ptr<Node> a, b;
    std::vector<std::string> names;
    std::map<int, std::string> table;
    in >> a >> b >> names >> table;
    auto* assembly = static_cast<Assembly*>(static_cast<tolva::io::Object*>(in.read_object()));
    auto* way = static_cast<TestWay*>(static_cast<tolva::io::Object*>(in.read_object()));
    EXPECT_EQ(in.read_object(), static_cast<tolva::io::Object*>(way));
    EXPECT_EQ(in.state(), 0);
    EXPECT_EQ(a->next.get(), b.get());
    EXPECT_FALSE(b->next);
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->label, "a longer label that takes some bytes");
    delete assembly;
    delete way;
}

TEST(ObjectStreamCorrupt, EveryTruncationFailsCleanly) {
    const std::string bytes = sample_stream();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        read_everything(bytes.substr(0, length), Stream::kDefaultExceptions);
        read_everything(bytes.substr(0, length), 0);
    }
}

TEST(ObjectStreamCorrupt, RandomByteChangesFailCleanly) {
    const std::string bytes = sample_stream();
    std::mt19937 random(20261212);
    // Values that corrupt lengths, counts, keys and ids in telling ways.
    const unsigned char specials[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x7F, 0x80, 0xFE, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = random() % mutated.size();
            mutated[at] = static_cast<char>(random() % 2 != 0 ? specials[random() % sizeof specials] : random() % 256);
        }
        read_everything(mutated, round % 2 != 0 ? Stream::kDefaultExceptions : 0);
    }
}

TEST(ObjectStreamCorrupt, DamagedFilesFailCleanly) {
    const std::string bytes = sample_stream();
    const std::string path = (test_support::current_home().tmp() / "damaged.dat").string();
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = bytes.substr(0, random() % (bytes.size() + 1));
        if (round % 2 != 0 && !damaged.empty()) damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        test_support::write_file(path, damaged);
        try {
            tolva::io::IFStream in(path.c_str(), tolva::open_mode::in, round % 3 == 0 ? Stream::kDefaultExceptions : 0);
            read_everything_from(in, round % 3 == 0 ? Stream::kDefaultExceptions : 0);
        } catch (const tolva::io::Failure&) {
            // raised while the header was read
        }
    }
}

TEST(ObjectStreamCorrupt, RandomBytesFailCleanly) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string noise(random() % 200, '\0');
        for (char& c : noise) c = static_cast<char>(random() % 256);
        if (round % 3 == 0 && noise.size() >= 21) noise.replace(0, 21, std::string("tolva::io::Stream\x02\0\0\0", 21));
        read_everything(noise, round % 2 != 0 ? Stream::kDefaultExceptions : 0);
    }
}

TEST(ObjectStreamCorrupt, HugeLengthsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"string length", {0xF0, 0xFF, 0xFF, 0x7F, 'a'}},
        {"container count", {0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'}},
        {"escaped container count", {0xFE, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        std::stringbuf buffer(std::string(c.bytes.begin(), c.bytes.end()));
        IStream in(&buffer);
        in.exceptions(0);
        if (std::string(c.name) == "string length") {
            std::string text;
            in >> text;
            EXPECT_TRUE(text.empty()) << c.name;
        } else {
            std::vector<std::string> values;
            in >> values;
            EXPECT_TRUE(values.empty()) << c.name;
        }
        EXPECT_TRUE((in.state() & Stream::failbit) != 0) << c.name;
    }
}

}  // namespace
