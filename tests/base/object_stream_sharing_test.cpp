// Shared identity across a stream: Ptr groups, std::shared_ptr owners, cycles and weak pointers
// come back as one object each, with counts that match the pointers read and no object lost or
// deleted twice.
#include <gtest/gtest.h>

#include <sstream>

#include "stream_fixtures.hpp"

namespace {

using namespace stream_fixtures;
using tolva::io::IStream;
using tolva::io::OStream;
using tolva::io::Stream;

TEST(ObjectStreamSharing, TwoPtrsToOneObjectComeBackAsOneWithCountsTwo) {
    std::stringbuf buffer;
    {
        tolva::Ptr<Node> node(new Node);
        node->value = 4;
        tolva::Ptr<Node> other = node;
        OStream out(&buffer);
        out.write_header();
        out << node << other;
    }
    // Reset after the writer's nodes have died, so that only deaths of loaded nodes are counted.
    Node::deaths = 0;
    tolva::Ptr<Node> a, b;
    {
        IStream in(&buffer);
        in.read_header();
        in >> a >> b;
        EXPECT_EQ(in.state(), 0);
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.refs(), b.refs());
    EXPECT_EQ(a->value, 4);
    // Checked after the input stream is gone, so the count is that of the two pointers read and
    // nothing the stream held.
    EXPECT_EQ(a.use_count(), 2);
    EXPECT_EQ(a.weak_count(), 2);
    a.reset();
    EXPECT_EQ(Node::deaths, 0);
    b.reset();
    EXPECT_EQ(Node::deaths, 1);
}

TEST(ObjectStreamSharing, NullPtrReadsEmptyAndCreatesNothing) {
    // Two zero identities, one for the object and one for the counter.
    const std::string zeros(8, '\0');
    std::stringbuf buffer(zeros);
    IStream in(&buffer);
    tolva::Ptr<Node> p(new Node);
    Node::deaths = 0;
    in >> p;
    EXPECT_FALSE(p);
    EXPECT_EQ(in.state(), 0);
    EXPECT_EQ(Node::deaths, 1);  // the object it held before
}

// Writing a leads into b's record while a's own body is still open, and b's next pointer then
// refers back to a by identity. The reader therefore has to know a's address under that identity
// before a's body has been read.
TEST(ObjectStreamSharing, CycleResolvesToTheObjectBeingLoaded) {
    std::stringbuf buffer;
    {
        tolva::Ptr<Node> a(new Node), b(new Node);
        a->value = 1;
        b->value = 2;
        a->next = b;
        b->next = a;
        OStream out(&buffer);
        out.write_header();
        out << a;
        EXPECT_EQ(out.state(), 0);
        a->next.reset();  // break the cycle so both go
    }
    tolva::Ptr<Node> a;
    {
        IStream in(&buffer);
        in.read_header();
        in >> a;
        EXPECT_EQ(in.state(), 0);
    }
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->next);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(a->next->value, 2);
    EXPECT_EQ(a->next->next.get(), a.get());
    EXPECT_EQ(a.use_count(), 2);  // the outer pointer and b's
    Node::deaths = 0;
    // Drops b's hold on a, taking a's count from 2 to 1. The reset below then deletes a, which
    // releases b. Without this step the two nodes would keep each other alive.
    a->next->next.reset();
    a.reset();
    EXPECT_EQ(Node::deaths, 2);
}

TEST(ObjectStreamSharing, SharedOwnersComeBackAsOneOwnerAndWeakPointersResolve) {
    std::stringbuf buffer;
    {
        Assembly assembly;
        assembly.first = std::make_shared<Part>();
        assembly.first->value = 11;
        assembly.second = assembly.first;
        // Only this local pointer owns the second part. The assembly watches it weakly, so the
        // part has to stay alive until the write is done.
        auto lonely = std::make_shared<Part>();
        lonely->value = 12;
        assembly.watched = lonely;
        OStream out(&buffer);
        out.write_header();
        out.write_object(&assembly, "class test::Assembly", true);
        EXPECT_EQ(out.state(), 0);
        EXPECT_EQ(assembly.first.use_count(), 3);  // two members and the stream's table
    }
    // The writer's parts are gone by now; from here the counter sees only loaded ones.
    Part::deaths = 0;
    // Declared outside the block so that the assembly outlives the stream that loads it, and the
    // counts can be compared before and after the stream lets go.
    auto* assembly = static_cast<Assembly*>(static_cast<tolva::io::Object*>(nullptr));
    {
        IStream in(&buffer);
        in.read_header();
        assembly = static_cast<Assembly*>(static_cast<tolva::io::Object*>(in.read_object()));
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(in.state(), 0);
        EXPECT_EQ(assembly->first, assembly->second);
        EXPECT_EQ(assembly->first->value, 11);
        // The two members and the stream itself, which shares ownership of loaded parts while it
        // lives.
        EXPECT_EQ(assembly->first.use_count(), 3);
        auto watched = assembly->watched.lock();
        ASSERT_TRUE(watched);  // kept alive by the stream
        EXPECT_EQ(watched->value, 12);
    }
    EXPECT_EQ(assembly->first.use_count(), 2);
    EXPECT_TRUE(assembly->watched.expired());  // nothing strong took it
    // The watched part died with the stream. The shared one is still held by both members and dies
    // when the assembly is deleted.
    EXPECT_EQ(Part::deaths, 1);
    delete assembly;
    EXPECT_EQ(Part::deaths, 2);
}

TEST(ObjectStreamSharing, SharedOwnerWrittenTwiceInOneStreamIsOneRecord) {
    std::stringbuf first_buffer, twice_buffer;
    auto part = std::make_shared<Part>();
    {
        OStream out(&first_buffer);
        out << part;
    }
    {
        OStream out(&twice_buffer);
        out << part << part;
    }
    // The second write adds only eight bytes, as much as two 4-byte identities, and no second
    // body.
    EXPECT_EQ(twice_buffer.str().size(), first_buffer.str().size() + 8);
    // The output streams held the part while they lived; with both gone, the local pointer is the
    // only owner again.
    EXPECT_EQ(part.use_count(), 1);
}

TEST(ObjectStreamSharing, CounterBlobFailureLeavesPointerEmptyAndObjectAlive) {
    std::stringbuf buffer;
    {
        tolva::Ptr<Node> node(new Node);
        OStream out(&buffer);
        out << node << node;
    }
    std::string bytes = buffer.str();
    // The last 8 bytes are the second pointer's two identities. Taking 2 more leaves half of the
    // counter's 4-byte value, so the node loads whole and only its counter fails.
    bytes.resize(bytes.size() - 8 - 2);  // cut into the counter's stored bytes
    Node::deaths = 0;
    {
        std::stringbuf cut(bytes);
        IStream in(&cut);
        in.exceptions(0);
        tolva::Ptr<Node> p;
        in >> p;
        EXPECT_FALSE(p);
        EXPECT_TRUE((in.state() & Stream::failbit) != 0);
        EXPECT_EQ(Node::deaths, 0);  // still registered in the stream
    }
    EXPECT_EQ(Node::deaths, 1);  // nobody took it: it goes with the stream
}

TEST(ObjectStreamSharing, CounterOfAnotherObjectIsRefused) {
    // Two nodes, each with its own counter; then a record that pairs node 2 with node 4's counter.
    std::stringbuf buffer;
    {
        tolva::Ptr<Node> a(new Node), b(new Node);
        OStream out(&buffer);
        out << a << b;
    }
    std::string bytes = buffer.str();
    // Identities run 2 and 3 for the first node and its counter, 4 and 5 for the second. Both
    // numbers here are thus known to the reader, and only their pairing is wrong. Accepting it
    // would let one object be released through another's count.
    const unsigned char forged[] = {0x02, 0, 0, 0, 0x05, 0, 0, 0};  // node 2 (identity 2), counter of node 4
    bytes.append(reinterpret_cast<const char*>(forged), sizeof forged);
    Node::deaths = 0;
    {
        tolva::Ptr<Node> a, b, forged_ptr;
        {
            std::stringbuf input(bytes);
            IStream in(&input);
            in.exceptions(0);
            in >> a >> b >> forged_ptr;
            EXPECT_TRUE(a && b);
            EXPECT_FALSE(forged_ptr);
            EXPECT_TRUE((in.state() & Stream::failbit) != 0);
        }
        // The refused pointer has added nothing to either count, so each node is deleted once when
        // its own pointer goes.
        EXPECT_EQ(a.use_count(), 1);
        EXPECT_EQ(b.use_count(), 1);
        EXPECT_EQ(Node::deaths, 0);
    }
    EXPECT_EQ(Node::deaths, 2);
}

}  // namespace
