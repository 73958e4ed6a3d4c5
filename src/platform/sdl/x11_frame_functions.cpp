// The Motif window-manager hints of the game's window, written over SDL's own connection.
#include "platform/sdl/x11_frame_functions.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/x11_display_loss.hpp"

namespace platform::sdl {
namespace {

// The Motif hints' bits, as window managers read them.
constexpr unsigned long kHintsFunctions = 1ul << 0;
constexpr unsigned long kHintsDecorations = 1ul << 1;
constexpr unsigned long kFunctionResize = 1ul << 1;
constexpr unsigned long kFunctionMove = 1ul << 2;
constexpr unsigned long kFunctionMinimise = 1ul << 3;
constexpr unsigned long kFunctionMaximise = 1ul << 4;
constexpr unsigned long kFunctionClose = 1ul << 5;
constexpr unsigned long kDecorationBorder = 1ul << 1;
constexpr unsigned long kDecorationResizeHandles = 1ul << 2;
constexpr unsigned long kDecorationTitle = 1ul << 3;
constexpr unsigned long kDecorationMenu = 1ul << 4;
constexpr unsigned long kDecorationMinimise = 1ul << 5;
constexpr unsigned long kDecorationMaximise = 1ul << 6;
// flags, functions, decorations, input mode, status
constexpr int kHintsValues = 5;

}  // namespace

FrameFunctions frame_functions(bool maximise) {
    FrameFunctions frame;
    frame.flags = kHintsFunctions | kHintsDecorations;
    // Each wanted one is named: the "all" bit would mean everything but those named.
    frame.functions = kFunctionMove | kFunctionMinimise | kFunctionClose;
    frame.decorations = kDecorationBorder | kDecorationTitle | kDecorationMenu | kDecorationMinimise;
    if (maximise) {
        frame.functions |= kFunctionMaximise | kFunctionResize;
        frame.decorations |= kDecorationMaximise | kDecorationResizeHandles;
    }
    return frame;
}

void x11_ask_frame_functions(SDL_Window* window, bool maximise) {
    if (window == nullptr || x_display_lost()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = info.info.x11.display;
    const FrameFunctions frame = frame_functions(maximise);
    // Format 32 goes to Xlib as longs, whatever their width.
    const long values[kHintsValues] = {static_cast<long>(frame.flags), static_cast<long>(frame.functions),
                                       static_cast<long>(frame.decorations), 0, 0};
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), kHintsValues);
    XFlush(display);
}

}  // namespace platform::sdl
