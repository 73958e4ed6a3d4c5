// Reading and writing configuration files. The file is "<root>" with one element per section
// whose attributes are the values; a section "a/b" is an element b inside an element a.
#include <map>
#include <set>
#include <string_view>

#include "lyra/config_store.hpp"
#include "lyra/raise.hpp"
#include "lyra/xml_input.hpp"
#include "lyra/xml_text.hpp"
#include "platform/atomic_file.hpp"

namespace tolva::lyra {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// Sections arranged by their path segments. A flat section is a leaf under the top, so files
// without nested sections list their sections in ascending byte order.
struct SectionNode {
    const ConfigStore::Section* entries = nullptr;
    std::map<std::string, SectionNode> children;
};

std::vector<std::string> segments_of(const std::string& section) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= section.size()) {
        const std::size_t slash = section.find('/', start);
        const std::size_t end = slash == std::string::npos ? section.size() : slash;
        if (end > start) segments.push_back(section.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// Every segment of the section is an element name: an empty one could not be written either.
bool is_storable_section(std::string_view section) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = section.find('/', start);
        if (!xml::is_writable_name(section.substr(start, slash == std::string_view::npos ? slash : slash - start))) {
            return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

void write_section(std::string& out, const std::string& name, const SectionNode& node, int depth) {
    const std::string indent(2 * depth, ' ');
    const std::string encoded_name = xml::encode_for_file(name, xml::FileEncoding::Windows1251);
    out += indent + "<" + encoded_name;
    if (node.entries) {
        // Only the first entry of a name is ever found, so only it is written: an attribute
        // given twice is no XML, and a reader that took the last one would change the setting.
        std::set<std::string> written;
        for (const auto& [attribute, value] : *node.entries) {
            if (!written.insert(attribute).second) continue;
            if (!xml::is_writable_name(attribute)) {
                log_error_("configuration: \"" + attribute + "\" is no attribute name and is not written");
                continue;
            }
            out += kLineEnd;
            out += indent + "  " + xml::encode_for_file(attribute, xml::FileEncoding::Windows1251) + "=\"" +
                   xml::file_text(value.text(), xml::FileEncoding::Windows1251) + "\"";
        }
    }
    if (node.children.empty()) {
        out += "/>";
        out += kLineEnd;
        return;
    }
    out += ">";
    out += kLineEnd;
    for (const auto& [child_name, child] : node.children) write_section(out, child_name, child, depth + 1);
    out += indent + "</" + encoded_name + ">" + kLineEnd;
}

}  // namespace

std::string ConfigStore::to_xml() const {
    SectionNode top;
    for (const auto& [name, entries] : sections_) {
        const std::vector<std::string> segments = segments_of(name);
        if (segments.empty() || !is_storable_section(name)) {
            // A key without a section, or with one no element can be named after.
            log_error_("configuration: values of the section \"" + name + "\" cannot be written");
            continue;
        }
        SectionNode* node = &top;
        for (const std::string& segment : segments) node = &node->children[segment];
        node->entries = &entries;
    }
    std::string out = std::string(kDeclaration) + kLineEnd + "<root>" + kLineEnd;
    for (const auto& [name, node] : top.children) write_section(out, name, node, 1);
    out += "</root>";
    out += kLineEnd;
    return out;
}

bool ConfigStore::save(const std::string& path) const {
    std::string error;
    if (!platform::replace_file(path, to_xml(), &error)) {
        last_error_ = "Cannot write configuration file " + path + ": " + error;
        log_error_(last_error_);
        return false;
    }
    last_error_.clear();
    return true;
}

bool ConfigStore::load(const std::string& path) {
    sections_.clear();
    last_error_.clear();
    xml::InputFile input;
    if (!input.open(path)) {
        last_error_ = input.error();
        return false;
    }
    read_sections(input, path);
    return true;
}

void ConfigStore::load_text(const std::string& text, const std::string& path) {
    sections_.clear();
    last_error_.clear();
    xml::InputFile input;
    input.open_bytes(text, path);
    read_sections(input, path);
}

void ConfigStore::read_sections(xml::InputFile& input, const std::string& path) {
    xml::InputElement element;
    std::string fault;
    while (input.next(element)) {
        if (element.type != xml::InputElement::Type::StartTag || element.attributes.empty()) continue;
        // The root element's name is dropped: everything up to the first "/" goes.
        std::string full = element.section + "/" + element.value;
        const std::string section = full.substr(full.find('/') + 1);
        // A value that could not be written back would be lost at the next save, and the file
        // after it with it; such a name is damage like any other.
        if (!is_storable_section(section)) {
            fault = "the element path \"" + section + "\" cannot be stored";
            break;
        }
        for (const auto& [name, value] : element.attributes) {
            if (!xml::is_writable_name(name)) fault = "the attribute name \"" + name + "\" cannot be stored";
        }
        if (!fault.empty()) break;
        Section& entries = sections_[section];
        for (auto& [name, value] : element.attributes) entries.emplace_back(name, ConfigAttribute(value));
    }
    if (fault.empty() && input.failed()) fault = input.error();
    if (!fault.empty()) {
        // What was read before the fault stays; the damaged file is kept for whoever wants to
        // recover the rest, since the next save replaces it.
        last_error_ = "Configuration file " + path + " is damaged (" + fault + ")";
        std::string copy_error;
        if (platform::replace_file(path + ".bad", input.raw_bytes(), &copy_error)) {
            last_error_ += "; it is kept as " + path + ".bad";
        } else {
            last_error_ += "; keeping a copy failed: " + copy_error;
        }
        log_error_(last_error_);
    }
}

}  // namespace tolva::lyra
