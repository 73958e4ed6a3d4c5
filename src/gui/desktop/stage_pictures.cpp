// Reading a stage's pictures through the skin's image cache, with the reader's own reason when
// one fails.
#include "gui/desktop/stage_pictures.hpp"

#include <filesystem>
#include <system_error>

#include "base/errors/exception.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/skin.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::gui {
namespace {

// The file the reader took for the name: a sprite is named without its extension, which the
// reader tries in its own order.
std::string file_read_for(const std::string& path) {
    for (const char* extension : {"", ".tga", ".jpg", ".gif", ".png", ".j2k", ".jp2"}) {
        const std::string file = platform::resolve_path(path + extension);
        if (platform::path_exists(file)) return file;
    }
    return platform::resolve_path(path);
}

}  // namespace

std::shared_ptr<Lyra::Image> read_stage_picture(const std::string& path, const char* kind) {
    std::shared_ptr<Lyra::Image> picture = lyra::skin().get_image(path, true);
    if (picture != nullptr) return picture;
    // The application keeps a picture that failed as failed, without its reason: the reader is
    // asked once more, which costs a failed read on a road that ends the stage anyway.
    const std::string file = file_read_for(path);
    const std::unique_ptr<ImageLib::Image> again(ImageLib::LoadImageFile(file, false));
    std::string reason = again == nullptr ? ImageLib::GetLastError() : std::string();
    if (reason.rfind(file + ": ", 0) == 0) reason.erase(0, file.size() + 2);
    if (reason.empty()) reason = "it does not decode";
    std::error_code ignored;
    const std::string named = std::filesystem::absolute(file, ignored).string();
    tolva::throw_runtime_error(TOLVA_RAISE_POINT, std::string("The ") + kind + " picture \"" + named +
                                                      "\" cannot be read: " + reason);
}

}  // namespace tolva::orx::gui
