// Presenting into a kept copy of the frame, and full-screen switches on the headless desktop.
#include "platform/headless/headless_display.hpp"

namespace platform {

HeadlessDisplay::HeadlessDisplay(WindowSystem* windows) : windows_(windows) {}

// Returns null both for window 0 and for a surface that cannot be made, with the reason in
// last_error_; an earlier primary surface is not tracked here.
std::unique_ptr<Surface> HeadlessDisplay::create_primary(WindowId window, PixelLayout layout, Point logical_size) {
    if (window == 0) {
        last_error_ = "no window for a primary surface";
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Surface> primary = Surface::create({logical_size.x, logical_size.y, layout, 0}, &error);
    if (!primary) last_error_ = "the primary surface could not be made: " + error;
    return primary;
}

// Every check comes before any recorded state changes, so a frame that is not presentable, or a
// window id of 0, leaves the last frame and the count as they were.
SurfaceResult HeadlessDisplay::present(WindowId window, Surface& frame, std::optional<Rect> source) {
    Rect area;
    if (const SurfaceResult presentable = check_presentable(frame, source, &area); presentable != SurfaceResult::ok) {
        return presentable;
    }
    if (window == 0) {
        last_error_ = "no window to present into";
        return SurfaceResult::failed;
    }
    if (!last_frame_ || last_frame_->width() != frame.width() || last_frame_->height() != frame.height() ||
        last_frame_->format().layout != frame.format().layout) {
        last_frame_ = Surface::create({frame.width(), frame.height(), frame.format().layout, 0}, &last_error_);
        if (!last_frame_) return SurfaceResult::failed;
    }
    // The area lands at the same coordinates it has in the frame, so a partial present leaves the
    // rest of the kept copy as earlier presents of that size and layout left it.
    const SurfaceResult copied = last_frame_->blit(frame, area, {area.left, area.top});
    if (copied != SurfaceResult::ok) return copied;
    last_window_ = window;
    ++present_count_;
    return SurfaceResult::ok;
}

// The flag changes only after the window system has agreed, so after a refusal is_full_screen()
// still gives the old mode.
SurfaceResult HeadlessDisplay::set_full_screen(WindowId window, bool full_screen) {
    if (faults_.refuse_mode_change) {
        last_error_ = "the display mode change was refused";
        return SurfaceResult::refused;
    }
    if (windows_ && !windows_->set_full_screen(window, full_screen)) {
        last_error_ = "the display mode change was refused: " + windows_->last_error();
        return SurfaceResult::refused;
    }
    full_screen_ = full_screen;
    return SurfaceResult::ok;
}

}  // namespace platform
