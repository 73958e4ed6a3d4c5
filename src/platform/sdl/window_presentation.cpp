// The window's renderer and frame texture: uploading frames and drawing them letterboxed.
#include "platform/sdl/window_presentation.hpp"

#include <algorithm>
#include <vector>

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
        case PixelLayout::rgb565: return SDL_PIXELFORMAT_RGB565;
        case PixelLayout::rgb555: return SDL_PIXELFORMAT_RGB555;
        case PixelLayout::xrgb8888: return SDL_PIXELFORMAT_RGB888;  // SDL's name for X8R8G8B8
        case PixelLayout::argb8888: return SDL_PIXELFORMAT_ARGB8888;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

WindowPresentation::WindowPresentation(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {}

WindowPresentation::~WindowPresentation() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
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
    // The window's one renderer: SDL lets a window have only one, and anything drawing into the
    // window's surface beside it would fight it.
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer) {
        // The frame is drawn on the CPU; presenting is one scaled copy, which the software
        // renderer does without bringing a GPU driver into the process (with its start-up cost,
        // and drawables that lag behind a switch to full screen on some X servers). The
        // environment may still ask for another renderer (SDL_RENDER_DRIVER). The software
        // renderer draws into the window's surface, which must then be plain memory too, not a
        // GPU texture behind SDL's back.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (!renderer) {
        if (error) *error = "the window's renderer could not be made: " + sdl_reason();
        return nullptr;
    }
    auto* presentation = new WindowPresentation(window, renderer);
    SDL_SetWindowData(window, kWindowDataKey, presentation);
    return presentation;
}

void WindowPresentation::release(SDL_Window* window) {
    WindowPresentation* presentation = find(window);
    if (!presentation) return;
    SDL_SetWindowData(window, kWindowDataKey, nullptr);
    delete presentation;
}

bool WindowPresentation::make_texture(const Surface& frame, std::string* error) {
    const Uint32 format = sdl_pixel_format(frame.format().layout);
    if (texture_ && format == texture_format_ && frame.width() == texture_width_ && frame.height() == texture_height_) {
        return true;
    }
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, frame.width(), frame.height());
    if (!texture_) {
        texture_format_ = SDL_PIXELFORMAT_UNKNOWN;
        if (error) *error = "the frame's texture could not be made: " + sdl_reason();
        return false;
    }
    // Alpha of pictures presented as frames means nothing on the screen.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    texture_format_ = format;
    texture_width_ = frame.width();
    texture_height_ = frame.height();
    // A new texture's pixels are undefined; a partial first upload must show black around it.
    const std::vector<std::uint8_t> black(static_cast<std::size_t>(frame.width()) * frame.format().bytes_per_pixel *
                                          static_cast<std::size_t>(frame.height()));
    SDL_UpdateTexture(texture_, nullptr, black.data(), frame.width() * frame.format().bytes_per_pixel);
    return true;
}

bool WindowPresentation::upload(const Surface& frame, const Rect& area, std::string* error) {
    if (!make_texture(frame, error)) return false;
    if (area.width() <= 0 || area.height() <= 0) return true;
    const SDL_Rect place{area.left, area.top, area.width(), area.height()};
    const std::uint8_t* first =
        frame.row(area.top) + static_cast<std::size_t>(area.left) * static_cast<std::size_t>(frame.format().bytes_per_pixel);
    if (SDL_UpdateTexture(texture_, &place, first, frame.pitch_bytes()) != 0) {
        if (error) *error = "the frame could not be uploaded: " + sdl_reason();
        return false;
    }
    return true;
}

bool WindowPresentation::draw(std::string* error) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (SDL_RenderClear(renderer_) != 0) {
        if (error) *error = "the window could not be cleared: " + sdl_reason();
        return false;
    }
    if (texture_) {
        Point output;
        SDL_GetRendererOutputSize(renderer_, &output.x, &output.y);
        // The same rectangle the window system maps mouse positions through.
        const Rect shown = presentation_rect(output, {texture_width_, texture_height_});
        const SDL_Rect place{shown.left, shown.top, shown.width(), shown.height()};
        if (SDL_RenderCopy(renderer_, texture_, nullptr, &place) != 0) {
            if (error) *error = "the frame could not be drawn: " + sdl_reason();
            return false;
        }
    }
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace platform::sdl
