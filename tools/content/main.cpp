// zarvok-content FOLDER: writes the game's complete data folder, config/ and play.url into FOLDER
// (the folder of the game's program), the same bytes on every run, and says how long it took.
// zarvok-content --desktop-icons FOLDER ID: writes the program's icon for the desktop's icon
// theme, hicolor/<N>x<N>/apps/ID.png at each size, into FOLDER.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include <string>

#include "content/generator.hpp"
#include "content/output.hpp"
#include "content/parts.hpp"

int main(int argc, char** argv) {
    const bool is_icons = argc == 4 && std::string(argv[1]) == "--desktop-icons";
    if (argc != 2 && !is_icons) {
        std::fprintf(stderr, "usage: zarvok-content FOLDER\n       zarvok-content --desktop-icons FOLDER ID\n");
        return 2;
    }
    if (is_icons) {
        try {
            zarvok_content::Output out(argv[2]);
            zarvok_content::write_desktop_icons(out, argv[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zarvok-content: %s\n", e.what());
            return 1;
        }
        cairo_debug_reset_static_data();
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        zarvok_content::generate(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvok-content: %s\n", e.what());
        return 1;
    }
    // The picture text's font caches are let go, so a leak check sees only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("zarvok-content: wrote %s in %.1f s\n", argv[1], seconds);
    return 0;
}
