// SDL's window manager information: the X window id, the icon property the server keeps, whether
// the window shows; a request that meets a gone window, a pointer moved by another client, where
// the keys go, and a move of the window left unsent.
#include "sdl_x_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace sdl_test {

// Asks an SDL window for its X window id and display, then reads or changes the window through
// Xlib. Functions that use the display SDL hands out share its connection, so their requests queue
// in order with SDL's own; those that open a display of their own see only what has already
// reached the server. SDL_VERSION has to fill info.version before SDL_GetWindowWMInfo, which
// checks it. A null window, a failed query or a subsystem other than X11 ends in 0, an empty
// value, false or nothing done.
unsigned long x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

namespace {

// A format-32 property of the window as 32-bit values; `type` None takes the property's own atom.
std::vector<unsigned long> x_window_longs(SDL_Window* window, const char* name, Atom type, long most) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    const Atom property = XInternAtom(display, name, False);
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length `most` counts 32-bit units, and a longer property is cut there. A missing
    // property leaves the format 0, and one of another type brings no items, so both give an empty
    // vector.
    if (XGetWindowProperty(display, info.info.x11.window, property, 0, most, False,
                           type == None ? property : type, &actual_type, &actual_format, &count, &after,
                           &data) == Success &&
        actual_format == 32 && data != nullptr) {
        // Format 32 arrives as longs, whatever their width, and Xlib widens them with their sign.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        // Where long has 64 bits, the pixel 0xFF102030 arrives as 0xFFFFFFFFFF102030; the mask
        // brings it back to 0xFF102030.
        for (unsigned long i = 0; i < count; ++i) values.push_back(longs[i] & 0xFFFFFFFFul);
    }
    // Xlib may allocate data even when the format or type does not fit, so it is freed outside the
    // branch above.
    if (data != nullptr) XFree(data);
    return values;
}

}  // namespace

std::vector<unsigned long> x_window_icon(SDL_Window* window) {
    // 65536 values, two of them width and height, leave room for 65534 pixels: a 255 x 255 icon
    // fits whole.
    return x_window_longs(window, "_NET_WM_ICON", XA_CARDINAL, 1 << 16);
}

std::vector<unsigned long> x_window_motif_hints(SDL_Window* window) {
    return x_window_longs(window, "_MOTIF_WM_HINTS", None, 16);
}

XSizeLimits x_window_size_limits(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    XSync(info.info.x11.display, False);
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    XSizeLimits limits;
    if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied) != 0) {
        // Only a set flag makes its pair of fields meaningful; without it the limit stays absent
        // rather than 0 x 0.
        if (hints->flags & PMinSize) limits.minimum = SDL_Point{hints->min_width, hints->min_height};
        if (hints->flags & PMaxSize) limits.maximum = SDL_Point{hints->max_width, hints->max_height};
    }
    XFree(hints);
    return limits;
}

bool x_window_viewable(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes{};
    // IsViewable needs every ancestor mapped too, so a mapped window inside an unmapped
    // XStandInFrame gives false.
    return XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Each early return leaves frame_ at 0, which makes holds() false and show() do nothing.
XStandInFrame::XStandInFrame(SDL_Window* window) : window_(x_window_of(window)) {
    if (window_ == 0) return;
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return;
    frame_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), attributes.x, attributes.y,
                                 static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height), 0, 0, 0);
    // The server maps a mapped window again after reparenting it, so it stays mapped but unseen
    // while the frame is unmapped.
    XReparentWindow(display_, window_, frame_, 0, 0);
    XSync(display_, False);
}

XStandInFrame::~XStandInFrame() {
    if (display_ == nullptr) return;
    if (frame_ != 0) {
        // The window must leave first: destroying the frame destroys the windows still inside it.
        XReparentWindow(display_, window_, DefaultRootWindow(display_), 0, 0);
        XDestroyWindow(display_, frame_);
    }
    XCloseDisplay(display_);
}

void XStandInFrame::show() {
    if (frame_ == 0) return;
    XMapWindow(display_, frame_);
    XSync(display_, False);
}

unsigned long x_send_to_a_gone_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return x_send_to_a_gone_window(info.info.x11.display);
}

// Requests of one connection are handled in order, so the window is surely gone when the event is
// sent. XSync returns only after the error has gone to Xlib's error handler; the default handler
// ends the process, so the caller needs another one installed.
unsigned long x_send_to_a_gone_window(Display* display) {
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);
    return gone;
}

void x_move_pointer_elsewhere(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    // With no source window the move is unconditional, and the root as destination makes x and y
    // absolute.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    XCloseDisplay(display);
}

unsigned long x_keyboard_focus() {
    Display* display = XOpenDisplay(nullptr);
    // No display gives the same answer as a server that sends keys to nobody.
    if (display == nullptr) return kKeysToNobody;
    Window focus = None;
    int revert_to = RevertToNone;
    XGetInputFocus(display, &focus, &revert_to);
    XCloseDisplay(display);
    // The header spells these values out without Xlib; this stops the build if they ever differ.
    static_assert(kKeysToNobody == None && kKeysToThePointersWindow == PointerRoot);
    return focus;
}

void x_give_keys_to_the_pointers_window() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    // CurrentTime stands for the server's own clock, so the request is not dropped as older than
    // the last focus change.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

std::string x_window_startup_id(SDL_Window* window) {
    const unsigned long x_window = x_window_of(window);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || x_window == 0) {
        if (display != nullptr) XCloseDisplay(display);
        return {};
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string id;
    // The limit of 256 units allows 1024 bytes. In format 8 `items` counts bytes, so a
    // 20-character id is copied by length, without relying on a terminator.
    if (XGetWindowProperty(display, x_window, XInternAtom(display, "_NET_STARTUP_ID", False), 0, 256, False,
                           AnyPropertyType, &type, &format, &items, &remaining, &data) == Success &&
        data != nullptr && format == 8) {
        id.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    XCloseDisplay(display);
    return id;
}

void x_move_window_unsent(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    // With no flush or sync here, x_window_place_elsewhere keeps reporting the old place until
    // something sends the buffer.
    XMoveWindow(info.info.x11.display, info.info.x11.window, x, y);
}

SDL_Point x_window_place_elsewhere(SDL_Window* window) {
    const unsigned long x_window = x_window_of(window);
    Display* display = x_window != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr) return {-1, -1};
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display, x_window, &attributes) != 0;
    XCloseDisplay(display);
    // The place is relative to the parent: inside an XStandInFrame it is {0, 0}, wherever the
    // frame lies. A failed query also gives {-1, -1}.
    return known ? SDL_Point{attributes.x, attributes.y} : SDL_Point{-1, -1};
}

// SDL leaves these events off by default; SDL_EventState returns the earlier setting, kept for the
// destructor to restore.
SentMessages::SentMessages() : state_before_(SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE)) {
    SDL_AddEventWatch(watch, this);
}

SentMessages::~SentMessages() {
    // The watch holds a pointer to this object, so it must be removed before the object ends.
    SDL_DelEventWatch(watch, this);
    SDL_EventState(SDL_SYSWMEVENT, state_before_);
}

int SentMessages::watch(void* self, SDL_Event* event) {
    if (event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event->syswm.msg->msg.x11.event;
        // The server sets send_event on whatever arrives through XSendEvent, which tells a
        // client's message apart.
        if (x.type == ClientMessage && x.xclient.send_event) ++static_cast<SentMessages*>(self)->count_;
    }
    // SDL ignores what a watch returns, so the event goes on as usual.
    return 0;
}

}  // namespace sdl_test
