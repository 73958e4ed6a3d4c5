// The desktop round the windows: display sizes, where the mouse is, mouse capture, cursors and
// the clipboard.
#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_window_system.hpp"
#include "platform/sdl/x11_activation.hpp"
#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_window_check.hpp"
#include "platform/sdl/x11_window_state.hpp"

namespace platform::sdl {
namespace {

int display_of(SDL_Window* window) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return display < 0 ? 0 : display;
}

SDL_SystemCursor sdl_cursor_shape(StandardCursor shape) {
    switch (shape) {
        case StandardCursor::arrow: return SDL_SYSTEM_CURSOR_ARROW;
        case StandardCursor::hand: return SDL_SYSTEM_CURSOR_HAND;
        case StandardCursor::ibeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case StandardCursor::no: return SDL_SYSTEM_CURSOR_NO;
        case StandardCursor::size_all: return SDL_SYSTEM_CURSOR_SIZEALL;
        case StandardCursor::size_nesw: return SDL_SYSTEM_CURSOR_SIZENESW;
        case StandardCursor::size_ns: return SDL_SYSTEM_CURSOR_SIZENS;
        case StandardCursor::size_nwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case StandardCursor::size_we: return SDL_SYSTEM_CURSOR_SIZEWE;
        case StandardCursor::wait: return SDL_SYSTEM_CURSOR_WAIT;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

// --- the desktop ---

Rect SdlWindowSystem::work_area() const {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display_of(sdl_window(main_window())), &usable) != 0) {
        const Point size = screen_size();
        return {0, 0, size.x, size.y};
    }
    return {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
}

Point SdlWindowSystem::screen_size() const {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display_of(sdl_window(main_window())), &mode) != 0) {
        last_error_ = std::string("the display's resolution is unknown: ") + SDL_GetError();
        return {};
    }
    return {mode.w, mode.h};
}

WindowId SdlWindowSystem::active_window() const { return active_; }

void SdlWindowSystem::bring_to_front(WindowId window) {
    if (SDL_Window* sdl = sdl_window(window)) SDL_RaiseWindow(sdl);
}

void SdlWindowSystem::bring_to_front_for_start(WindowId window, const ActivationToken& token) {
    SDL_Window* sdl = sdl_window(window);
    if (!sdl) return;
    if (x11_window_manager_activates(sdl, token)) {
        // The window manager restores and raises the window as it grants the request, and only
        // then. A request older than the player's last input elsewhere, or than the focus's going
        // there, it refuses, and some managers raise the window all the same, a full screen over
        // the window that keeps the keys: that request is not made; the task-bar entry asks for
        // the player's attention instead, as a refusing window manager marks it.
        const std::optional<std::uint32_t> typed_elsewhere = x11_active_window_user_time(sdl);
        const bool refused = active_ != window &&
                             ((focus_elsewhere_since_ && x11_time_before(token.user_time, *focus_elsewhere_since_)) ||
                              (typed_elsewhere && x11_time_before(token.user_time, *typed_elsewhere)));
        x11_bring_to_front_for_start(sdl, token, !refused);
        if (refused) x11_ask_for_attention(sdl);
        return;
    }
    // Nobody restores the window but the window itself.
    if (window_state(window) == WindowState::minimised) show_window(window, ShowCommand::restore);
    // SDL's own request names the time of the last input the window had, older than whatever
    // the player did elsewhere since: a window manager that keeps windows from taking the focus
    // refuses it. It stays for a start that handed no time over.
    if (!x11_bring_to_front_for_start(sdl, token)) SDL_RaiseWindow(sdl);
}

ActivationToken SdlWindowSystem::start_activation_token() { return x11_start_activation_token(); }

WindowId SdlWindowSystem::window_at(Point screen) const {
    for (const auto& [id, record] : windows_) {
        if (!record.sdl || (SDL_GetWindowFlags(record.sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) continue;
        const Rect client = client_rect_on_screen(id);
        if (screen.x >= client.left && screen.x < client.right && screen.y >= client.top && screen.y < client.bottom) {
            return id;
        }
    }
    return 0;
}

Point SdlWindowSystem::cursor_position() const {
    // Over one of our windows the motion events say where the pointer is, once one has come since
    // the window last changed place. The application looks at every tick of its timer, and a
    // question to the server each time is a round trip.
    SDL_Window* over = SDL_GetMouseFocus();
    const WindowRecord* record = record_of(over);
    if (over != nullptr && (record == nullptr || !record->pointer_unsure)) {
        Point inside;
        SDL_GetMouseState(&inside.x, &inside.y);
        const Rect client = client_rect_of(over);
        return {client.left + inside.x, client.top + inside.y};
    }
    // Elsewhere the server is asked: SDL answers the desktop-wide query from a cache that the
    // server's raw input events refresh, and a server that sends none for a plain move leaves it
    // at the last click.
    if (const std::optional<Point> asked = x11_pointer_position(sdl_window(main_window()))) return *asked;
    Point point;
    SDL_GetGlobalMouseState(&point.x, &point.y);
    return point;
}

Point SdlWindowSystem::cursor_position_in(WindowId window) const {
    const auto found = windows_.find(window);
    if (found == windows_.end() || !found->second.sdl) return cursor_position();
    // The same mapping as the window's mouse messages, onto the picture it shows. Over the window,
    // the point comes from the motion events those messages come from; until one has come since
    // the window last changed place, from the server.
    if (found->second.pointer_unsure) {
        if (const std::optional<Point> inside = x11_pointer_in(found->second.sdl)) {
            return client_point(found->second, inside->x, inside->y);
        }
    }
    if (SDL_GetMouseFocus() == found->second.sdl) {
        Point inside;
        SDL_GetMouseState(&inside.x, &inside.y);
        return client_point(found->second, inside.x, inside.y);
    }
    const Point screen = cursor_position();
    const Rect client = client_rect_of(found->second.sdl);
    return client_point(found->second, screen.x - client.left, screen.y - client.top);
}

// --- capture ---

void SdlWindowSystem::set_capture(WindowId window) {
    if (!sdl_window(window)) return;
    capture_ = window;
    // SDL can capture only while one of its windows has the mouse; the capture is kept as asked
    // either way, and SDL's own capture during a held button covers most drags.
    SDL_CaptureMouse(SDL_TRUE);
}

void SdlWindowSystem::release_capture() {
    if (capture_ == 0) return;
    capture_ = 0;
    if (!x_display_lost()) SDL_CaptureMouse(SDL_FALSE);
}

WindowId SdlWindowSystem::capture() const { return capture_; }

// --- cursors ---

void SdlWindowSystem::apply_cursor_visibility() {
    if (x_display_lost()) return;
    SDL_ShowCursor(cursor_shown_ && !cursor_cleared_ ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindowSystem::show_cursor(bool shown) {
    cursor_shown_ = shown;
    apply_cursor_visibility();
}

CursorId SdlWindowSystem::standard_cursor(StandardCursor shape) {
    // The system's shapes are shared, made once and kept until the end, like the classic ones.
    const auto known = standard_cursor_ids_.find(shape);
    if (known != standard_cursor_ids_.end()) return known->second;
    SDL_Cursor* cursor = SDL_CreateSystemCursor(sdl_cursor_shape(shape));
    if (!cursor) {
        last_error_ = std::string("the system cursor could not be made: ") + SDL_GetError();
        return 0;
    }
    const CursorId id = next_cursor_id_++;
    cursors_[id] = cursor;
    standard_cursor_ids_[shape] = id;
    return id;
}

CursorId SdlWindowSystem::create_cursor(const ArgbPicture& picture, Point hot_spot) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
        last_error_ = "the cursor picture's pixels do not match its size";
        return 0;
    }
    if (hot_spot.x < 0 || hot_spot.y < 0 || hot_spot.x >= picture.width || hot_spot.y >= picture.height) {
        last_error_ = "the cursor's hot spot lies outside its picture";
        return 0;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        last_error_ = std::string("the cursor picture could not be made: ") + SDL_GetError();
        return 0;
    }
    for (int row = 0; row < picture.height; ++row) {
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(row) * surface->pitch,
                    picture.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width),
                    static_cast<std::size_t>(picture.width) * 4);
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot_spot.x, hot_spot.y);
    SDL_FreeSurface(surface);
    if (!cursor) {
        last_error_ = std::string("the cursor could not be made: ") + SDL_GetError();
        return 0;
    }
    const CursorId id = next_cursor_id_++;
    cursors_[id] = cursor;
    return id;
}

void SdlWindowSystem::destroy_cursor(CursorId cursor) {
    for (const auto& [shape, id] : standard_cursor_ids_) {
        if (id == cursor) return;  // shared: destroying one is ignored, as on the classic system
    }
    const auto found = cursors_.find(cursor);
    if (found == cursors_.end()) return;
    SDL_FreeCursor(found->second);  // SDL falls back to its default cursor if this one was shown
    cursors_.erase(found);
}

void SdlWindowSystem::set_cursor(CursorId cursor) {
    if (cursor == 0) {
        cursor_cleared_ = true;
        apply_cursor_visibility();
        return;
    }
    const auto found = cursors_.find(cursor);
    if (found == cursors_.end()) {
        last_error_ = "no such cursor: " + std::to_string(cursor);
        return;
    }
    if (!x_display_lost()) SDL_SetCursor(found->second);
    if (cursor_cleared_) {
        cursor_cleared_ = false;
        apply_cursor_visibility();
    }
}

void SdlWindowSystem::free_cursors() {
    for (const auto& [id, cursor] : cursors_) SDL_FreeCursor(cursor);
    cursors_.clear();
    standard_cursor_ids_.clear();
}

// --- clipboard ---

std::string SdlWindowSystem::clipboard_text() const {
    if (x_display_lost()) return {};
    char* text = SDL_GetClipboardText();  // "" when empty or on failure, never null unless out of memory
    if (!text) return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

bool SdlWindowSystem::set_clipboard_text(const std::string& text) {
    if (x_display_lost()) {
        last_error_ = "the connection to the X server was lost";
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        last_error_ = std::string("the clipboard refused the text: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace platform::sdl
