// Program entry: installs the crash handler, opens the desktop through the SDL window system and
// runs the engine's application object in its 800 x 600 window, presenting through the SDL
// display, until the window is closed. The screens do not exist yet, so the frames are black;
// without a display it says so and ends.
#include <cstdio>
#include <memory>
#include <string>

#include "base/crash_dump.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "platform/display.hpp"
#include "platform/message_box.hpp"
#include "platform/window_system.hpp"

int main(int argc, char** argv) {
    // A crash is reported with its call stack in the log and a dump beside it.
    tolva::install_crash_handler();

    std::string error;
    std::unique_ptr<platform::WindowSystem> windows = platform::make_sdl_window_system(&error);
    if (windows == nullptr) {
        std::fprintf(stderr, "zarvok: no display: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<platform::Display> display = platform::make_sdl_display(*windows, &error);
    if (display == nullptr) {
        std::fprintf(stderr, "zarvok: no display: %s\n", error.c_str());
        return 1;
    }
    // The boxes outlive the application, which may still ask a question while it ends.
    const std::unique_ptr<platform::MessageBoxBackend> boxes = platform::make_sdl_message_boxes(windows.get());
    platform::set_message_box_backend(boxes.get());
    {
        Lyra::LyraAppBase app;
        app.mProductName = "Zarvok";
        app.mProductVersion = "1.0";
        app.mTitle = L"Zarvok";
        app.mWidth = 800;
        app.mHeight = 600;
        app.mRegKey = "Tolvarin\\Zarvok";
        app.SetMessageBoxBackend(boxes.get());
        app.SetCommandLine(Lyra::LyraAppBase::JoinCommandLine(argc, argv));
        app.SetWindowSystem(std::move(windows));
        app.SetDisplay(std::move(display));
        app.Init();
        app.Run();
    }
    platform::set_message_box_backend(nullptr);
    return 0;
}
