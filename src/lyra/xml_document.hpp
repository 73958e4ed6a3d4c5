// An XML file held in memory as a tree of nodes (name, text, attributes sorted by name,
// children), looked up and changed by slash-separated paths, and written back as indented text
// in windows-1251 or UTF-8. The skin's language texts and the property files are read with it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lyra/xml_text.hpp"

namespace tolva::lyra::xml {

struct Node;
using NodePtr = std::shared_ptr<Node>;
using Attribute = std::pair<const std::string, std::wstring>;

struct Node {
    std::string name;
    // The character data directly inside the element; of several runs the last one read.
    std::wstring text;
    // Unique names in byte order, which is also the order they are written in.
    std::map<std::string, std::wstring> attributes;
    std::vector<NodePtr> children;

    const Attribute* find_attribute(const std::string& attribute_name) const;
    void erase_attribute(const std::string& attribute_name);
};

// An attribute's value read as a number or flag: an int is leading blanks, an optional sign and
// digits (0 without digits); a float the leading decimal number (0 without one); a bool is true
// only for the exact text "true".
int value_as_int(const std::wstring& value);
float value_as_float(const std::wstring& value);
bool value_as_bool(const std::wstring& value);

class Document {
public:
    Document() = default;
    // Loads the file at once when the path is not empty (see last_error()).
    explicit Document(const std::string& path);

    // Replaces the content by the file's. False for an empty path, a file that cannot be read, a
    // parse fault, or a name that save() could not write back; after a fault the nodes read
    // before it stay and last_error() says where.
    bool load(const std::string& path);
    // Writes the whole document, replacing the file atomically (missing folders are created). A
    // node or attribute whose name cannot be written is left out and logged, so that the file
    // always loads again.
    // False, with last_error(), when the new file is not in place; the old one is then whole.
    bool save(const std::string& path) const;
    // The bytes save() writes.
    std::string to_text() const;
    void clear() { nodes.clear(); }

    const std::string& last_error() const { return last_error_; }

    std::vector<NodePtr> nodes;
    // What the last load found: UTF-8 when the file had the UTF-8 byte-order mark.
    FileEncoding encoding = FileEncoding::Windows1251;

private:
    mutable std::string last_error_;
};

// Path lookups: segments joined by "/" (or "\"); the first names a top-level node; at each level
// the first node of that exact name is taken. An empty segment matches nothing.
NodePtr find_node(const Document& document, std::string_view path);
// True, with the value, when the node and its attribute exist; the output is untouched otherwise.
bool get_attribute(const Document& document, std::string_view node_path, const std::string& name,
                   std::wstring& value);
// Reuses or appends the nodes of every segment but the last; the last segment always gets a new
// node at the end of its parent. Empty segments are skipped. Null for a path without segments.
NodePtr create_node(Document& document, std::string_view path);
// Finds the node (creating it when missing) and inserts the attribute; an existing attribute
// keeps its value.
NodePtr add_attribute(Document& document, std::string_view node_path, const std::string& name,
                      const std::wstring& value);
void remove_attribute(Document& document, std::string_view node_path, const std::string& name);
NodePtr add_child(const NodePtr& node, const std::string& name);

}  // namespace tolva::lyra::xml
