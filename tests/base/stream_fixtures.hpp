// Small serialisable classes and in-memory streams for the object-stream tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/objects/factory.hpp"
#include "base/streams/object_stream.hpp"
#include "base/objects/ptr.hpp"
#include "base/objects/ptr_io.hpp"
#include "base/streams/stream_ops.hpp"

namespace stream_fixtures {

// A Way-like record: an int and a name.
struct TestWay : tolva::io::Object {
    int id = 0;
    std::string label;
    void save(tolva::io::OStream& s) const override { s << id << label; }
    void load(tolva::io::IStream& s) override { s >> id >> label; }
};

// A node of a graph of shared pointers; counts its deaths.
struct Node : tolva::io::Object {
    static inline int deaths = 0;
    int value = 0;
    tolva::Ptr<Node> next;
    ~Node() override { ++deaths; }
    void save(tolva::io::OStream& s) const override { s << value << next; }
    void load(tolva::io::IStream& s) override { s >> value >> next; }
};

// Holds its parts through std::shared_ptr and std::weak_ptr.
struct Part : tolva::io::Object {
    static inline int deaths = 0;
    int value = 0;
    ~Part() override { ++deaths; }
    void save(tolva::io::OStream& s) const override { s << value; }
    void load(tolva::io::IStream& s) override { s >> value; }
};

struct Assembly : tolva::io::Object {
    std::shared_ptr<Part> first;
    std::shared_ptr<Part> second;
    std::weak_ptr<Part> watched;
    void save(tolva::io::OStream& s) const override { s << first << second << watched; }
    void load(tolva::io::IStream& s) override { s >> first >> second >> watched; }
};

// Reads exactly as many bytes as it writes only when `honest`; otherwise it leaves one unread.
struct ShortReader : tolva::io::Object {
    void save(tolva::io::OStream& s) const override { s << 7 << 8; }
    void load(tolva::io::IStream& s) override { int v = 0; s >> v; }
};

inline std::string bytes_of(const std::stringbuf& buffer) { return buffer.str(); }

inline std::string as_string(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace stream_fixtures

TOLVA_READABLE_NAME(stream_fixtures::TestWay, "class tolva::orx::logic::Way");
TOLVA_READABLE_NAME(stream_fixtures::Node, "class test::Node");
TOLVA_READABLE_NAME(stream_fixtures::Part, "class test::Part");
TOLVA_READABLE_NAME(stream_fixtures::Assembly, "class test::Assembly");
TOLVA_READABLE_NAME(stream_fixtures::ShortReader, "class test::ShortReader");
