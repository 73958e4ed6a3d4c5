// Where the generator's files go: the output folder, whole-file writes that create their folders,
// XML documents built from (element path, attribute, value) lists, and the resource manifest that
// every written picture and font registers itself in.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lyra/xml_document.hpp"

namespace zarvok_content {

using XmlAttributes = std::vector<std::tuple<std::string, std::string, std::string>>;

// One manifest entry: its kind ("Image" or "Font") and its attributes in writing order.
struct ManifestEntry {
    std::string kind;
    std::vector<std::pair<std::string, std::string>> attributes;
};

class Output {
public:
    explicit Output(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    // Writes the bytes under the output folder; throws with the path when it cannot.
    void write(const std::string& relative, const std::string& bytes) const;
    // An XML file with a UTF-8 byte-order mark, its elements made in the order first named.
    void write_xml(const std::string& relative, const XmlAttributes& attributes) const;
    void write_document(const std::string& relative, const tolva::lyra::xml::Document& document) const;

    // Records a picture or font of the manifest; the path is relative to the program folder.
    void add_image(const std::string& group, const std::string& id, const std::string& path, int cols = 1,
                   std::vector<std::pair<std::string, std::string>> extra = {});
    void add_font(const std::string& group, const std::string& id, const std::string& path);
    bool has_image(const std::string& id) const;
    // The file and the cel count a recorded picture was entered with; throws for an unknown id.
    std::pair<std::string, int> image_file(const std::string& id) const;
    // Writes data/resources.xml from everything recorded, groups in the order first named.
    void write_manifest() const;

private:
    std::filesystem::path root_;
    std::vector<std::string> group_order_;
    std::map<std::string, std::vector<ManifestEntry>> groups_;
    std::map<std::string, std::pair<std::string, int>> image_files_;
};

// The document of an attribute list, without writing it.
tolva::lyra::xml::Document xml_document(const XmlAttributes& attributes);

}  // namespace zarvok_content
