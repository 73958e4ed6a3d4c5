// Loading and saving the XML property files, and the registry of the two property managers.
// Saving goes only to the per-user copy and only while developer editing is on, so that a game
// that merely reads its skin leaves every file as it found it.
#include "lyra/property_files.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/files/file_system.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "lyra/app_paths.hpp"
#include "lyra/key_value_file.hpp"
#include "lyra/raise.hpp"
#include "lyra/xml_document.hpp"
#include "platform/atomic_file.hpp"
#include "platform/codepage.hpp"
#include "platform/message_box.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra {
namespace {

bool g_editing = false;
PropertyManagerRegistry* g_registry = nullptr;

void load_node(properties::PropertyManager& manager, const xml::Node& node, const std::string& parent,
               std::map<std::string, int>& counters) {
    std::string path = parent.empty() ? node.name : parent + "/" + node.name;
    if (!path.empty() && path.back() == '.') path += format_counter(++counters[path]);
    if (!node.attributes.empty() && manager.find_node(path) == nullptr) {
        properties::PropertyNode* group = manager.create_node(path);
        for (const auto& [name, value] : node.attributes)
            group->add(std::make_shared<properties::Property>(name, platform::wide_to_utf8(value)));
    }
    for (const xml::NodePtr& child : node.children) load_node(manager, *child, path, counters);
}

// One segment of the saved tree: its children by name and the group that ends here.
struct Segment {
    std::map<std::string, Segment> children;
    const properties::PropertyNode* group = nullptr;
};

void write_segment(std::string& out, const std::string& name, const Segment& segment, int depth) {
    if (name.empty()) return;
    // Numbered repeats go back to the repeated element's name: "item.00001" is written "item.".
    const std::size_t dot = name.find('.');
    const std::string element = dot == std::string::npos ? name : name.substr(0, dot + 1);
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "<" + element;
    if (segment.group != nullptr) {
        out += "\r\n";
        std::map<std::string, std::string> by_name;
        for (const auto& property : segment.group->properties())
            by_name.emplace(property->name(), property->value());
        for (const auto& [property_name, value] : by_name) {
            if (!xml::is_writable_name(property_name)) {
                log_error_("A property named \"" + property_name + "\" cannot be written; it is left out");
                continue;
            }
            out += indent + "  " + property_name + "=\"" + xml::file_text(value, xml::FileEncoding::Windows1251) +
                   "\"\r\n";
        }
        out += indent;
    }
    if (segment.children.empty()) out += "/";
    out += ">";
    for (const auto& [child_name, child] : segment.children) {
        out += "\r\n";
        write_segment(out, child_name, child, depth + 1);
    }
    if (!segment.children.empty()) out += "\r\n" + indent + "</" + element + ">";
}

bool writable_path(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t dot = segment.find('.');
        if (dot != std::string::npos) segment.erase(dot + 1);
        if (segment.empty() || !xml::is_writable_name(segment)) return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

bool read_bytes(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    } catch (const std::exception&) {
        return false;  // unreadable: there is no previous copy to keep
    }
}

}  // namespace

void set_property_editing(bool on) { g_editing = on; }
bool property_editing() { return g_editing; }

namespace {

// The name's own components, relative to the program folder: no root, no "." or "..", so a copy
// can never land outside the folder it is placed below.
std::string edited_relative_name(const std::string& file_name) {
    std::string relative = file_name;
    const std::string program = program_folder().str();
    if (!program.empty() && relative.compare(0, program.size(), program) == 0) relative.erase(0, program.size());
    for (char& c : relative)
        if (c == '\\') c = '/';
    std::string cleaned;
    std::istringstream parts(relative);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == "." || part == "..") continue;
        if (!cleaned.empty()) cleaned += '/';
        cleaned += part;
    }
    return cleaned;
}

// Where earlier versions kept the edited copy: below the user configuration folder. Still read,
// so a developer's layout is not lost; the next save puts it where it belongs.
std::string earlier_edited_property_file(const std::string& file_name) {
    return user_file_path(edited_relative_name(file_name));
}

}  // namespace

std::string edited_property_file(const std::string& file_name) {
    // A layout is the game's data, edited: it belongs with the player's data, not the settings.
    return platform::user_data_folder() + edited_relative_name(file_name);
}

LyraPropertyManager::~LyraPropertyManager() {
    if (g_editing && modified() && !file().empty()) save(file());
    // The base would write its own format over ours.
    set_modified(false);
}

bool LyraPropertyManager::load(const std::string& file_name) {
    if (file_name.empty()) return false;
    const std::string edited = edited_property_file(file_name);
    const std::string earlier = earlier_edited_property_file(file_name);
    xml::Document document;
    if (!(file_exists(edited) && document.load(edited)) && !(file_exists(earlier) && document.load(earlier)) &&
        !document.load(file_name)) {
        // A damaged file still gives what was read before the fault.
        if (document.nodes.empty()) return false;
    }
    std::map<std::string, int> counters;
    for (const xml::NodePtr& node : document.nodes) load_node(*this, *node, "", counters);
    return true;
}

std::string LyraPropertyManager::to_text() const {
    Segment root;
    for (const auto& [path, group] : nodes()) {
        if (group->properties().empty()) continue;
        if (!writable_path(path)) {
            log_error_("The property group \"" + path + "\" cannot be written; it is left out");
            continue;
        }
        Segment* at = &root;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = path.find('/', start);
            at = &at->children[path.substr(start, end == std::string::npos ? std::string::npos : end - start)];
            if (end == std::string::npos) break;
            start = end + 1;
        }
        at->group = group.get();
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";
    bool first = true;
    for (const auto& [name, segment] : root.children) {
        if (!first) out += "\r\n\r\n";
        first = false;
        write_segment(out, name, segment, 0);
    }
    return out;
}

bool LyraPropertyManager::save(const std::string& file_name) {
    // Every road to the file comes here (the base's save_if_modified too), so a game without
    // developer editing never writes one, whoever asks.
    if (!g_editing || file_name.empty()) return false;
    const std::string target = edited_property_file(file_name);
    create_directories(target.c_str());
    std::string previous;
    bool saved = true;
    if (read_bytes(target, previous)) {
        platform::AtomicFile backup(target + ".bak");
        saved = backup.write(previous) && backup.commit();
    }
    if (saved) {
        platform::AtomicFile file(target);
        saved = file.write(to_text()) && file.commit();
    }
    if (!saved) {
        // The developer saved on purpose: a failure is told at once, not only in the log.
        log_error_("Properties was not saved: " + target);
        platform::MessageBoxRequest box;
        box.title = Lyra::ApplicationTitle();
        box.text = "Properties was not saved: " + target;
        box.icon = platform::MessageIcon::Information;
        platform::show_message_box(box);
    }
    return saved;
}

void LyraPropertyManager::save_edits() {
    if (g_editing) save_if_modified();
}

void set_property_registry(PropertyManagerRegistry* registry) { g_registry = registry; }
PropertyManagerRegistry* property_registry() { return g_registry; }

LyraPropertyManager* register_property_manager(PropertyManagerRegistry& registry, const std::string& name,
                                               const std::string& file_name) {
    auto manager = std::make_shared<LyraPropertyManager>();
    manager->set_file(file_name);
    registry[name] = manager;
    return manager.get();
}

LyraPropertyManager* find_property_manager(const std::string& name) {
    if (g_registry == nullptr) return nullptr;
    auto found = g_registry->find(name);
    return found == g_registry->end() ? nullptr : found->second.get();
}

LyraPropertyManager* common_property_manager() { return find_property_manager(kCommonPropertyManagerId); }
LyraPropertyManager* lang_property_manager() { return find_property_manager(kLangPropertyManagerId); }
LyraPropertyManager* property_manager(bool common) {
    return common ? common_property_manager() : lang_property_manager();
}

void move_property(const std::string& group_path, const std::string& name, bool to_common) {
    LyraPropertyManager* source = property_manager(!to_common);
    LyraPropertyManager* target = property_manager(to_common);
    if (source == nullptr || target == nullptr || source == target) return;
    properties::PropertyNode* from = source->find_node(group_path);
    if (from == nullptr) return;
    properties::Property* property = from->find_own(name);
    if (property == nullptr) return;
    const std::string value = property->value();
    from->remove(name);
    if (from->properties().empty()) source->remove_node(group_path);
    properties::PropertyNode* to = target->find_node(group_path);
    if (to == nullptr) to = target->create_node(group_path);
    if (to->find_own(name) == nullptr) to->add(std::make_shared<properties::Property>(name, value));
}

}  // namespace tolva::lyra
