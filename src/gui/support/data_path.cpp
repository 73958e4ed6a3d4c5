// The data folder's normalisation and the process-wide data path.
#include "gui/support/data_path.hpp"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace tolva::orx {
namespace {

std::string& global_data_path() {
    static std::string path;
    return path;
}

std::string current_folder_text() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string() : here.generic_string();
}

// Whether the component ending just before position `at` (where "/.." starts) is "." or "..",
// or is itself the end of an earlier "/..": such a parent reference is kept.
bool component_before_is_dots(const std::string& p, std::size_t at) {
    if (at == 1 && p[0] == '.') return true;
    if (at == 2 && p[0] == '.' && p[1] == '.') return true;
    if (at >= 2 && p[at - 1] == '.' && p[at - 2] == '/') return true;
    if (at >= 3 && p.compare(at - 3, 3, "/..") == 0) return true;
    return false;
}

void fold_parent_references(std::string& p, std::size_t root) {
    std::size_t from = root;
    for (;;) {
        const std::size_t at = p.find("/..", from);
        if (at == std::string::npos) return;
        const std::size_t after = at + 3;
        if (component_before_is_dots(p, at) || (after < p.size() && p[after] != '/')) {
            from = after;
            continue;
        }
        // The component before: from just after the previous "/", never into the root.
        std::size_t start = at;
        while (start > root && p[start - 1] != '/') --start;
        // At the root there is no component to drop, only the reference itself.
        const std::size_t end = start == at ? after : (after < p.size() ? after + 1 : after);
        p.erase(start, end - start);
        from = start > 0 ? start - 1 : 0;
    }
}

}  // namespace

void normalize_path(std::string& path) { normalize_path(path, current_folder_text()); }

void normalize_path(std::string& path, const std::string& current_folder) {
    if (path.empty()) return;
    std::string prefix;
    if (path[0] == '.') {
        prefix = current_folder;
        for (char& c : prefix) {
            if (c == '\\') c = '/';
        }
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
    }
    for (char& c : path) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\\') c = '/';
    }
    if (path.back() != '/') path += '/';
    path = prefix + path;
    const std::size_t root = path.size() > 2 && path[0] != '/' && path[1] == ':' ? 2 : 0;
    fold_parent_references(path, root);
    if (path.empty()) path.assign(1, '.');
}

void set_data_path(const std::string& path) {
    std::string normalised = path;
    normalize_path(normalised);
    global_data_path() = normalised;
}

const std::string& data_path() { return global_data_path(); }

std::string data_path_join(const std::string& name) { return global_data_path() + name; }

}  // namespace tolva::orx
