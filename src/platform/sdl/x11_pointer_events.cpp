// The pointer's place in the X server's own events, paired with SDL's motion events in the order
// SDL queues them.
#include "platform/sdl/x11_pointer_events.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <optional>

namespace platform::sdl {
namespace {

// Core events carry whole root coordinates, so they serve unchanged. Any other event, the input
// extension's GenericEvent among them, gives nothing and goes on to the cookie branch of on_event.
std::optional<Point> core_place(const XEvent& event) {
    switch (event.type) {
        case MotionNotify: return Point{event.xmotion.x_root, event.xmotion.y_root};
        case EnterNotify:
        case LeaveNotify: return Point{event.xcrossing.x_root, event.xcrossing.y_root};
        case ButtonPress:
        case ButtonRelease: return Point{event.xbutton.x_root, event.xbutton.y_root};
        default: return std::nullopt;
    }
}

// Floors towards minus infinity, so lround only converts the type: 10.9 gives 10 and -0.5 gives
// -1, where a plain cast would give 0.
Point rounded(double x, double y) {
    return {static_cast<int>(std::lround(std::floor(x))), static_cast<int>(std::lround(std::floor(y)))};
}

}  // namespace

X11PointerPlaces::X11PointerPlaces() { SDL_AddEventWatch(watch, this); }

// SDL finds the watch by callback and pointer together, so both must match those given to the
// constructor.
X11PointerPlaces::~X11PointerPlaces() { SDL_DelEventWatch(watch, this); }

// Each motion event the watch sees adds one entry, so the caller must take one per motion event,
// or later motions get earlier places.
Point X11PointerPlaces::take_motion_place() {
    std::lock_guard lock(mutex_);
    if (motion_places_.empty()) return latest_;
    const Point place = motion_places_.front();
    motion_places_.pop_front();
    return place;
}

void X11PointerPlaces::set_place_if_unknown(Point place) {
    std::lock_guard lock(mutex_);
    if (known_) return;
    latest_ = place;
    known_ = true;
}

// Zero counts as known too: the server has been asked and has no such extension.
bool X11PointerPlaces::knows_input_extension() const { return input_extension_.load() >= 0; }

void X11PointerPlaces::know_input_extension(int opcode) { input_extension_.store(opcode); }

int SDLCALL X11PointerPlaces::watch(void* self, SDL_Event* event) {
    static_cast<X11PointerPlaces*>(self)->on_event(*event);
    return 0;
}

void X11PointerPlaces::on_event(const SDL_Event& event) {
    std::lock_guard lock(mutex_);
    if (event.type == SDL_MOUSEMOTION) {
        // The entry is final if a core place came just before. Otherwise it holds the previous
        // place until the extension's event corrects it: with latest_ at (10, 20), a motion queues
        // (10, 20), and an XI_Motion at (15.6, 20.2) then turns that entry into (15, 20).
        motion_places_.push_back(latest_);
        motion_waiting_ = !core_place_waiting_;
        core_place_waiting_ = false;
        return;
    }
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (const std::optional<Point> place = core_place(x)) {
        latest_ = *place;
        known_ = true;
        core_place_waiting_ = true;
        motion_waiting_ = false;
        return;
    }
    // The input extension's events are readable only while SDL hands them on, here. Its opcode is
    // asked for outside: a request here could meet the connection's loss, and the pump's way out
    // would then jump over this lock and SDL's.
    const XGenericEventCookie& cookie = x.xcookie;
    if (x.type != GenericEvent || cookie.data == nullptr) return;
    const int input_extension = input_extension_.load();
    // Other extensions send generic events too, and the casts below are valid only for this
    // opcode's data.
    if (input_extension <= 0 || cookie.extension != input_extension) return;
    std::optional<Point> place;
    switch (cookie.evtype) {
        case XI_Motion:
        case XI_ButtonPress:
        case XI_ButtonRelease: {
            const auto* device = static_cast<const XIDeviceEvent*>(cookie.data);
            place = rounded(device->root_x, device->root_y);
            break;
        }
        case XI_Enter:
        case XI_Leave: {
            const auto* crossing = static_cast<const XIEnterEvent*>(cookie.data);
            place = rounded(crossing->root_x, crossing->root_y);
            break;
        }
        // Leaves both flags alone, so an unrelated extension event does not cost a waiting motion
        // its place.
        default: return;
    }
    latest_ = *place;
    known_ = true;
    core_place_waiting_ = false;
    // The entry may have been taken already, and back() on an empty queue is undefined.
    if (motion_waiting_ && !motion_places_.empty()) motion_places_.back() = *place;
    motion_waiting_ = false;
}

}  // namespace platform::sdl
