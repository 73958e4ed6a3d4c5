// What a window shows: frames converted straight into the window's own pixel buffer (SDL's window
// surface, plain memory shared with the X server), letterboxed (proportions kept, black bars) at
// whatever size the window has, and then shown. No renderer and no texture stand between: each
// frame is one conversion into the window's buffer, and only the part that changed since the
// frame before is converted and handed to the X server (a menu changes little from frame to frame). It lives in the SDL window's own data, so the
// display presents into it and the message pump repaints from it on exposure without either
// owning the other.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/display_surface.hpp"
#include "platform/sdl/frame_update.hpp"

namespace platform::sdl {

class WindowPresentation {
public:
    // The window's presentation, made on first use; null (with SDL's reason in *error) when the
    // window has no pixel buffer to draw into.
    static WindowPresentation* of(SDL_Window* window, std::string* error);
    // The window's presentation when it has one already, else null.
    static WindowPresentation* find(SDL_Window* window);
    // Lets go of the presentation; the window system calls it before it destroys a window.
    static void release(SDL_Window* window);

    ~WindowPresentation();
    WindowPresentation(const WindowPresentation&) = delete;
    WindowPresentation& operator=(const WindowPresentation&) = delete;

    // Converts `changed_area` of the frame into the window's buffer where the letterbox puts it,
    // and the whole frame where the buffer is new or the frame's pixels lie elsewhere than
    // before; the bars are black. Pixels the same as in the frame before are left alone.
    bool upload(const Surface& frame, const Rect& changed_area, std::string* error);
    // Shows what the uploads changed since the window's buffer was last shown; nothing when they
    // changed nothing.
    bool show_changes(std::string* error);
    // Shows the whole window's buffer (as a repaint does): the last frame when the window still has
    // the size it was drawn at, else black.
    bool draw(std::string* error);

private:
    explicit WindowPresentation(SDL_Window* window);
    // The window's buffer as SDL has it now (it makes a new one after a change of size), with the
    // bars and the frame's place cleared when it is new; null with the reason when there is none.
    SDL_Surface* buffer(std::string* error);
    // An SDL view of the frame's pixels, kept from frame to frame while they stay where they are.
    SDL_Surface* view_of(const Surface& frame, std::string* error);
    // Adds window pixels to those to show with the next show_changes.
    void note_changed(const Rect& part);

    SDL_Window* window_;
    // Holds on to the buffer frames go into (a count of SDL's surface), so that SDL's next buffer,
    // made when it frees this one, cannot be given the same address and be taken for it.
    void hold_drawn_buffer(SDL_Surface* surface);
    void let_go_of_drawn_buffer();

    SDL_Surface* drawn_buffer_ = nullptr;  // the buffer the last frame went into; held
    int drawn_width_ = 0;
    int drawn_height_ = 0;
    SDL_Surface* view_ = nullptr;
    const void* view_pixels_ = nullptr;
    Rect changed_{};  // window pixels written and not yet shown
    // The next upload takes the whole frame: the buffer holds nothing of it yet.
    bool whole_frame_due_ = true;
    // The scale's sample positions, for a frame shown larger or smaller than it is.
    NearestScale scale_;
    // The frame as the scaled window shows it, where frames are drawn whole.
    KeptFrame kept_;
};

// SDL's pixel format for a surface layout, SDL_PIXELFORMAT_UNKNOWN for none.
Uint32 sdl_pixel_format(PixelLayout layout);

}  // namespace platform::sdl
