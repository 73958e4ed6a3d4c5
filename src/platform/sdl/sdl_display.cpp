// Primary surfaces, presenting, the desktop's mode and full-screen switches on SDL2.
#include "platform/sdl/sdl_display.hpp"

#include <algorithm>

#include "platform/sdl/window_presentation.hpp"
#include "platform/sdl/x11_display_loss.hpp"

namespace platform::sdl {

SdlDisplay::SdlDisplay(SdlWindowSystem& windows) : windows_(windows) {}

std::unique_ptr<Surface> SdlDisplay::create_primary(WindowId window, PixelLayout layout, Point logical_size) {
    if (!windows_.sdl_window(window)) {
        last_error_ = "no such window for a primary surface";
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Surface> primary = Surface::create({logical_size.x, logical_size.y, layout, 0}, &error);
    if (!primary) {
        last_error_ = "the primary surface could not be made: " + error;
        return nullptr;
    }
    windows_.set_logical_client_size(window, logical_size);
    return primary;
}

SurfaceResult SdlDisplay::present(WindowId window, Surface& frame, std::optional<Rect> source) {
    // Nobody sees the last frames of a program whose X server has gone, drawn as it ends in order.
    if (x_display_lost()) return SurfaceResult::ok;
    Rect area;
    if (const SurfaceResult presentable = check_presentable(frame, source, &area); presentable != SurfaceResult::ok) {
        return presentable;
    }
    WindowPresentation* presentation = WindowPresentation::of(windows_.sdl_window(window), &last_error_);
    if (!presentation || !presentation->upload(frame, area, &last_error_) ||
        !presentation->show_changes(&last_error_)) {
        return SurfaceResult::failed;
    }
    // Mouse positions follow what the window shows now.
    windows_.set_logical_client_size(window, {frame.width(), frame.height()});
    return SurfaceResult::ok;
}

DisplayMode SdlDisplay::desktop_mode() const {
    int index = 0;
    if (SDL_Window* main = windows_.sdl_window(windows_.main_window())) index = std::max(0, SDL_GetWindowDisplayIndex(main));
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) return {};
    DisplayMode out;
    out.width = mode.w;
    out.height = mode.h;
    // What a pixel takes in memory: an X8R8G8B8 desktop is a 32-bit one to the engine, though
    // SDL counts 24 significant bits.
    out.bits_per_pixel = SDL_ISPIXELFORMAT_FOURCC(mode.format) ? 0 : SDL_BYTESPERPIXEL(mode.format) * 8;
    out.refresh_hz = mode.refresh_rate > 0 ? mode.refresh_rate : kUnknownRefreshHz;
    return out;
}

SurfaceResult SdlDisplay::set_full_screen(WindowId window, bool full_screen) {
    if (faults_.refuse_mode_change) {
        last_error_ = "the display mode change was refused";
        return SurfaceResult::refused;
    }
    if (!windows_.set_full_screen(window, full_screen)) {
        last_error_ = "the display mode change was refused: " + windows_.last_error();
        return SurfaceResult::refused;
    }
    return SurfaceResult::ok;
}

}  // namespace platform::sdl

namespace platform {

std::unique_ptr<Display> make_sdl_display(WindowSystem& windows, std::string* error) {
    auto* sdl_windows = dynamic_cast<sdl::SdlWindowSystem*>(&windows);
    if (!sdl_windows) {
        if (error) *error = "the SDL display needs the SDL window system";
        return nullptr;
    }
    return std::make_unique<sdl::SdlDisplay>(*sdl_windows);
}

}  // namespace platform
