// Starting and ending SDL's video, the windows and their frames, and the system's default answers
// to the messages the engine's window procedure leaves alone.
#include "platform/sdl/sdl_window_system.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/messages.hpp"
#include "platform/sdl/session_bus.hpp"
#include "platform/sdl/window_presentation.hpp"
#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_error_log.hpp"
#include "platform/sdl/x11_frame_functions.hpp"
#include "platform/sdl/x11_map_watch.hpp"
#include "platform/sdl/x11_window_check.hpp"
#include "platform/sdl/x11_window_state.hpp"

namespace platform::sdl {
namespace {

// The frame a window manager typically puts round a window, for sizes asked before any window
// shows what the real frame is.
constexpr int kAssumedFrameSide = 4;
constexpr int kAssumedFrameCaption = 28;

// How long a window manager that offers full screen is given to carry a request out. Generous,
// since a busy desktop answers late and a late answer would be taken for a refusal; one that does
// refuse costs this wait only when full screen is asked for.
constexpr Uint32 kFullScreenWaitMs = 5000;

constexpr int kVkF4 = vk::kF1 + 3;
// The low four bits of kSysCommand's wparam are the system's own.
constexpr std::uintptr_t kSysCommandMask = 0xFFF0;

std::string sdl_error_line() {
    std::string reason = SDL_GetError();
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    return reason.empty() ? "unknown reason" : reason;
}

// Registered message names are unique within the process, whichever window system asks.
std::uint32_t registered_message_id(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::uint32_t> ids;
    std::lock_guard lock(mutex);
    const auto found = ids.find(name);
    if (found != ids.end()) return found->second;
    const std::uint32_t id = wm::kFirstRegistered + static_cast<std::uint32_t>(ids.size());
    ids.emplace(name, id);
    return id;
}

// What SDL does for a command. Run guarded: SDL waits on the X server for a window to be mapped
// or unmapped.
void carry_out(SDL_Window* sdl, ShowCommand command) {
    switch (command) {
        case ShowCommand::hide: SDL_HideWindow(sdl); break;
        case ShowCommand::show: SDL_ShowWindow(sdl); break;
        case ShowCommand::show_normal:
            SDL_ShowWindow(sdl);
            SDL_RestoreWindow(sdl);
            break;
        case ShowCommand::minimise: SDL_MinimizeWindow(sdl); break;
        case ShowCommand::maximise:
            SDL_ShowWindow(sdl);
            SDL_MaximizeWindow(sdl);
            break;
        case ShowCommand::restore:
            // A minimised window is unmapped on X11; SDL maps it again only as a window to show,
            // and waits for that itself, so its restore alone would leave it counted minimised.
            if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(sdl);
            SDL_RestoreWindow(sdl);
            break;
    }
}

}  // namespace

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::open(std::string* error) {
    // The program's crash handler owns the signals; SDL would turn SIGINT into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On the classic system the click that activates a window also reaches it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The classic system's double click stays within a 4-pixel square; SDL's default is far wider.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");

    // Asked first, so that probing for a display that is plainly absent writes no noise of SDL's own.
    const auto names_display = [](const char* variable) {
        const char* value = SDL_getenv(variable);
        return value != nullptr && *value != '\0';
    };
    static const char* const kNoneNamed = "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY names one)";
    // A display that is named but does not answer is another fault than none at all: the player
    // is told which one could not be opened.
    const auto unopened = [&names_display]() -> std::string {
        std::string named;
        int count = 0;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (!names_display(variable)) continue;
            named += std::string(count++ == 0 ? "" : " and ") + variable + " (\"" + SDL_getenv(variable) + "\")";
        }
        if (count == 0) return kNoneNamed;
        return std::string("no display could be opened: the display") + (count > 1 ? "s" : "") + " named by " + named +
               " could not be opened";
    };
    if (!names_display("DISPLAY") && !names_display("WAYLAND_DISPLAY") && !names_display("SDL_VIDEODRIVER")) {
        if (error) *error = kNoneNamed;
        return nullptr;
    }
    // Only the drivers of the displays named are tried: another one's library may write its own
    // complaint to the terminal (Wayland's does without XDG_RUNTIME_DIR) before the one line
    // that says why no display opened.
    if (!names_display("SDL_VIDEODRIVER")) {
        const bool x11 = names_display("DISPLAY"), wayland = names_display("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    }
    // Ours before SDL's first X call: SDL's own handler, which it puts in as its video starts,
    // hands errors on to the one it found, and Xlib's default one ends the process.
    install_x_error_log();
    install_x_display_loss_watch();
    const bool is_started = [] {
        // The video's start is where SDL connects to the session bus, for the rest of the run.
        const NoSessionBusLaunched no_launch;
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    if (!is_started) {
        if (error) *error = unopened() + " (" + sdl_error_line() + ")";
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing (offscreen, dummy): a player
    // would get a program running with no window. Those are for whoever asks for them by name.
    const char* const driver = SDL_GetCurrentVideoDriver();
    const char* const asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool shows_nothing = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (shows_nothing && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        if (error) *error = unopened();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return nullptr;
    }
    // And again over SDL's own, put in as its video started, which acts on an error before it
    // hands it on.
    const bool x11 = driver != nullptr && SDL_strcmp(driver, "x11") == 0;
    if (x11) {
        install_x_error_log();
        install_x_display_loss_watch();
    }
    const Uint32 wake_event_type = SDL_RegisterEvents(1);
    if (wake_event_type == static_cast<Uint32>(-1)) {
        if (error) *error = "the window system could not reserve an event type: " + sdl_error_line();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return nullptr;
    }
    // Typed characters come only as text input events; keep them on whatever the default is.
    SDL_StartTextInput();
    std::unique_ptr<SdlWindowSystem> system(new SdlWindowSystem(wake_event_type));
    if (x11) {
        // The X server's own events come through too: only they say where on the screen the
        // pointer was at each motion, which the messages carry (SDL's motion gives the pointer's
        // place in a window that may have moved since).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        system->pointer_places_ = std::make_unique<X11PointerPlaces>();
    }
    return system;
}

SdlWindowSystem::SdlWindowSystem(Uint32 wake_event_type)
    : keyboard_(static_cast<Uint16>(SDL_GetModState())),
      wake_event_type_(wake_event_type),
      wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SdlWindowSystem::~SdlWindowSystem() {
    pointer_places_.reset();  // its watch goes while SDL's events still run
    if (wake_fd_ >= 0) close(wake_fd_);
    // SDL's windows, cursors and video end with requests to an X server that is no longer there:
    // they are left to the process's end. SDL hides each window first, and waits for that.
    if (x_display_lost()) return;
    for (auto& [id, record] : windows_) {
        if (!record.sdl) continue;
        WindowPresentation::release(record.sdl);  // it goes before the window whose buffer it draws into
        SDL_Window* const sdl = record.sdl;
        if (!unless_x_display_lost([sdl] { SDL_DestroyWindow(sdl); })) return;
    }
    free_cursors();
    if (!unless_x_display_lost([] { SDL_QuitSubSystem(SDL_INIT_VIDEO); })) return;
    // Ends SDL for good only when no other part of the program (sound) still uses it.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

const SdlWindowSystem::WindowRecord* SdlWindowSystem::find(WindowId window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

SdlWindowSystem::WindowRecord* SdlWindowSystem::find(WindowId window) {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

const SdlWindowSystem::WindowRecord* SdlWindowSystem::record_of(SDL_Window* window) const {
    if (window == nullptr) return nullptr;
    const auto found = by_sdl_id_.find(SDL_GetWindowID(window));
    return found == by_sdl_id_.end() ? nullptr : find(found->second);
}

SDL_Window* SdlWindowSystem::sdl_window(WindowId window) const {
    // SDL waits on the X server for some of what it does to a window (shown, hidden), and the
    // answer never comes over a lost connection: there is no SDL window to act on any more.
    if (x_display_lost()) return nullptr;
    const WindowRecord* record = find(window);
    return record ? record->sdl : nullptr;
}

WindowId SdlWindowSystem::main_window() const {
    for (const auto& [id, record] : windows_) {
        if (record.kind == WindowKind::main) return id;
    }
    return 0;
}

// --- windows ---

WindowId SdlWindowSystem::create_window(const WindowSpec& spec) {
    const WindowId id = next_window_id_++;
    WindowRecord record;
    record.kind = spec.kind;
    if (spec.kind == WindowKind::invisible) {
        windows_.emplace(id, record);
        return id;
    }
    if (x_display_lost()) {
        last_error_ = "the connection to the X server was lost";
        return 0;
    }
    if (spec.width <= 0 || spec.height <= 0) {
        last_error_ = "a window of " + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                      " pixels cannot be made";
        return 0;
    }
    // Made hidden and shown once the map watch stands by SDL's wait for the map, which is what
    // SDL does with a window made shown.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    // SDL maximises only a resizable window, and a window manager offers no maximise on a window it
    // may not resize: without the box the size hints hold the window at its one size.
    if (spec.maximise_box) flags |= SDL_WINDOW_RESIZABLE;
    // A full-screen window is kept above all others, panels too, by the window manager while it
    // has the focus: the desktop's hints ask that of a window manager. Asked to keep it above
    // besides, the window manager keeps it there when the player switches to another window,
    // which then lies hidden under the game while it takes the keys.
    if (spec.topmost && !spec.full_screen) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (spec.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A new window has no frame yet: window managers put the frame's top-left where it is asked
    // to appear, which is the outer top-left a WindowSpec asks for.
    SDL_Window* window = nullptr;
    if (!unless_x_display_lost(
            [&] { window = SDL_CreateWindow(spec.title.c_str(), spec.x, spec.y, spec.width, spec.height, flags); })) {
        last_error_ = "the connection to the X server was lost";
        return 0;
    }
    if (!window) {
        last_error_ = "the window could not be made: " + sdl_error_line();
        return 0;
    }
    // SDL waits for a window it shows to be mapped, for as long as that takes.
    bool shown = false;
    {
        const X11MapWatch watch(window);
        shown = unless_x_display_lost([window] { SDL_ShowWindow(window); });
    }
    if (!shown) {
        last_error_ = "the connection to the X server was lost";
        return 0;
    }
    record.sdl = window;
    x11_outlive_connection_loss(window);
    // Where the desktop's focus goes, and when, tells a later start's request the window manager
    // will refuse (bring_to_front_for_start).
    if (spec.kind == WindowKind::main) x11_listen_to_the_desktop(window);
    note_game_window_shown();
    x11_let_keyboard_fall_to_the_pointer(window);
    x11_ask_frame_functions(window, spec.maximise_box);
    record.windowed_client = {spec.x, spec.y, spec.x + spec.width, spec.y + spec.height};
    if (!spec.full_screen) record.windowed_client = client_rect_of(window);
    // A refused full screen leaves a window of the size asked for, which the frame then fits;
    // whoever asked learns of the refusal when it switches the window to full screen.
    if (spec.full_screen && !full_screen_granted(window)) return_to_window(record);
    record.pointer_inside = SDL_GetMouseFocus() == window;
    note_pointer_place_before_events(window);
    windows_.emplace(id, record);
    by_sdl_id_[SDL_GetWindowID(window)] = id;
    return id;
}

void SdlWindowSystem::destroy_window(WindowId window) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) return;
    if (capture_ == window) release_capture();
    if (active_ == window) active_ = 0;
    if (SDL_Window* sdl = found->second.sdl) {
        by_sdl_id_.erase(SDL_GetWindowID(sdl));
        WindowPresentation::release(sdl);  // it goes before the window whose buffer it draws into
        // A full-screen window leaves full screen on its way out, and SDL moves the pointer then.
        const X11PointerKeeper pointer(sdl);
        unless_x_display_lost([sdl] { SDL_DestroyWindow(sdl); });  // SDL hides it first, and waits for that
    }
    windows_.erase(found);
    std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window; });
    {
        // What was queued for the window dies with it; kDestroy is its last message.
        std::lock_guard lock(queue_mutex_);
        std::erase_if(queue_, [&](const Message& message) { return message.window == window; });
    }
    push(window, wm::kDestroy, 0, 0);
}

void SdlWindowSystem::show_window(WindowId window, ShowCommand command) {
    SDL_Window* sdl = sdl_window(window);
    // A minimised window asked to minimise again hears nothing of it.
    if (WindowRecord* record = find(window);
        record && sdl && command == ShowCommand::minimise && !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED)) {
        record->minimise_asked = true;
    }
    if (!sdl || !unless_x_display_lost([sdl, command] { carry_out(sdl, command); })) return;
    // A window SDL shows takes the keyboard, which must not go to nobody once it hides again.
    if (command != ShowCommand::hide && command != ShowCommand::minimise) {
        x11_let_keyboard_fall_to_the_pointer(sdl);
    }
}

WindowState SdlWindowSystem::window_state(WindowId window) const {
    SDL_Window* sdl = sdl_window(window);
    if (!sdl) return WindowState::hidden;
    const Uint32 flags = SDL_GetWindowFlags(sdl);
    // On X11 a minimised window is unmapped, and SDL counts it hidden as well.
    if (flags & SDL_WINDOW_MINIMIZED) return WindowState::minimised;
    if (flags & SDL_WINDOW_HIDDEN) return WindowState::hidden;
    if (flags & SDL_WINDOW_MAXIMIZED) return WindowState::maximised;
    return WindowState::normal;
}

void SdlWindowSystem::set_title(WindowId window, const std::string& title) {
    if (SDL_Window* sdl = sdl_window(window)) SDL_SetWindowTitle(sdl, title.c_str());
}

void SdlWindowSystem::set_icon(WindowId window, const ArgbPicture& icon) {
    SDL_Window* sdl = sdl_window(window);
    if (!sdl) return;
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
        last_error_ = "the icon's pixels do not match its size";
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        last_error_ = "the icon could not be made: " + sdl_error_line();
        return;
    }
    for (int row = 0; row < icon.height; ++row) {
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(row) * surface->pitch,
                    icon.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(icon.width),
                    static_cast<std::size_t>(icon.width) * 4);
    }
    SDL_SetWindowIcon(sdl, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

SdlWindowSystem::Frame SdlWindowSystem::frame_of(SDL_Window* window) const {
    Frame frame;
    if (!window || SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) {
        return {};  // no window manager says how large the frame is: treat the window as frameless
    }
    return frame;
}

void SdlWindowSystem::move_window(WindowId window, int x, int y) {
    SDL_Window* sdl = sdl_window(window);
    if (!sdl) return;
    const Frame frame = frame_of(sdl);
    SDL_SetWindowPosition(sdl, x + frame.left, y + frame.top);  // SDL places the client area
    if (WindowRecord* record = find(window)) record->pointer_unsure = true;
}

Rect SdlWindowSystem::client_rect_of(SDL_Window* window) {
    if (!window) return {};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    return {x, y, x + width, y + height};
}

Rect SdlWindowSystem::client_rect_on_screen(WindowId window) const { return client_rect_of(sdl_window(window)); }

Rect SdlWindowSystem::window_rect(WindowId window) const {
    const Rect client = client_rect_on_screen(window);
    const Frame frame = frame_of(sdl_window(window));
    return {client.left - frame.left, client.top - frame.top, client.right + frame.right, client.bottom + frame.bottom};
}

Rect SdlWindowSystem::outer_rect_for_client(const Rect& client, bool /*maximise_box: the frame is the same*/) const {
    Frame frame = frame_of(sdl_window(main_window()));
    if (frame.left == 0 && frame.top == 0 && frame.right == 0 && frame.bottom == 0) {
        frame = {kAssumedFrameSide, kAssumedFrameCaption, kAssumedFrameSide, kAssumedFrameSide};
    }
    return {client.left - frame.left, client.top - frame.top, client.right + frame.right, client.bottom + frame.bottom};
}

bool SdlWindowSystem::set_full_screen(WindowId window, bool full_screen) {
    WindowRecord* record = find(window);
    if (!record || !sdl_window(window)) {
        last_error_ = "no such window to switch to full screen";
        return false;
    }
    const bool was_full_screen = is_full_screen(window);
    if (full_screen && !was_full_screen) record->windowed_client = client_rect_of(record->sdl);
    // SDL puts the pointer back at its place in the window, reckoned before the window has its new
    // place and frame: the player's pointer stays where it is on the screen.
    const X11PointerKeeper pointer(record->sdl);
    record->pointer_unsure = true;
    SDL_Window* const sdl = record->sdl;
    const Uint32 mode = full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    int refused = 0;
    if (!unless_x_display_lost([&] { refused = SDL_SetWindowFullscreen(sdl, mode); })) {
        last_error_ = "the connection to the X server was lost";
        return false;
    }
    if (refused != 0) {
        last_error_ = std::string(full_screen ? "full screen" : "windowed mode") + " was refused: " + sdl_error_line();
        return false;
    }
    if (full_screen && !full_screen_granted(record->sdl)) {
        return_to_window(*record);
        return false;
    }
    if (!full_screen && was_full_screen) return_to_window(*record);
    return true;
}

bool SdlWindowSystem::full_screen_granted(SDL_Window* window) {
    const std::optional<bool> offered = x11_full_screen_offered(window);
    if (!offered) return true;  // not X11: SDL's word stands
    if (!*offered) {
        last_error_ = "full screen was refused: no window manager runs that offers it";
        return false;
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0) return true;
    const Rect covered{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        SDL_PumpEvents();
        if (x11_client_rect(window) == covered) return true;
        if (SDL_GetTicks() - start >= kFullScreenWaitMs) break;
        SDL_Delay(10);
    }
    last_error_ = "full screen was refused: the window manager left the window at its size";
    return false;
}

void SdlWindowSystem::return_to_window(WindowRecord& record) {
    const X11PointerKeeper pointer(record.sdl);
    record.pointer_unsure = true;
    // Without a window manager (or with one that forgets), nothing gives the window its size
    // back, and SDL would go on drawing at the size it only asked for; asking for the size the
    // window already has again is harmless.
    SDL_Window* const sdl = record.sdl;
    const Rect windowed = record.windowed_client;
    unless_x_display_lost([sdl, windowed] {
        SDL_SetWindowFullscreen(sdl, 0);
        SDL_SetWindowSize(sdl, windowed.width(), windowed.height());
        SDL_SetWindowPosition(sdl, windowed.left, windowed.top);
    });
}

bool SdlWindowSystem::is_full_screen(WindowId window) const {
    SDL_Window* sdl = sdl_window(window);
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindowSystem::set_enabled(WindowId window, bool enabled) {
    WindowRecord* record = find(window);
    if (!record || record->enabled == enabled) return;
    record->enabled = enabled;
    push(window, wm::kEnable, enabled ? 1 : 0, 0);
}

void SdlWindowSystem::set_logical_client_size(WindowId window, Point size) {
    if (WindowRecord* record = find(window)) record->logical_size = size;
}

Point SdlWindowSystem::window_size(const WindowRecord& record) const {
    Point size;
    if (record.sdl) SDL_GetWindowSize(record.sdl, &size.x, &size.y);
    return size;
}

// --- the system's answers ---

void SdlWindowSystem::default_window_proc(const Message& message) {
    switch (message.msg) {
        case wm::kSysKeyDown:
            if (message.wparam == kVkF4) post_message({message.window, wm::kClose, 0, 0, 0});
            break;
        case wm::kClose: destroy_window(message.window); break;
        case wm::kSysCommand:
            switch (message.wparam & kSysCommandMask) {
                case kScMinimize: show_window(message.window, ShowCommand::minimise); break;
                case kScMaximize: show_window(message.window, ShowCommand::maximise); break;
                case kScRestore: show_window(message.window, ShowCommand::restore); break;
                case kScClose: post_message({message.window, wm::kClose, 0, 0, 0}); break;
                default: break;  // screen saver and monitor power: nothing for a game to do
            }
            break;
        default: break;  // every other message needs no answer from the system
    }
}

std::uint32_t SdlWindowSystem::register_window_message(const std::string& name) { return registered_message_id(name); }

}  // namespace platform::sdl

namespace platform {

std::unique_ptr<WindowSystem> make_sdl_window_system(std::string* error) { return sdl::SdlWindowSystem::open(error); }

}  // namespace platform
