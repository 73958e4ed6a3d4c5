// The test's X connection: window lookup by process id, read-back, and the X test extension.
#include "x_session.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <thread>

namespace program_test {
namespace {

// A pause between injected events, as between a player's movements, so that the program sees
// each one in its own pass of its loop.
void pause_between_events() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// The program's windows come and go (a switch of screen mode makes a new one); asking about one
// that has just gone must not end the test through Xlib's default handler, which exits.
int ignore_x_error(::Display*, XErrorEvent*) {
    // Returning is enough here: Xlib disregards the value, and a call that waits for an answer
    // reports the failure through its own result, which the lookups below test.
    return 0;
}

// A test may end the X server under the session: its calls then do nothing, and the test goes on
// to look at what the program did, where Xlib's own handlers would end the test's process.
int note_x_server_gone(::Display*) {
    // Xlib does not stop at this handler's return: it goes on to the connection's exit handler, so
    // both this one and the next must be replaced to keep the process alive.
    return 0;
}
void go_on_without_x_server(::Display*, void*) {}

// The source a request names when it comes from a pager or a task bar, on the player's behalf.
constexpr long kFromAPager = 2;

// A request about the window sent to the window manager, as the desktop's conventions have it: a
// client message to the root that the manager takes.
void ask_window_manager(::Display* display, ::Window window, const char* request, std::initializer_list<long> data) {
    // The value-initialised event leaves each data word that the caller does not give at zero. A
    // client message of format 32 holds five longs, so `data` may have at most five entries.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, request, False);
    event.xclient.format = 32;
    int at = 0;
    for (const long value : data) event.xclient.data.l[at++] = value;
    // The two masks address the message to whoever selected for them on the root window, which is
    // how a window manager listens. A message sent to the window itself would reach the program
    // instead.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// How deep a window manager's frame nests the window it frames.
constexpr int kFrameDepth = 3;

// A format-32 property of a window as longs, or none where the window has none of that type.
std::optional<std::vector<unsigned long>> longs_of(::Display* display, ::Window window, Atom property, Atom type,
                                                   long most) {
    Atom actual_type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<unsigned long>> values;
    // `most` counts 32-bit units, the server's measure of a property. A missing property gives no
    // data and so no value, but one stored under another type can come back with zero items and
    // become an empty vector, so callers must test for empty before they read the first entry.
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual_type, &format, &items,
                           &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands out format-32 items as C longs, eight bytes each on a 64-bit system, so the
        // data must be read through a long pointer and not as 32-bit integers.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.emplace(longs, longs + items);
    }
    if (data != nullptr) XFree(data);
    return values;
}

}  // namespace

// Holds the Xlib types away from the header, so that the tests that include it do not take in
// Xlib's macros, such as None and Success. A null display means that opening failed, and the
// session's methods then give an empty answer or do nothing.
struct XSession::Impl {
    ::Display* display = nullptr;
    Atom pid_atom = None;
};

// The steps run from the connection to the handlers to the extension, and the first failure leaves
// its reason in `unusable_`. Without the extension the display stays open, so the destructor still
// has a connection to close.
XSession::XSession() : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(nullptr);
    if (impl_->display == nullptr) {
        unusable_ = "the X display cannot be opened";
        return;
    }
    // This handler and the next serve the whole process, not just this connection. The exit
    // handler below is set for one display, which is why it needs the open connection.
    XSetErrorHandler(ignore_x_error);
    XSetIOErrorHandler(note_x_server_gone);
    XSetIOErrorExitHandler(impl_->display, go_on_without_x_server, nullptr);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(impl_->display, &event_base, &error_base, &major, &minor)) {
        unusable_ = "the X server has no test extension to inject input with";
        return;
    }
    impl_->pid_atom = XInternAtom(impl_->display, "_NET_WM_PID", False);
}

XSession::~XSession() {
    // A failed opening leaves the pointer null, and XCloseDisplay must not be given that.
    if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

// The first mapped top-level window, from the top of the stacking order down (the newest first),
// for which `matches` holds. Under a window manager that frames windows, a top-level window is a
// frame and the program's own window lies inside it: the frames are searched too, a few levels down.
template <typename Matches>
std::optional<WindowPlace> top_level_window(::Display* display, Matches matches) {
    if (display == nullptr) return std::nullopt;
    const ::Window root = DefaultRootWindow(display);
    // A lambda cannot name itself, so it takes itself as `self` to recurse, and its return type is
    // written out because it could not be deduced inside its own body. Depth 0 looks at the root's
    // children; with a limit of 3, windows up to three levels below those are tested too.
    auto search = [&](auto& self, ::Window parent_window, int depth) -> std::optional<WindowPlace> {
        ::Window root_back = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, parent_window, &root_back, &parent, &children, &count) == 0) return std::nullopt;
        std::optional<WindowPlace> found;
        // The server lists children from the bottom of the stack to the top, so counting down
        // meets the topmost first. With three children `i` takes 2, 1, 0; with none the first test
        // fails and the body does not run.
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes attributes{};
            // A window may go between the listing and this question, and then the call gives 0 and
            // the window is passed over. IsViewable also requires that its ancestors are mapped,
            // so nothing inside an unmapped frame needs searching.
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (!matches(children[i])) {
                // Only a window that does not match is opened up, so the outermost match on a
                // branch wins. The whole branch is searched before the next lower sibling, which
                // keeps the stacking order.
                if (depth < kFrameDepth) found = self(self, children[i], depth + 1);
                continue;
            }
            int x = 0, y = 0;
            ::Window child = 0;
            // The attributes give a position relative to the parent, which may be a frame, so the
            // window's own origin is translated to the root. Without borders, a frame at (100, 50)
            // with its client at (4, 24) inside gives left 104 and top 74.
            XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
            found = WindowPlace{children[i], x, y, attributes.width, attributes.height};
        }
        // The list belongs to the caller once XQueryTree succeeds, so the loop ends through its
        // condition and not by a return that would skip this release.
        if (children != nullptr) XFree(children);
        return found;
    };
    return search(search, root, 0);
}

std::optional<WindowPlace> XSession::window_of(pid_t pid) {
    ::Display* display = impl_->display;
    return top_level_window(display, [&](::Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, window, impl_->pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                              &format, &items, &remaining, &data);
        // A window without the property yields no data and counts as no match, which sends the
        // search into its children; a frame that names no process is passed through in this way.
        const bool is_its = status == Success && data != nullptr && items == 1 && format == 32 &&
                            static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data != nullptr) XFree(data);
        return is_its;
    });
}

std::optional<WindowPlace> XSession::window_titled(const std::string& title) {
    ::Display* display = impl_->display;
    return top_level_window(display, [&](::Window window) {
        // The title as the window gives it, in whichever property and text type it chose.
        for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            // The length is in 32-bit units, so 256 of them read up to 1024 bytes of title. The
            // comparison is exact, so a longer title is cut there and does not match.
            const int status = XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 256,
                                                  False, AnyPropertyType, &type, &format, &items, &remaining, &data);
            const bool matches = status == Success && data != nullptr && format == 8 &&
                                 std::string(reinterpret_cast<const char*>(data), items) == title;
            if (data != nullptr) XFree(data);
            if (matches) return true;
        }
        return false;
    });
}

std::pair<int, int> XSession::screen_size() {
    ::Display* display = impl_->display;
    if (display == nullptr) return {0, 0};
    return {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

std::pair<int, int> XSession::icon_size(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return {0, 0};
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::pair<int, int> size{0, 0};
    // Only the first two values are asked for, the width and height that come before the pixels,
    // so a large icon is not carried over. An icon that starts 48, 48 gives {48, 48}.
    if (XGetWindowProperty(display, place.window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &items, &remaining,
                           &data) == Success &&
        data != nullptr && items == 2 && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        size = {static_cast<int>(values[0] & 0xFFFFFFFFul), static_cast<int>(values[1] & 0xFFFFFFFFul)};
    }
    if (data != nullptr) XFree(data);
    return size;
}

bool XSession::full_screen_state(const WindowPlace& place) { return StateNames(place, "_NET_WM_STATE_FULLSCREEN"); }

bool XSession::wants_attention(const WindowPlace& place) {
    return StateNames(place, "_NET_WM_STATE_DEMANDS_ATTENTION");
}

std::string XSession::startup_id(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return {};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string id;
    if (XGetWindowProperty(display, place.window, XInternAtom(display, "_NET_STARTUP_ID", False), 0, 256, False,
                           AnyPropertyType, &type, &format, &items, &remaining, &data) == Success &&
        data != nullptr && format == 8) {
        // The item count sets the length, since the property's bytes need not end in a zero.
        id.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    return id;
}

bool XSession::StateNames(const WindowPlace& place, const char* state) {
    ::Display* display = impl_->display;
    if (display == nullptr) return false;
    const Atom wanted = XInternAtom(display, state, False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool named = false;
    if (XGetWindowProperty(display, place.window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &items, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        // Atom is an unsigned long, the form in which Xlib gives format-32 items, so the entries
        // compare directly with the wanted atom. The list may name several states in any order.
        for (unsigned long i = 0; i < items && !named; ++i) named = states[i] == wanted;
    }
    if (data != nullptr) XFree(data);
    return named;
}

Picture XSession::picture(const WindowPlace& place) {
    if (impl_->display == nullptr) return {};
    // Only the window's id is handed on; this session's connection plays no part in taking the
    // picture.
    return test_support::x_window_picture(place.window);
}

Picture XSession::screen() {
    if (impl_->display == nullptr) return {};
    return test_support::x_window_picture(DefaultRootWindow(impl_->display));
}

std::pair<int, int> XSession::pointer() {
    ::Display* display = impl_->display;
    if (display == nullptr) return {-1, -1};
    ::Window root = 0, child = 0;
    // The position starts at -1, -1, the same answer as without a display, and keeps it if the
    // server gives no reply.
    int root_x = -1, root_y = -1, window_x = 0, window_y = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x, &window_y, &buttons);
    return {root_x, root_y};
}

void XSession::move_pointer_on_screen(int x, int y) {
    if (impl_->display == nullptr) return;
    // The last argument is a delay in milliseconds, not a time stamp: CurrentTime is 0, so the
    // event happens at once. The same holds for the button and key events below.
    XTestFakeMotionEvent(impl_->display, DefaultScreen(impl_->display), x, y, CurrentTime);
    // Requests wait in Xlib's buffer until flushed. Without this the pause would pass before the
    // server had the event, and the next one could arrive right behind it.
    XFlush(impl_->display);
    pause_between_events();
}

bool XSession::window_manager_runs() {
    ::Display* display = impl_->display;
    if (display == nullptr) return false;
    // The manager names a window of its own on the root window and on that window itself; a name
    // left on the root window by one that has gone names a window that is no more.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](::Window window) -> ::Window {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        ::Window found = 0;
        if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining,
                               &data) == Success &&
            data != nullptr && items == 1 && format == 32) {
            found = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr) XFree(data);
        return found;
    };
    const ::Window own = named(DefaultRootWindow(display));
    // Asking about a window that has gone raises an X error, which the session's handler swallows;
    // `named` then gives 0, which differs from `own`. A live manager's window names itself, so
    // both answers agree.
    return own != 0 && named(own) == own;
}

namespace {
// Only one client may hold a screen's requests: another's try fails with an access error.
bool g_requests_refused = false;
// Xlib passes an error handler no data of the caller's, so the result travels through the global
// flag. Other errors are dropped and leave the flag as it was.
int note_requests_refused(::Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) g_requests_refused = true;
    return 0;
}
}  // namespace

bool XSession::window_requests_held() {
    if (impl_->display == nullptr) return false;
    // Tried on a connection of its own, whose hold, if it gets one, ends as it closes.
    ::Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) return false;
    g_requests_refused = false;
    const XErrorHandler previous = XSetErrorHandler(note_requests_refused);
    XSelectInput(probe, DefaultRootWindow(probe), SubstructureRedirectMask);
    // The selection is only queued and its error comes back later. The sync waits until the server
    // has dealt with it, so the refusal arrives while the special handler is still in place.
    XSync(probe, False);
    XSetErrorHandler(previous);
    // The probe must be closed on this path: had its selection succeeded, an open probe would
    // itself hold the requests and keep a window manager from starting.
    XCloseDisplay(probe);
    return g_requests_refused;
}

unsigned long XSession::keyboard_focus() {
    if (impl_->display == nullptr) return None;
    ::Window focus = None;
    int revert_to = RevertToNone;
    XGetInputFocus(impl_->display, &focus, &revert_to);
    return focus;
}

bool XSession::minimised(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return false;
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    // This property's type is an atom of the same name, so `wm_state` is passed for both. Its
    // first value is the state: a window with none set, or with NormalState there, counts as not
    // minimised.
    const auto state = longs_of(display, place.window, wm_state, wm_state, 2);
    return state && !state->empty() && state->front() == IconicState;
}

unsigned long XSession::active_window() {
    ::Display* display = impl_->display;
    if (display == nullptr) return None;
    const auto active = longs_of(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                                 XA_WINDOW, 1);
    // The property sits on the root window, not on the active window. A missing or empty one gives
    // None, the same answer as when the manager names no window.
    return active && !active->empty() ? active->front() : None;
}

// Window coordinates become screen ones by adding the place's corner: with left 104 and top 74,
// the point (10, 20) is (114, 94) on the screen. The place is a snapshot, so look the window up
// again after it may have moved.
void XSession::move_pointer(const WindowPlace& place, int x, int y) { move_pointer_on_screen(place.left + x, place.top + y); }

void XSession::click(const WindowPlace& place, int x, int y) {
    if (impl_->display == nullptr) return;
    move_pointer(place, x, y);
    XTestFakeButtonEvent(impl_->display, 1, True, CurrentTime);
    XFlush(impl_->display);
    // The pause holds the button down for a while, so that press and release do not fall together.
    pause_between_events();
    XTestFakeButtonEvent(impl_->display, 1, False, CurrentTime);
    XFlush(impl_->display);
    pause_between_events();
}

void XSession::wheel(const WindowPlace& place, int x, int y, int notches) {
    if (impl_->display == nullptr) return;
    move_pointer(place, x, y);
    // X reports the wheel as buttons 4 (away) and 5 (toward).
    const unsigned int button = notches > 0 ? 5 : 4;
    // Each notch is one press and release with no pause between them, as the wheel has no held
    // state. Three notches send button 5 three times, minus three send button 4 three times, and
    // zero sends nothing beyond the pointer's move.
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(impl_->display, button, True, CurrentTime);
        XTestFakeButtonEvent(impl_->display, button, False, CurrentTime);
        XFlush(impl_->display);
        pause_between_events();
    }
}

void XSession::focus(const WindowPlace& place) {
    if (impl_->display == nullptr) return;
    // If the window later stops being viewable, the focus reverts to whichever window is under the
    // pointer. The server refuses the focus to a window that is not viewable now, and the
    // session's error handler lets that pass.
    XSetInputFocus(impl_->display, place.window, RevertToPointerRoot, CurrentTime);
    XFlush(impl_->display);
    pause_between_events();
}

void XSession::key(const std::string& name) {
    if (impl_->display == nullptr) return;
    const KeySym symbol = XStringToKeysym(name.c_str());
    // A name becomes a symbol and the symbol a physical key of the current layout. An unknown name
    // or a symbol no key carries ends as 0, and the call then does nothing. Only that key is
    // pressed, with no modifier.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(impl_->display, symbol);
    if (code == 0) return;
    XTestFakeKeyEvent(impl_->display, code, True, CurrentTime);
    XFlush(impl_->display);
    pause_between_events();
    XTestFakeKeyEvent(impl_->display, code, False, CurrentTime);
    XFlush(impl_->display);
    pause_between_events();
}

void XSession::chord(const std::vector<std::string>& names) {
    if (impl_->display == nullptr) return;
    std::vector<KeyCode> codes;
    for (const std::string& name : names) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(impl_->display, symbol);
        // All names are resolved before anything is pressed, so an unknown one among them leaves
        // no key held down.
        if (code == 0) return;
        codes.push_back(code);
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(impl_->display, code, True, CurrentTime);
        XFlush(impl_->display);
        pause_between_events();
    }
    // For "Control_L", "Alt_L", "d" the releases go d, Alt_L, Control_L, so the modifiers are
    // still down when the last key comes up.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(impl_->display, *code, False, CurrentTime);
        XFlush(impl_->display);
        pause_between_events();
    }
}

void XSession::minimise(const WindowPlace& place) {
    if (impl_->display == nullptr) return;
    // Xlib builds and sends this request to the root window itself, so it does not go through
    // `ask_window_manager`.
    XIconifyWindow(impl_->display, place.window, DefaultScreen(impl_->display));
    XFlush(impl_->display);
    pause_between_events();
}

void XSession::activate(const WindowPlace& place) {
    if (impl_->display == nullptr) return;
    ask_window_manager(impl_->display, place.window, "_NET_ACTIVE_WINDOW", {kFromAPager, CurrentTime});
    pause_between_events();
}

void XSession::maximise(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return;
    constexpr long kAddState = 1;
    // One such message can name two states, so height and width change together in a single
    // request. The order of the words is fixed: action, first state, second state, source.
    ask_window_manager(display, place.window, "_NET_WM_STATE",
                       {kAddState, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), kFromAPager});
    pause_between_events();
}

void XSession::leave_full_screen(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return;
    constexpr long kRemoveState = 0;
    ask_window_manager(display, place.window, "_NET_WM_STATE",
                       {kRemoveState, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)), 0,
                        kFromAPager});
    pause_between_events();
}

std::optional<bool> XSession::offers_maximise(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return std::nullopt;
    const Atom horizontal = XInternAtom(display, "_NET_WM_ACTION_MAXIMIZE_HORZ", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_ACTION_MAXIMIZE_VERT", False);
    const auto actions =
        longs_of(display, place.window, XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", False), XA_ATOM, 64);
    // A missing list means the manager has not spoken yet, while an empty one is an answer and
    // gives false. Either direction, horizontal or vertical, is enough for true.
    if (!actions) return std::nullopt;
    return std::any_of(actions->begin(), actions->end(),
                       [&](unsigned long action) { return action == horizontal || action == vertical; });
}

std::optional<bool> XSession::asks_for_maximise(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return std::nullopt;
    constexpr unsigned long kFunctionsGiven = 1ul << 0;
    constexpr unsigned long kMaximiseFunction = 1ul << 4;
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const auto values = longs_of(display, place.window, hints, hints, 5);
    // The first word says which of the others count, so the functions in the second are read only
    // when its lowest bit is set. Words {1, 20} give true, as 20 contains 16; {1, 12} give false;
    // {2, 16} give nothing.
    if (!values || values->size() < 2 || ((*values)[0] & kFunctionsGiven) == 0) return std::nullopt;
    return ((*values)[1] & kMaximiseFunction) != 0;
}

void XSession::ask_to_close(const WindowPlace& place) {
    ::Display* display = impl_->display;
    if (display == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = place.window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // This goes to the window and not to the root. With an empty event mask the server delivers it
    // to the client that created the window, whatever events that client selected. The program
    // decides what to do with it.
    XSendEvent(display, place.window, False, NoEventMask, &event);
    XFlush(display);
    pause_between_events();
}

void XSession::type(const std::string& text) {
    // This works because X names the plain letters and digits by the characters themselves. Other
    // characters have names in words, such as "space", so a blank in `text` finds no key and is
    // left out.
    for (const char letter : text) key(std::string(1, letter));
}

}  // namespace program_test
