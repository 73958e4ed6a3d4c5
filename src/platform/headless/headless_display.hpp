// The headless display: no screen behind it. Presenting copies the frame into a "last presented
// frame" that tests read back, and counts the presents; the desktop's mode is whatever the test
// sets. Full-screen switches go to the window system it was given (when any), so the headless
// desktop's windows follow them as a real one's would.
#pragma once

#include <memory>

#include "platform/display.hpp"

namespace platform {

class HeadlessDisplay final : public Display {
public:
    // windows may be null: then full screen is only recorded here. Any non-zero window id is
    // accepted: the headless desktop cannot tell a hidden window from an unknown one.
    explicit HeadlessDisplay(WindowSystem* windows = nullptr);

    std::unique_ptr<Surface> create_primary(WindowId window, PixelLayout layout,
                                            Point logical_size = kLogicalClientSize) override;
    SurfaceResult present(WindowId window, Surface& frame, std::optional<Rect> source = std::nullopt) override;
    DisplayMode desktop_mode() const override { return desktop_; }
    SurfaceResult set_full_screen(WindowId window, bool full_screen) override;

    // --- driving and reading back (tests) ---
    // 1024 x 768, 32 bits, 60 Hz until set.
    void set_desktop_mode(const DisplayMode& mode) { desktop_ = mode; }
    // A tightly packed copy of what the last present showed, in the frame's layout; null before
    // the first present. A present of another size or layout starts it afresh (zeroed).
    const Surface* last_presented_frame() const { return last_frame_.get(); }
    WindowId last_presented_window() const { return last_window_; }
    int present_count() const { return present_count_; }
    bool is_full_screen() const { return full_screen_; }

private:
    WindowSystem* windows_;
    DisplayMode desktop_{1024, 768, 32, kUnknownRefreshHz};
    std::unique_ptr<Surface> last_frame_;
    WindowId last_window_ = 0;
    int present_count_ = 0;
    bool full_screen_ = false;
};

}  // namespace platform
