// The ".a3d" loader: opening through the archive file system, reading without letting a stream
// error reach the screen, texture resolution with one report per missing texture.
#include "a3d/loader.hpp"

#include <exception>
#include <mutex>
#include <set>

#include "a3d/a3d_file.hpp"
#include "base/logging/log.hpp"
#include "base/streams/pak_stream.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "platform/message_box.hpp"

namespace tolva::lyra::a3d {
namespace {

// Turns an animation path into a loaded animation with its textures attached. load_animation reads
// the file into a fresh object, discards it if reading throws, and otherwise hands it to
// load_textures. That resolves each material's names through find_texture, which asks the
// animation's own cache first and then the installed lookup or the default file loading. The
// lookup and the set of reported texts are shared by the whole process and guarded by one mutex;
// the animation itself is not locked.
constexpr const char* kLogTag = "animationA3d";

std::mutex g_settings_mutex;
TextureLookup g_lookup;
std::set<std::string> g_reported;

std::shared_ptr<Lyra::Image> lookup_texture(const std::string& path) {
    TextureLookup lookup;
    {
        std::lock_guard<std::mutex> lock(g_settings_mutex);
        // Copied so that the call below runs without the lock; a lookup that itself calls
        // set_texture_lookup would otherwise lock the non-recursive mutex twice.
        lookup = g_lookup;
    }
    return lookup ? lookup(path) : load_texture_file(path);
}

// One report per missing texture for the life of the process: several controls showing one
// animation, or one animation loaded again, say it once.
void report_missing(const std::string& text, int mode) {
    // Any other mode leaves before the text is recorded, so a silent load does not use up a later
    // report.
    if (mode != kReportToLog && mode != kReportInBox) return;
    {
        std::lock_guard<std::mutex> lock(g_settings_mutex);
        // Both modes share the set: a text already logged will not appear in a box either.
        if (!g_reported.insert(text).second) return;
    }
    if (mode == kReportToLog) {
        log_error.entry_for(kLogTag).write(text) << log_endl;
    } else if (mode == kReportInBox) {
        platform::MessageBoxRequest box;
        box.title = Lyra::ApplicationTitle();
        box.text = text;
        box.buttons = platform::MessageButtons::Ok;
        platform::show_message_box(box);
    }
}

// Only a dot after the last separator counts: "tex/sky.png" becomes "tex/sky", while "v1.2/sky"
// stays whole.
std::string strip_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t separator = name.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
    return name.substr(0, dot);
}

std::shared_ptr<Lyra::Image> find_texture(Animation& animation, const std::string& folder, const std::string& name,
                                          int mode) {
    if (name.empty()) return nullptr;
    if (auto it = animation.texture_cache.find(name); it != animation.texture_cache.end()) return it->second;
    // The folder must already end in its separator, since nothing is put between the two.
    const std::string path = folder + strip_extension(name);
    std::shared_ptr<Lyra::Image> image = lookup_texture(path);
    if (!image) report_missing("File :" + path + " not found!", mode);
    // A null is stored too, so a missing texture used by ten meshes is looked up once.
    animation.texture_cache[name] = image;
    return image;
}

std::string folder_of(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

}  // namespace

// Affects later lookups only; results already in an animation's texture_cache stay in use.
void set_texture_lookup(TextureLookup lookup) {
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    g_lookup = std::move(lookup);
}

std::shared_ptr<Lyra::Image> load_texture_file(const std::string& path) {
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(path, true));
    if (!picture) return nullptr;
    auto image = std::make_shared<Lyra::MemoryImage>();
    image->SetBits(picture->GetBits(), picture->mWidth, picture->mHeight, true);
    image->mFilePath = path;
    return image;
}

void forget_reported_textures() {
    std::lock_guard<std::mutex> lock(g_settings_mutex);
    g_reported.clear();
}

void load_textures(Animation& animation, const std::string& folder, int mode) {
    for (const auto& mesh : animation.meshes) {
        Material& m = mesh->material;
        // Lets a repeated call rebuild the list, whose entries match texture_names by index, with
        // null for a missing texture.
        m.textures.clear();
        if (m.texture_names.empty()) {
            m.texture = find_texture(animation, folder, m.texture_name, mode);
        } else {
            for (const std::string& name : m.texture_names) m.textures.push_back(find_texture(animation, folder, name, mode));
            m.texture = m.textures.front();
        }
    }
}

std::shared_ptr<Animation> load_animation(const std::string& path, int mode) {
    if (!PakFileExists(path)) return nullptr;
    auto animation = std::make_shared<Animation>();
    try {
        PakIFStream stream(path.c_str());
        if (!stream.is_open()) return nullptr;
        read_animation(stream, *animation);
    } catch (const std::exception& e) {
        log_error.entry_for(kLogTag).write("Animation '" + path + "' cannot be read: " + e.what()) << log_endl;
        return nullptr;
    } catch (...) {
        log_error.entry_for(kLogTag).write("Animation '" + path + "' cannot be read.") << log_endl;
        return nullptr;
    }
    const std::string folder = folder_of(path);
    // A bare file name has no folder, and adding "/" then would turn "sky" into "/sky".
    load_textures(*animation, folder.empty() ? folder : folder + "/", mode);
    return animation;
}

}  // namespace tolva::lyra::a3d
