// The main window's icon, read through the engine's image files like every other picture.
#include "gui/support/program_icon.hpp"

#include <memory>

#include "base/logging/log.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/image_file.hpp"
#include "platform/window_system.hpp"

namespace tolva::orx {

// Loads a picture through the image library, copies its size and pixels into the platform's
// picture type and hands that to the application as window icon.
const char* const kProgramIconFile = "images/icon.png";

bool set_program_icon(Lyra::LyraAppBase& app, const std::string& path) {
    // The path is used as given, so the caller joins the data folder. The unique_ptr frees the
    // image on both returns.
    const std::unique_ptr<ImageLib::Image> image(ImageLib::LoadImageFile(path, false));
    if (image == nullptr) {
        tolva::log_warning.write("The window icon \"" + path + "\" cannot be read (" + ImageLib::GetLastError() +
                                 "); the window keeps the desktop's icon")
            .apply(tolva::log_endl);
        return false;
    }
    platform::ArgbPicture icon;
    icon.width = image->GetWidth();
    icon.height = image->GetHeight();
    // Copied as one block, without converting the pixel format.
    icon.pixels.assign(image->mBits.data(), image->mBits.data() + image->mBits.size());
    app.SetMainWindowIcon(icon);
    return true;
}

}  // namespace tolva::orx
