// Reading a window's pixels from the X server.
#include "x_server_pixels.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sdl_test {

// Reads the window over a second connection, so the pixels come from the X server and not from
// SDL. Each way out before the pixels are copied gives width 0, height 0 and no pixels.
ServerPixels server_pixels(SDL_Window* window) {
    ServerPixels pixels;
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the struct, so it must be set before
    // the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return pixels;
    }
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return pixels;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) != 0) {
        XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            pixels.width = attributes.width;
            pixels.height = attributes.height;
            pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
            for (int y = 0; y < pixels.height; ++y) {
                for (int x = 0; x < pixels.width; ++x) {
                    // Only the low 24 bits are kept: 0xFF102030 becomes 0x102030. Pushing x within
                    // y gives the order that at() indexes.
                    pixels.rgb.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixels;
}

}  // namespace sdl_test
