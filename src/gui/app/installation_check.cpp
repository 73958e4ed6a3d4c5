// The start's check of the game's own data: cheap enough for every start (folders listed, small XML
// files read, fonts and sounds only opened, pictures read and walked without decoding a pixel),
// and read-only, so that a healthy install starts as it did.
#include "gui/app/installation_check.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/command_line_options.hpp"
#include "engine/resources/picture_wholeness.hpp"
#include "gui/app/product.hpp"
#include "gui/app/program_entry.hpp"
#include "gui/support/exit_actions.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/xml_document.hpp"
#include "platform/codepage.hpp"
#include "platform/message_box.hpp"
#include "platform/paths.hpp"

namespace tolva::orx {
namespace {

// The names the application configuration gives the game's data, with the defaults the game takes
// when the configuration does not say.
struct DataNames {
    std::string data = "Data/";
    std::string language = "en";
    std::string levels = "data/levels-xml";
    std::string graphics = "data/levels-xml/GraphicsSettings";
    std::string playlist = "Data/Music/playlist.txt";
};

std::string with_slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

bool is_absolute(std::string_view path) { return !path.empty() && (path.front() == '/' || path.front() == '\\'); }

std::string system_reason(int error) {
    std::string reason = std::strerror(error);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return "cannot be read: " + reason;
}

std::string narrow(const std::wstring& text) { return platform::wide_to_utf8(text); }

class Checker {
public:
    explicit Checker(std::string game_folder) : game_(with_slash(std::move(game_folder))) {}

    // The path as the game names it, made absolute in the game folder and matched without regard
    // to letter case, as the game's reads match it.
    std::string where(const std::string& name) const {
        return platform::resolve_path(is_absolute(name) ? name : game_ + name);
    }

    bool folder(const std::string& name) {
        const std::string path = where(name);
        struct stat info;
        if (stat(path.c_str(), &info) != 0) return fail_missing_or(path, errno);
        if (!S_ISDIR(info.st_mode)) return fail(path, "not a folder");
        DIR* listing = opendir(path.c_str());
        if (listing == nullptr) return fail(path, system_reason(errno));
        closedir(listing);
        return true;
    }

    // The folder and every folder under it, each once: a link back up the tree ends no walk.
    bool folder_tree(const std::string& name) {
        if (!folder(name)) return false;
        const std::string path = where(name);
        struct stat self;
        if (stat(path.c_str(), &self) == 0 && !walked_.insert({self.st_dev, self.st_ino}).second) return true;
        DIR* listing = opendir(path.c_str());
        if (listing == nullptr) return fail(path, system_reason(errno));
        bool is_whole = true;
        while (is_whole) {
            const dirent* entry = readdir(listing);
            if (entry == nullptr) break;
            const std::string child = entry->d_name;
            if (child == "." || child == "..") continue;
            struct stat info;
            const std::string child_path = with_slash(path) + child;
            if (stat(child_path.c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) is_whole = folder_tree(child_path);
            // Every picture in the data is one the game may read: a skin, a font, a model or a
            // level names it, or the reader finds it by its name without an extension.
            else if (S_ISREG(info.st_mode)) note_picture(child_path);
        }
        closedir(listing);
        return is_whole;
    }

    // A file that opens for reading; a missing one is named by the first folder on its way that
    // is not there, which is what went.
    bool file(const std::string& name) {
        const std::string path = where(name);
        const int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0) return fail_missing_or(path, errno);
        struct stat info;
        const bool known = fstat(opened, &info) == 0;
        close(opened);
        if (known && S_ISDIR(info.st_mode)) return fail(path, "a folder, not a file");
        // A named pipe in a file's place would hold the reads after this one for good.
        if (known && !S_ISREG(info.st_mode)) return fail(path, "not a regular file");
        note_picture(path);
        return true;
    }

    // The pictures noted on the way, each read whole and walked: the first that is not whole is
    // the fault. Last, so that a missing or damaged description is told before its pictures.
    bool pictures() {
        std::vector<std::uint8_t> bytes;
        for (const auto& [path, kind] : pictures_) {
            if (!picture(path, kind, bytes)) return false;
        }
        return true;
    }

    // An XML file read whole; null after a fault.
    std::unique_ptr<lyra::xml::Document> xml(const std::string& name) {
        if (!file(name)) return nullptr;
        const std::string path = where(name);
        auto document = std::make_unique<lyra::xml::Document>();
        if (document->load(path)) return document;
        std::string why = document->last_error();
        if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
        fail(path, "damaged: " + why);
        return nullptr;
    }

    bool failed() const { return fault_.has_value(); }
    std::optional<InstallationFault> fault() const { return fault_; }

    bool fail(std::string path, const std::string& problem) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (!fault_) fault_ = InstallationFault{std::move(path), problem};
        return false;
    }

private:
    void note_picture(const std::string& path) {
        const ImageLib::PictureKind kind = ImageLib::PictureKindOfName(path);
        if (kind != ImageLib::PictureKind::unchecked && noted_.insert(path).second) pictures_.emplace_back(path, kind);
    }

    bool picture(const std::string& path, ImageLib::PictureKind kind, std::vector<std::uint8_t>& bytes) {
        const int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0) return fail_missing_or(path, errno);
        struct stat info;
        if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(opened);
            return fail(path, "not a regular file");
        }
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t have = 0;
        int error = 0;
        while (have < bytes.size()) {
            const ssize_t got = read(opened, bytes.data() + have, bytes.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            have += static_cast<std::size_t>(got);
        }
        close(opened);
        if (error != 0) return fail(path, system_reason(error));
        // A file that shrank while it was read is judged by what it holds now.
        const std::string problem = ImageLib::PictureStructureProblem(bytes.data(), have, kind);
        return problem.empty() || fail(path, "damaged: " + problem);
    }

    bool fail_missing_or(const std::string& path, int error) {
        if (error != ENOENT && error != ENOTDIR) return fail(path, system_reason(error));
        std::string gone = path;
        for (std::size_t slash = gone.rfind('/'); slash != std::string::npos && slash > 0; slash = gone.rfind('/')) {
            const std::string above = gone.substr(0, slash);
            struct stat info;
            if (stat(above.c_str(), &info) == 0) break;
            gone = above;
        }
        // The game's data names are lower case on disk, however the code spells them.
        for (std::size_t i = gone.rfind('/') + 1; i < gone.size(); ++i)
            gone[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(gone[i])));
        return fail(gone, "missing");
    }

    std::string game_;
    std::optional<InstallationFault> fault_;
    std::set<std::pair<dev_t, ino_t>> walked_;
    std::set<std::string> noted_;
    std::vector<std::pair<std::string, ImageLib::PictureKind>> pictures_;
};

std::wstring attribute(const lyra::xml::Node& node, const std::string& name) {
    const lyra::xml::Attribute* found = node.find_attribute(name);
    return found == nullptr ? std::wstring() : found->second;
}

// Every node under the nodes, depth first.
template <class Visit>
void each_node(const std::vector<lyra::xml::NodePtr>& nodes, const Visit& visit) {
    for (const lyra::xml::NodePtr& node : nodes) {
        visit(*node);
        each_node(node->children, visit);
    }
}

// The first node at the path under the document's root element, which the game's files name by
// the path below it.
lyra::xml::NodePtr under_root(const lyra::xml::Document& document, const std::string& path) {
    if (document.nodes.empty()) return nullptr;
    return lyra::xml::find_node(document, document.nodes.front()->name + "/" + path);
}

std::string attribute_at(const lyra::xml::Document& document, const std::string& path, const std::string& name) {
    const lyra::xml::NodePtr node = under_root(document, path);
    return node == nullptr ? std::string() : narrow(attribute(*node, name));
}

void read_configuration(Checker& check, const std::string& program_folder, DataNames& names) {
    const std::string path = with_slash(program_folder) + "config/orbix.cfg.xml";
    // Without it the game starts on the defaults, as it always has.
    if (!platform::path_exists(path)) return;
    const std::unique_ptr<lyra::xml::Document> config = check.xml(path);
    if (config == nullptr) return;
    auto take = [&](std::string& value, const char* node, const char* name) {
        const std::string given = attribute_at(*config, node, name);
        if (!given.empty()) value = given;
    };
    take(names.data, "data", "path");
    take(names.playlist, "data", "music_playlist");
    take(names.language, "app", "lang");
    take(names.levels, "levels", "dir");
    take(names.graphics, "levels", "sublevels_graphics_settings_dir");
}

// The folder a path the data names lies in, when it lies in the data folder.
void note_data_folder(const std::string& value, const std::string& data, std::set<std::string>& folders) {
    const std::string forward = platform::to_forward_slashes(value);
    if (forward.size() <= data.size()) return;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(forward[i])) != std::tolower(static_cast<unsigned char>(data[i])))
            return;
    }
    const std::size_t slash = forward.rfind('/');
    if (slash != std::string::npos && slash >= data.size()) folders.insert(forward.substr(0, slash));
}

void check_levels(Checker& check, const DataNames& names) {
    if (!check.folder(names.levels)) return;
    const std::string levels = check.where(names.levels);
    DIR* listing = opendir(levels.c_str());
    if (listing == nullptr) {
        check.fail(levels, system_reason(errno));
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info;
        if (name != "." && name != ".." && stat((with_slash(levels) + name).c_str(), &info) == 0 &&
            S_ISDIR(info.st_mode))
            folders.push_back(with_slash(levels) + name);
    }
    closedir(listing);
    const std::string graphics = with_slash(check.where(names.graphics));
    for (const std::string& folder : folders) {
        // A broken description makes its folder no level, which the catalogue logs; only what a
        // level the game will offer names must be whole.
        const lyra::xml::Document description(with_slash(folder) + "level_description.xml");
        const lyra::xml::NodePtr sub_levels = under_root(description, "level/sub-levels");
        if (!description.last_error().empty() || sub_levels == nullptr) continue;
        for (unsigned n = 0; !check.failed(); ++n) {
            const std::string file = narrow(attribute(*sub_levels, "sub-level" + std::to_string(n) + "-file"));
            if (file.empty()) break;
            const std::unique_ptr<lyra::xml::Document> sub_level = check.xml(with_slash(folder) + file);
            if (sub_level == nullptr) return;
            const std::string settings = attribute_at(*sub_level, "sub-level", "graphics_settings");
            const std::unique_ptr<lyra::xml::Document> graphics_file = check.xml(graphics + settings);
            if (graphics_file == nullptr) return;
            const std::string background = attribute_at(*graphics_file, "sub-level/settings", "background-image");
            if (!background.empty() && !check.file(std::string(gui::tuning::kBackgroundsFolder) + background)) return;
            const std::string frame = attribute_at(*graphics_file, "sub-level/settings/frame", "file");
            if (frame.empty()) continue;
            const std::unique_ptr<lyra::xml::Document> frame_file = check.xml(graphics + frame);
            if (frame_file == nullptr) return;
            // A sprite is named without its extension, which the image reader finds: its folder is
            // what must be there.
            if (under_root(*frame_file, "sub-level/sprites") != nullptr && !check.folder(gui::tuning::kSpritesFolder)) return;
        }
    }
}

}  // namespace

std::optional<InstallationFault> check_installation(const std::string& program_folder, const std::string& game_folder) {
    Checker check(game_folder);
    if (!start_file_present(program_folder)) {
        check.fail(with_slash(program_folder) + kStartFileName, "missing");
        return check.fault();
    }
    DataNames names;
    read_configuration(check, program_folder, names);
    if (check.failed()) return check.fault();
    const std::string data = with_slash(names.data);
    if (!check.folder_tree(data)) return check.fault();

    std::set<std::string> folders;
    for (const std::string& name : {std::string("data/Skin.xml"), data + "common_skin.xml"}) {
        const std::unique_ptr<lyra::xml::Document> skin = check.xml(name);
        if (skin == nullptr) return check.fault();
        each_node(skin->nodes, [&](const lyra::xml::Node& node) {
            for (const auto& [key, value] : node.attributes) note_data_folder(narrow(value), data, folders);
        });
    }
    if (check.xml(data + names.language + ".xml") == nullptr) return check.fault();
    const std::unique_ptr<lyra::xml::Document> manifest = check.xml("data/resources.xml");
    if (manifest == nullptr) return check.fault();
    // Read as the resource manager reads it: a SetDefaults path goes before the paths after it.
    std::string defaults;
    each_node(manifest->nodes, [&](const lyra::xml::Node& node) {
        if (check.failed()) return;
        if (node.name == "SetDefaults") {
            if (node.find_attribute("path") != nullptr) {
                defaults = platform::to_forward_slashes(narrow(attribute(node, "path")));
                while (!defaults.empty() && defaults.back() == '/') defaults.pop_back();
                defaults += '/';
            }
            return;
        }
        // A sound or a piece of music the game plays on without, saying so in the log.
        if (node.name != "Image" && node.name != "Font") return;
        for (const char* kind : {"path", "alphaimage", "alphagrid"}) {
            const std::string named = narrow(attribute(node, kind));
            // "!ref:<id>", "!sys:<face>" and "!program" name no file of the data.
            if (named.empty() || named.front() == '!') continue;
            const std::string path = defaults + named;
            note_data_folder(path, data, folders);
            // Without an extension the reader finds the file by its name: its folder is checked.
            const std::size_t slash = path.rfind('/');
            if (path.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos) check.file(path);
        }
    });
    if (check.failed()) return check.fault();
    note_data_folder(names.playlist, data, folders);
    for (const std::string& folder : folders) {
        if (!check.folder(folder)) return check.fault();
    }
    check_levels(check, names);
    if (!check.failed()) check.pictures();
    return check.fault();
}

std::string game_folder_of_command_line(const std::string& program_folder, int argc, const char* const* argv) {
    std::string folder = program_folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const std::size_t equals = word.find('=');
        const Lyra::CommandLineOption* option = Lyra::FindCommandLineOption(word.substr(0, equals));
        if (option == nullptr || option->mKind != Lyra::CommandLineOptionKind::ChangeDir || equals == word.npos) continue;
        const std::string value(word.substr(equals + 1));
        if (!value.empty()) folder = is_absolute(value) ? value : with_slash(program_folder) + value;
    }
    return folder;
}

std::optional<std::string> changed_folder_fault_text(const InstallationFault& fault, const std::string& program_folder,
                                                     int argc, const char* const* argv) {
    const std::string game = game_folder_of_command_line(program_folder, argc, argv);
    if (game == program_folder) return std::nullopt;
    const std::string inside = with_slash(platform::resolve_path(game));
    if (fault.path.rfind(inside, 0) != 0 && fault.path + "/" != inside) return std::nullopt;
    // The value as typed: the last "-changedir" given is the one the game takes.
    std::string typed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const std::size_t equals = word.find('=');
        const Lyra::CommandLineOption* option = Lyra::FindCommandLineOption(word.substr(0, equals));
        if (option != nullptr && option->mKind == Lyra::CommandLineOptionKind::ChangeDir && equals != word.npos)
            typed = std::string(word.substr(equals + 1));
    }
    return "-changedir: " + typed + ": the game's data there is missing or damaged: " + fault.path + ": " + fault.problem;
}

std::string installation_fault_line(const InstallationFault& fault) {
    return "the game's data is damaged: " + fault.path + ": " + fault.problem + "; please reinstall the game";
}

std::string installation_fault_box_text(const InstallationFault& fault) {
    std::string text = kCorruptInstallationText;
    const std::size_t advice = text.find("Please reinstall");
    text.insert(advice, fault.path + ": " + fault.problem + "\n\n");
    return text;
}

void show_installation_fault_box(const InstallationFault& fault) {
    platform::MessageBoxRequest request;
    request.title = kProductName;
    request.text = installation_fault_box_text(fault);
    request.icon = platform::MessageIcon::Error;
    platform::show_message_box(request);
}

}  // namespace tolva::orx
