// The player's hands: XTest's key events and a search of the root window's children by title.
#include "x_player_hands.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace sdl_test {
namespace {

// As between a player's key strokes, so that each is seen on its own.
void pause_between_keys() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

}  // namespace

XPlayerHands::XPlayerHands() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) return;
    // Looked up now: the keysym database is read under a lock all of Xlib's connections share.
    return_ = XKeysymToKeycode(display_, XStringToKeysym("Return"));
    for (int i = 0; i < 26; ++i) {
        const char name[2] = {static_cast<char>('a' + i), 0};
        letters_[i] = XKeysymToKeycode(display_, XStringToKeysym(name));
    }
    XInternAtom(display_, "_NET_WM_NAME", False);
}

XPlayerHands::~XPlayerHands() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned long XPlayerHands::window_titled(const std::string& title) {
    ::Window root_back = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_back, &parent, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    // From the top of the stacking order down: the newest such window first.
    for (unsigned int i = count; i-- > 0 && found == 0;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, children[i], XInternAtom(display_, "_NET_WM_NAME", False), 0, 256,
                               False, AnyPropertyType, &type, &format, &items, &remaining,
                               &data) == Success &&
            data != nullptr && format == 8 &&
            std::string(reinterpret_cast<const char*>(data), items) == title) {
            found = children[i];
        }
        if (data != nullptr) XFree(data);
    }
    if (children != nullptr) XFree(children);
    return found;
}

unsigned long XPlayerHands::wait_for_window_titled(const std::string& title, int limit_ms) {
    for (int waited = 0; waited <= limit_ms; waited += 50) {
        if (const unsigned long window = window_titled(title)) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

void XPlayerHands::give_keyboard_to(unsigned long window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    pause_between_keys();
}

void XPlayerHands::press_return() {
    press(return_);
}

void XPlayerHands::press_letter(char letter) {
    if (letter >= 'a' && letter <= 'z') press(letters_[letter - 'a']);
}

void XPlayerHands::press(unsigned int code) {
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    pause_between_keys();
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    pause_between_keys();
}

}  // namespace sdl_test
