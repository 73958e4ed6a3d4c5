// Program entry. The game is being built from the bottom up; until its application and screens exist
// this entry says plainly what is there and what is not, instead of pretending to start.
#include <cstdio>

#include "base/crash_dump.hpp"

int main() {
    // Even this small entry reports a crash with its call stack in the log and a dump beside it.
    tolva::install_crash_handler();
    std::puts("Zarvok 1.0");
    std::puts("Built so far, each proven by the tests (./test):");
    std::puts("  - the platform layer: files and folders, atomic saves, clocks, text conversion, dialogs");
    std::puts("  - the core library: errors, the log, crash reports, object streams, files");
    std::puts("  - the engine's archives and XML parser, the framework's configuration and XML documents");
    std::puts("  - the game logic: a whole sub-level played without a screen");
    std::puts("  - the game data: levels, profiles, campaign progress, best results, statistics");
    std::puts("Not built yet: the window and display, images and fonts, sound, widgets, screens and");
    std::puts("skins, the in-game view and the menus. So there is no window to open yet.");
    return 0;
}
