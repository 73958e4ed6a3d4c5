// The window's pixel buffer: frames converted into it letterboxed, and shown.
#include "platform/sdl/window_presentation.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/sdl/mouse_translation.hpp"

namespace platform::sdl {
namespace {

// The key under which the presentation sits in the SDL window's data.
constexpr const char* kWindowDataKey = "zarvok.presentation";

std::uint8_t* at(const PixelRows& rows, int x, int y) {
    return rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.pitch + static_cast<std::ptrdiff_t>(x) * rows.bytes;
}

Rect offset(const Rect& rect, int x, int y) {
    if (rect.width() <= 0 || rect.height() <= 0) return {};
    return {rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}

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
    let_go_of_drawn_buffer();
}

void WindowPresentation::hold_drawn_buffer(SDL_Surface* surface) {
    let_go_of_drawn_buffer();
    ++surface->refcount;
    drawn_buffer_ = surface;
}

void WindowPresentation::let_go_of_drawn_buffer() {
    if (!drawn_buffer_) return;
    // SDL marks the buffer it still uses as not to be freed, and takes that mark off before it
    // lets go of it itself: while the mark stands, only our count comes off.
    if (drawn_buffer_->flags & SDL_DONTFREE) {
        --drawn_buffer_->refcount;
    } else {
        SDL_FreeSurface(drawn_buffer_);
    }
    drawn_buffer_ = nullptr;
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
    // SDL makes a new buffer when the window's size changes (also to the same size, as it does
    // when a full-screen window comes back from minimised); its pixels are undefined. The held
    // buffer keeps its address, so a new one always shows as new.
    if (surface != drawn_buffer_ || surface->w != drawn_width_ || surface->h != drawn_height_) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        hold_drawn_buffer(surface);
        drawn_width_ = surface->w;
        drawn_height_ = surface->h;
        // Nothing of the frame before is in the new buffer: the next frame goes in whole, whatever
        // part of it the caller says changed.
        whole_frame_due_ = true;
        changed_ = {0, 0, surface->w, surface->h};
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
        // Another frame's pixels: what the window shows says nothing of them.
        whole_frame_due_ = true;
    }
    return view_;
}

void WindowPresentation::note_changed(const Rect& part) { changed_ = covering_both(changed_, part); }

bool WindowPresentation::upload(const Surface& frame, const Rect& changed_area, std::string* error) {
    SDL_Surface* target = buffer(error);
    if (!target) return false;
    SDL_Surface* view = view_of(frame, error);
    if (!view) return false;
    const bool fresh_window = whole_frame_due_;
    const Rect area = whole_frame_due_ ? Rect{0, 0, frame.width(), frame.height()} : changed_area;
    whole_frame_due_ = false;
    if (area.width() <= 0 || area.height() <= 0) return true;
    // The same rectangle the window system maps mouse positions through.
    const Rect shown = presentation_rect({target->w, target->h}, {frame.width(), frame.height()});
    const bool same_size = shown.width() == frame.width() && shown.height() == frame.height();
    // In the window's own format (as a window on a desktop of the frame's depth has it) the pixels
    // are ours to move: only what changed since the frame before is written, and later shown.
    if (view->format->format == target->format->format && !SDL_MUSTLOCK(target)) {
        const int bytes = frame.format().bytes_per_pixel;
        const PixelRows source{const_cast<std::uint8_t*>(frame.row(area.top)) + static_cast<std::ptrdiff_t>(area.left) * bytes,
                               frame.pitch_bytes(), bytes};
        const PixelRows window{static_cast<std::uint8_t*>(target->pixels), target->pitch, bytes};
        if (same_size) {
            // The window's buffer holds the frame before as it was shown: the comparison is with it.
            const PixelRows into{at(window, shown.left + area.left, shown.top + area.top), target->pitch, bytes};
            const Rect part = copy_changed_rows(source, into, area.width(), area.height());
            note_changed(offset(part, shown.left + area.left, shown.top + area.top));
            return true;
        }
        // Scaled, each window pixel still shows one pixel of the frame: the window pixels that show
        // the changed part are compared with what they should show, and only those that differ
        // are written. A part drawn nearly whole (a playfield) is first compared row by row with
        // a copy of the frame the window shows, so that the window is read only where a row differs.
        scale_.set({frame.width(), frame.height()}, shown);
        if (fresh_window || kept_.size() != Point{frame.width(), frame.height()} || kept_.bytes() != bytes) {
            kept_.reset({frame.width(), frame.height()}, bytes);
        }
        const PixelRows whole{const_cast<std::uint8_t*>(frame.row(0)), frame.pitch_bytes(), bytes};
        note_changed(kept_.scale_changes(scale_, whole, window, area));
        return true;
    }
    // SDL converts between formats.
    int result = 0;
    if (same_size) {
        SDL_Rect from{area.left, area.top, area.width(), area.height()};
        SDL_Rect to{shown.left + area.left, shown.top + area.top, area.width(), area.height()};
        result = SDL_BlitSurface(view, &from, target, &to);
        note_changed({to.x, to.y, to.x + to.w, to.y + to.h});
    } else {
        SDL_Rect to{shown.left, shown.top, shown.width(), shown.height()};
        result = SDL_BlitScaled(view, nullptr, target, &to);
        note_changed(shown);
    }
    if (result != 0) {
        if (error) *error = "the frame could not be uploaded: " + sdl_reason();
        return false;
    }
    return true;
}

bool WindowPresentation::show_changes(std::string* error) {
    if (!buffer(error)) return false;
    if (changed_.width() <= 0 || changed_.height() <= 0) return true;
    const SDL_Rect part{changed_.left, changed_.top, changed_.width(), changed_.height()};
    if (SDL_UpdateWindowSurfaceRects(window_, &part, 1) != 0) {
        if (error) *error = "the frame could not be shown: " + sdl_reason();
        return false;
    }
    changed_ = {};
    return true;
}

bool WindowPresentation::draw(std::string* error) {
    if (!buffer(error)) return false;
    if (SDL_UpdateWindowSurface(window_) != 0) {
        if (error) *error = "the frame could not be shown: " + sdl_reason();
        return false;
    }
    changed_ = {};
    return true;
}

}  // namespace platform::sdl
