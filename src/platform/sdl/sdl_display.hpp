// The display on a real screen through SDL2: primary surfaces for the SDL window system's windows,
// frames presented through each window's presentation (converted straight into the window's
// buffer, letterboxed), the desktop's mode and full-screen switches.
#pragma once

#include "platform/display.hpp"
#include "platform/sdl/sdl_window_system.hpp"

namespace platform::sdl {

class SdlDisplay final : public Display {
public:
    // The window system must outlive the display.
    explicit SdlDisplay(SdlWindowSystem& windows);

    std::unique_ptr<Surface> create_primary(WindowId window, PixelLayout layout,
                                            Point logical_size = kLogicalClientSize) override;
    SurfaceResult present(WindowId window, Surface& frame, std::optional<Rect> source = std::nullopt) override;
    // The mode of the screen the main window is on (the first screen without one).
    DisplayMode desktop_mode() const override;
    SurfaceResult set_full_screen(WindowId window, bool full_screen) override;

private:
    SdlWindowSystem& windows_;
};

}  // namespace platform::sdl
