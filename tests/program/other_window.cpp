// The other program's window: its own connection, a background the X server paints, and the keys read off its events.
#include "other_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace program_test {

struct OtherWindow::Impl {
    ::Display* display = nullptr;
    ::Window window = None;
    std::vector<std::string> keys;
};

OtherWindow::OtherWindow(int left, int top, int width, int height, std::uint32_t rgb)
    : impl_(std::make_unique<Impl>()), colour_(rgb) {
    impl_->display = XOpenDisplay(nullptr);
    if (impl_->display == nullptr) {
        failure_ = "the X display cannot be opened";
        return;
    }
    ::Display* display = impl_->display;
    // A true-colour screen of 24 bits takes the colour as its pixel value.
    impl_->window = XCreateSimpleWindow(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, rgb);
    XStoreName(display, impl_->window, "Beside the game");
    // Placed where it asks, as a program started with a geometry is, and given the keyboard when
    // the window manager offers it.
    XSizeHints place{};
    place.flags = USPosition | USSize;
    place.x = left;
    place.y = top;
    place.width = width;
    place.height = height;
    XSetWMNormalHints(display, impl_->window, &place);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, impl_->window, &hints);
    XSelectInput(display, impl_->window, KeyPressMask);
    XMapRaised(display, impl_->window);
    XFlush(display);
}

OtherWindow::~OtherWindow() {
    if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

unsigned long OtherWindow::id() const { return impl_->window; }

std::vector<std::string> OtherWindow::keys() {
    ::Display* display = impl_->display;
    if (display == nullptr) return {};
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type != KeyPress) continue;
        // As a terminal of the desktop's toolkits does: the window manager learns of the player's
        // last input in it, which a later request for the focus must be no older than.
        const unsigned long time = event.xkey.time;
        XChangeProperty(display, impl_->window, XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&time), 1);
        XFlush(display);
        const KeySym symbol = XLookupKeysym(&event.xkey, 0);
        const char* name = symbol == NoSymbol ? nullptr : XKeysymToString(symbol);
        impl_->keys.emplace_back(name != nullptr ? name : "?");
    }
    return impl_->keys;
}

}  // namespace program_test
