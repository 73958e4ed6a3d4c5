// Screen pictures over the application's display driver, widget manager and drawing context.
#include "lyra/screen_capture.hpp"

#include "base/timing/profile_timer.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/raise.hpp"

namespace tolva::lyra {

// Only a missing application or a size mismatch raises. A missing driver, draw surface or pixel
// data returns quietly with the destination untouched, so a normal return does not prove that a
// picture was copied.
void capture_screen(Lyra::Image& destination) {
    ProfileTimer scope("capture_screen");
    Lyra::LyraAppBase* app = Lyra::gApplication;
    // The null test must come first, as the size comparisons dereference app.
    if (app == nullptr || destination.GetWidth() != app->mWidth || destination.GetHeight() != app->mHeight)
        raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::capture_screen",
                             "Attempt to capture the screen in the invalid size of the image");
    Lyra::DDInterface* driver = app->mDDInterface.get();
    if (driver == nullptr || driver->GetDrawSurface() == nullptr) return;
    // The temporary image only wraps the driver's surface; the driver keeps owning it.
    Lyra::DDImage dd_image(driver);
    dd_image.SetSurface(driver->GetDrawSurface());
    const std::uint32_t* bits = nullptr;
    {
        // The inner block ends this timer right after the read-back, so the drawing is timed
        // separately.
        ProfileTimer read_back("dd_image.GetBits()");
        bits = dd_image.GetBits();
    }
    // GetBits has to run before this, while the surface is still set; the drawing below relies on
    // the pixels it fetched.
    dd_image.DeleteDDSurface();
    if (bits == nullptr) return;
    Lyra::Graphics g(&destination);
    ProfileTimer draw("g.DrawImage(&dd_image, 0, 0)");
    g.DrawImage(&dd_image, 0, 0);
}

// Redraws the widgets instead of reading the display. Without an application the result is a
// cleared 0 by 0 image, not null.
std::shared_ptr<Lyra::MemoryImage> snapshot_screen() {
    Lyra::LyraAppBase* app = Lyra::gApplication;
    auto image = std::make_shared<Lyra::MemoryImage>(app);
    image->Create(app != nullptr ? app->mWidth : 0, app != nullptr ? app->mHeight : 0);
    image->Clear();
    if (app != nullptr && app->mWidgetManager != nullptr) {
        Lyra::Graphics g(image.get());
        app->mWidgetManager->DrawAllTo(&g);
    }
    return image;
}

Lyra::MemoryImage* create_screen_image(ScreenImageSource& screen) {
    ProfileTimer scope("create_screen_image");
    auto image = std::make_unique<Lyra::MemoryImage>(Lyra::gApplication);
    const math::Dimensions2<int> size = screen.control_dimensions();
    image->Create(size.width, size.height);
    image->Clear();
    // A hidden screen goes false, true, false: shown for the drawing, then hidden again.
    const bool was_visible = screen.is_control_visible();
    screen.set_control_visible(true);
    {
        Lyra::Graphics g(image.get());
        screen.draw_control_to(g);
    }
    screen.set_control_visible(was_visible);
    // Until this release the unique_ptr frees the image if a call above throws.
    return image.release();
}

}  // namespace tolva::lyra
