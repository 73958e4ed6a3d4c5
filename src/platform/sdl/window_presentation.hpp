// What a window shows: the one SDL renderer of the window and the streaming texture that holds the
// last presented frame, drawn letterboxed (proportions kept, black bars) at whatever size the
// window has. It lives in the SDL window's own data, so the display presents into it and the
// message pump repaints from it on exposure without either owning the other.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/display_surface.hpp"

namespace platform::sdl {

class WindowPresentation {
public:
    // The window's presentation, made with its renderer on first use; null (with SDL's reason in
    // *error) when no renderer can be made for the window.
    static WindowPresentation* of(SDL_Window* window, std::string* error);
    // The window's presentation when it has one already, else null.
    static WindowPresentation* find(SDL_Window* window);
    // Frees the texture and the renderer; the window system calls it before it destroys a window.
    static void release(SDL_Window* window);

    ~WindowPresentation();
    WindowPresentation(const WindowPresentation&) = delete;
    WindowPresentation& operator=(const WindowPresentation&) = delete;

    // Copies `area` of the frame into the texture at the same place; a frame of another size or
    // layout than the last gets a new texture (black outside `area`).
    bool upload(const Surface& frame, const Rect& area, std::string* error);
    // Clears the window black and draws the last frame (none before the first upload) into the
    // letterbox of the window's present size, then shows it.
    bool draw(std::string* error);

    SDL_Renderer* renderer() const { return renderer_; }

private:
    WindowPresentation(SDL_Window* window, SDL_Renderer* renderer);
    bool make_texture(const Surface& frame, std::string* error);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    Uint32 texture_format_ = SDL_PIXELFORMAT_UNKNOWN;
    int texture_width_ = 0;
    int texture_height_ = 0;
};

// SDL's pixel format for a surface layout, SDL_PIXELFORMAT_UNKNOWN for none.
Uint32 sdl_pixel_format(PixelLayout layout);

}  // namespace platform::sdl
