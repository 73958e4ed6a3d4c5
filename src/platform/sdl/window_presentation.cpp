// The window's pixel buffer: frames converted into it letterboxed, and shown.
#include "platform/sdl/window_presentation.hpp"

#include <algorithm>
#include <cstring>

#include "platform/sdl/mouse_translation.hpp"

namespace platform::sdl {
namespace {

// The key under which the presentation sits in the SDL window's data.
constexpr const char* kWindowDataKey = "zarvok.presentation";

std::string sdl_reason() {
    std::string reason = SDL_GetError();
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    return reason.empty() ? "unknown reason" : reason;
}

}  // namespace

Uint32 sdl_pixel_format(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::rgb565:
            return SDL_PIXELFORMAT_RGB565;
        case PixelLayout::rgb555:
            return SDL_PIXELFORMAT_RGB555;
        case PixelLayout::xrgb8888:
            return SDL_PIXELFORMAT_RGB888;  // SDL's name for X8R8G8B8
        case PixelLayout::argb8888:
            return SDL_PIXELFORMAT_ARGB8888;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

WindowPresentation::WindowPresentation(SDL_Window* window) : window_(window) {}

WindowPresentation::~WindowPresentation() {
    if (view_) SDL_FreeSurface(view_);
}

WindowPresentation* WindowPresentation::find(SDL_Window* window) {
    return window ? static_cast<WindowPresentation*>(SDL_GetWindowData(window, kWindowDataKey)) : nullptr;
}

WindowPresentation* WindowPresentation::of(SDL_Window* window, std::string* error) {
    if (!window) {
        if (error) *error = "no window to present into";
        return nullptr;
    }
    if (WindowPresentation* existing = find(window)) return existing;
    // The frame is drawn on the CPU, so the window's buffer must be plain memory too, not a GPU
    // texture behind SDL's back: that would bring a GPU driver into the process (with its start-up
    // cost, and drawables that lag behind a switch to full screen on some X servers) and add a
    // copy per frame.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!SDL_GetWindowSurface(window)) {
        if (error) *error = "the window's pixel buffer could not be had: " + sdl_reason();
        return nullptr;
    }
    auto* presentation = new WindowPresentation(window);
    SDL_SetWindowData(window, kWindowDataKey, presentation);
    return presentation;
}

void WindowPresentation::release(SDL_Window* window) {
    WindowPresentation* presentation = find(window);
    if (!presentation) return;
    SDL_SetWindowData(window, kWindowDataKey, nullptr);
    delete presentation;
}

SDL_Surface* WindowPresentation::buffer(std::string* error) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        if (error) *error = "the window's pixel buffer could not be had: " + sdl_reason();
        return nullptr;
    }
    // SDL makes a new buffer when the window's size changes; its pixels are undefined.
    if (surface != drawn_buffer_ || surface->w != drawn_width_ || surface->h != drawn_height_) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        drawn_buffer_ = surface;
        drawn_width_ = surface->w;
        drawn_height_ = surface->h;
    }
    return surface;
}

SDL_Surface* WindowPresentation::view_of(const Surface& frame, std::string* error) {
    const Uint32 format = sdl_pixel_format(frame.format().layout);
    const void* pixels = frame.row(0);
    if (view_ && (view_pixels_ != pixels || view_->w != frame.width() || view_->h != frame.height() ||
                  view_->pitch != frame.pitch_bytes() || view_->format->format != format)) {
        SDL_FreeSurface(view_);
        view_ = nullptr;
    }
    if (!view_) {
        // Only a description of the frame's own pixels: nothing is copied or kept.
        view_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), frame.width(), frame.height(),
                                                   frame.format().bytes_per_pixel * 8, frame.pitch_bytes(),
                                                   format);
        if (!view_) {
            if (error) *error = "the frame could not be described to SDL: " + sdl_reason();
            return nullptr;
        }
        // Alpha of pictures presented as frames means nothing on the screen.
        SDL_SetSurfaceBlendMode(view_, SDL_BLENDMODE_NONE);
        view_pixels_ = pixels;
    }
    return view_;
}

void WindowPresentation::copy_rows(const SDL_Surface& from_surface, const SDL_Rect& from, SDL_Surface& to_surface,
                                   const SDL_Rect& to) {
    const int bytes = from_surface.format->BytesPerPixel;
    // Clipped to both surfaces, as a blit would be.
    const int left = std::max({0, -from.x, -to.x});
    const int top = std::max({0, -from.y, -to.y});
    const int width = std::min({from.w, from_surface.w - from.x, to_surface.w - to.x}) - left;
    const int height = std::min({from.h, from_surface.h - from.y, to_surface.h - to.y}) - top;
    if (width <= 0 || height <= 0) return;
    const auto* source = static_cast<const unsigned char*>(from_surface.pixels) +
                         static_cast<std::ptrdiff_t>(from.y + top) * from_surface.pitch + (from.x + left) * bytes;
    auto* target = static_cast<unsigned char*>(to_surface.pixels) +
                   static_cast<std::ptrdiff_t>(to.y + top) * to_surface.pitch + (to.x + left) * bytes;
    for (int row = 0; row < height; ++row) {
        std::memcpy(target + static_cast<std::ptrdiff_t>(row) * to_surface.pitch,
                    source + static_cast<std::ptrdiff_t>(row) * from_surface.pitch, static_cast<std::size_t>(width) * bytes);
    }
}

bool WindowPresentation::upload(const Surface& frame, const Rect& area, std::string* error) {
    SDL_Surface* target = buffer(error);
    if (!target) return false;
    SDL_Surface* view = view_of(frame, error);
    if (!view) return false;
    if (area.width() <= 0 || area.height() <= 0) return true;
    // The same rectangle the window system maps mouse positions through.
    const Rect shown = presentation_rect({target->w, target->h}, {frame.width(), frame.height()});
    int result = 0;
    if (shown.width() == frame.width() && shown.height() == frame.height()) {
        SDL_Rect from{area.left, area.top, area.width(), area.height()};
        SDL_Rect to{shown.left + area.left, shown.top + area.top, area.width(), area.height()};
        // The frame in the window's own format (as a window on a 32-bit desktop has it) is a copy
        // of rows, the whole frame's bytes each frame: the C library's copy does that fastest.
        if (view->format->format == target->format->format && !SDL_MUSTLOCK(target)) {
            copy_rows(*view, from, *target, to);
            return true;
        }
        result = SDL_BlitSurface(view, &from, target, &to);
    } else {
        SDL_Rect to{shown.left, shown.top, shown.width(), shown.height()};
        result = SDL_BlitScaled(view, nullptr, target, &to);
    }
    if (result != 0) {
        if (error) *error = "the frame could not be uploaded: " + sdl_reason();
        return false;
    }
    return true;
}

bool WindowPresentation::draw(std::string* error) {
    if (!buffer(error)) return false;
    if (SDL_UpdateWindowSurface(window_) != 0) {
        if (error) *error = "the frame could not be shown: " + sdl_reason();
        return false;
    }
    return true;
}

}  // namespace platform::sdl
