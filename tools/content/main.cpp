// zarvok-content FOLDER: writes the game's complete data folder, config/ and play.url into FOLDER
// (the folder of the game's program), the same bytes on every run, and says how long it took.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "content/generator.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarvok-content FOLDER\n");
        return 2;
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
