// Reading a window's pixels from the X server.
#include "test_support/x_window_picture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_support {
namespace {

// A window that has just gone must not end the test through Xlib's default handler, which exits.
int ignore_x_error(::Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

Picture x_window_picture(unsigned long window) {
    Picture picture;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return picture;
    const XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    picture.rgb.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
                }
            }
            XDestroyImage(image);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return picture;
}

}  // namespace test_support
