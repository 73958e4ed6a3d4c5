// The display: what the engine's display driver asks of the screen. It makes the primary surface
// (a CPU surface of the window's logical size that every frame is drawn into), presents finished
// frames in the window, says what the desktop's mode is, and switches the window between windowed
// and full screen. The SDL2 back end shows frames letterboxed in a real window; the headless one
// keeps the last presented frame for tests to read back.
//
// Fault injection (DisplayFaults) drives the engine's recovery paths: a display that loses its
// surfaces at present, and a refused mode change.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display_surface.hpp"
#include "platform/window_system.hpp"

namespace platform {

// The logical size of the game's window: the primary surface's size and the area mouse positions
// are reported in, whatever size the window really has.
inline constexpr Point kLogicalClientSize{800, 600};
// What the desktop's refresh rate is taken to be when the system cannot say.
inline constexpr int kUnknownRefreshHz = 60;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;  // as a pixel takes in memory: 16 or 32 (24-bit packed pixels are 24)
    int refresh_hz = kUnknownRefreshHz;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

struct DisplayFaults {
    // While set, every present marks the presented surface lost and answers SurfaceResult::lost,
    // as a display does after another program took the screen.
    bool lose_surfaces = false;
    // While set, set_full_screen refuses (SurfaceResult::refused) and changes nothing.
    bool refuse_mode_change = false;
};

class Display {
public:
    virtual ~Display() = default;

    // The primary surface for a window: logical_size in the layout asked for, zeroed (black). The
    // window's mouse positions are reported in logical_size from now on. Null, with the reason in
    // last_error(), for an unknown window or layout.
    virtual std::unique_ptr<Surface> create_primary(WindowId window, PixelLayout layout,
                                                    Point logical_size = kLogicalClientSize) = 0;
    // Shows the surface in the window, scaled into the window's letterbox. With a source rectangle
    // only that part of the frame is updated, in its place; the rest shows what was presented
    // before. lost when the surface is lost (or DisplayFaults::lose_surfaces); busy when locked.
    virtual SurfaceResult present(WindowId window, Surface& frame, std::optional<Rect> source = std::nullopt) = 0;

    virtual DisplayMode desktop_mode() const = 0;
    // Switches the window between windowed and full screen at the desktop's mode; refused with
    // the reason in last_error().
    virtual SurfaceResult set_full_screen(WindowId window, bool full_screen) = 0;

    void inject_faults(const DisplayFaults& faults) { faults_ = faults; }
    const DisplayFaults& faults() const { return faults_; }
    std::string last_error() const { return last_error_; }

protected:
    // What every back end checks before presenting: the faults, the surface's state and the
    // source rectangle (clipped to the frame, into *area).
    SurfaceResult check_presentable(Surface& frame, std::optional<Rect> source, Rect* area);

    DisplayFaults faults_;
    std::string last_error_;
};

// The SDL2 back end over the SDL window system; null (with the reason in *error) when `windows`
// is another back end.
std::unique_ptr<Display> make_sdl_display(WindowSystem& windows, std::string* error);

}  // namespace platform
