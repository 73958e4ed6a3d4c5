// Reading a stage's pictures through the skin's image cache, with the reader's own reason when
// one fails.
#include "gui/desktop/stage_pictures.hpp"

#include "base/errors/exception.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/skin.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::gui {

std::shared_ptr<Lyra::Image> read_stage_picture(const std::string& path, const char* kind) {
    std::shared_ptr<Lyra::Image> picture = lyra::skin().get_image(path, true);
    if (picture != nullptr) return picture;
    // The application keeps a picture that failed as failed, without its reason: the reader is
    // asked once more, which costs a failed read on a road that ends the stage anyway.
    const std::unique_ptr<ImageLib::Image> again(ImageLib::LoadImageFile(path, false));
    const std::string reason = again == nullptr && !ImageLib::GetLastError().empty() ? ImageLib::GetLastError() : "it does not decode";
    tolva::throw_runtime_error(TOLVA_RAISE_POINT, std::string("The ") + kind + " picture \"" + platform::resolve_path(path) +
                                                      "\" cannot be read: " + reason + ".");
}

}  // namespace tolva::orx::gui
