// The generator's file writing and its resource manifest.
#include "output.hpp"

#include <fstream>
#include <stdexcept>

#include "base/files/text_convert.hpp"

namespace zarvok_content {

namespace xml = tolva::lyra::xml;

// Puts generated files beneath one root folder and gathers the resource manifest in memory. Text,
// bytes and XML documents all end up in write, which makes the folders and reports failure by
// throwing. The add methods write nothing: they record entries that write_manifest later turns
// into XML, so it has to run after the last of them. Pictures are also indexed by id, which lets
// other code look up a file already entered.
Output::Output(std::filesystem::path root) : root_(std::move(root)) {}

void Output::write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path target = root_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream keeps its failed state, so this one check after the flush also covers a file that
    // could not be opened or fully written.
    if (!file.flush()) throw std::runtime_error("cannot write " + target.string());
}

xml::Document xml_document(const XmlAttributes& attributes) {
    xml::Document document;
    document.encoding = xml::FileEncoding::Utf8;
    for (const auto& [node, name, value] : attributes) {
        if (name.empty()) {
            // A text element: its path names the node, the value is its character data.
            xml::NodePtr made = xml::find_node(document, node);
            // The node is looked up first, so a text and the attributes entered earlier under the
            // same path share one element.
            if (!made) made = xml::create_node(document, node);
            made->text = tolva::widen(value);
        } else {
            xml::add_attribute(document, node, name, tolva::widen(value));
        }
    }
    return document;
}

void Output::write_xml(const std::string& relative, const XmlAttributes& attributes) const {
    write_document(relative, xml_document(attributes));
}

void Output::write_document(const std::string& relative, const xml::Document& document) const {
    write(relative, document.to_text());
}

void Output::add_image(const std::string& group, const std::string& id, const std::string& path, int cols,
                       std::vector<std::pair<std::string, std::string>> extra) {
    // Ids are unique across all groups, not just within one. The check comes before any other
    // change, so a refused picture leaves the manifest as it was.
    if (!image_files_.emplace(id, std::pair{path, cols}).second) throw std::runtime_error("image id used twice: " + id);
    // This must precede the groups_[group] below, which creates the key and would hide that the
    // group is new.
    if (groups_.count(group) == 0) group_order_.push_back(group);
    ManifestEntry entry{"Image", {{"id", id}, {"path", path}}};
    if (cols > 1) entry.attributes.emplace_back("cols", std::to_string(cols));
    for (auto& e : extra) entry.attributes.push_back(std::move(e));
    groups_[group].push_back(std::move(entry));
}

void Output::add_font(const std::string& group, const std::string& id, const std::string& path) {
    if (groups_.count(group) == 0) group_order_.push_back(group);
    groups_[group].push_back(ManifestEntry{"Font", {{"id", id}, {"path", path}}});
}

bool Output::has_image(const std::string& id) const { return image_files_.count(id) != 0; }

std::pair<std::string, int> Output::image_file(const std::string& id) const {
    const auto found = image_files_.find(id);
    if (found == image_files_.end()) throw std::runtime_error("no picture entered as " + id);
    return found->second;
}

void Output::write_manifest() const {
    xml::Document document;
    document.encoding = xml::FileEncoding::Utf8;
    auto root = std::make_shared<xml::Node>();
    root->name = "ResourceManifest";
    document.nodes.push_back(root);
    // The map sorts groups by name, so the separate list supplies the order of first use. Both add
    // methods fill the two together, so at() finds each name.
    for (const std::string& group : group_order_) {
        xml::NodePtr resources = xml::add_child(root, "Resources");
        resources->attributes["id"] = tolva::widen(group);
        for (const ManifestEntry& entry : groups_.at(group)) {
            xml::NodePtr node = xml::add_child(resources, entry.kind);
            for (const auto& [name, value] : entry.attributes) node->attributes[name] = tolva::widen(value);
        }
    }
    write_document("data/resources.xml", document);
}

}  // namespace zarvok_content
