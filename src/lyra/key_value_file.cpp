// Flattening an XML file into keys, with the counters that number repeated elements.
#include "lyra/key_value_file.hpp"

#include <cstdio>
#include <vector>

#include "engine/support/file_search.hpp"
#include "engine/resources/pak.hpp"
#include "lyra/xml_input.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra {
namespace {

bool ends_with_dot(const std::string& path) { return !path.empty() && path.back() == '.'; }

// The element path with the counter of every numbered prefix appended to its component.
std::string numbered_path(const std::string& path, const std::map<std::string, int>& counters) {
    std::string numbered;
    std::string prefix;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string component = path.substr(start, end - start);
        if (start > 0) {
            prefix += '/';
            numbered += '/';
        }
        prefix += component;
        numbered += component;
        if (const auto counter = counters.find(prefix); counter != counters.end()) {
            numbered += format_counter(counter->second);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return numbered;
}

}  // namespace

std::string format_counter(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", number);
    return text;
}

const ConfigAttribute* KeyValueFile::find(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

bool KeyValueFile::load_key_values(const std::string& path) {
    values_.clear();
    loaded_ = false;
    last_error_.clear();
    xml::InputFile input;
    if (!input.open(path)) {
        last_error_ = input.error();
        return false;
    }
    std::map<std::string, int> counters;
    xml::InputElement element;
    while (input.next(element)) {
        if (element.type == xml::InputElement::Type::StartTag) {
            const std::string path_of_element = element.section + "/" + element.value;
            // Every repeated element is counted, also one without attributes of its own, so
            // that the values of its children never overwrite those of an earlier sibling.
            if (ends_with_dot(path_of_element)) ++counters[path_of_element];
            if (element.attributes.empty()) continue;
            const std::string prefix = numbered_path(path_of_element, counters) + "/@";
            for (const auto& [name, value] : element.attributes) {
                const std::string full = prefix + name;
                values_[full.substr(full.find('/') + 1)] = ConfigAttribute(value);
            }
        } else if (element.type == xml::InputElement::Type::EndTag) {
            // Numbering restarts inside the next element of the same kind: the counters of the
            // closed element's descendants go, its own stays. They sort together right after
            // the closed path, so only they are visited, not every counter of the file.
            const std::string closed = element.section + "/";
            auto it = counters.lower_bound(closed);
            while (it != counters.end() && it->first.compare(0, closed.size(), closed) == 0) it = counters.erase(it);
        }
    }
    if (input.failed()) {
        last_error_ = path + ": " + input.error();
        return false;
    }
    loaded_ = true;
    return true;
}

bool file_exists(const std::string& path) {
    // Opening a folder for reading succeeds here, unlike where the data was made; a folder is no file.
    if (platform::is_folder(path)) return false;
    PakFile* file = PakOpen(path, "r");
    if (!file) return false;
    PakClose(file);
    return true;
}

std::string why_unreadable(const std::string& path) {
    if (file_exists(path)) return {};
    // No archive holds it: the file system says why.
    const std::string reason = platform::why_unreadable(path);
    return reason.empty() ? "cannot be opened" : reason;
}

}  // namespace tolva::lyra

namespace tolva::lyra {

bool wildcard_file_exists(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("/\\");
    const bool has_extension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    for (const Lyra::FoundFile& found : Lyra::SearchFiles(has_extension ? path : path + ".*")) {
        if (!found.mIsDirectory) return true;
    }
    return false;
}

}  // namespace tolva::lyra
