// zarvok-manual-page: writes the game's manual page, zarvok.6, for the build to install.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "manual_page/manual_page.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvok-manual-page <page> <date>\n"
                             "Writes the manual page into <page>, dated <date> (YYYY-MM-DD).\n");
        return 2;
    }
    const std::filesystem::path page = argv[1];
    const std::string text = manual_page::zarvok_manual_page(argv[2]);
    // Written beside and renamed over, so that an interrupted build leaves no half page to install.
    const std::filesystem::path partial = page.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "zarvok-manual-page: %s cannot be written\n", partial.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, page, error);
    if (error) {
        std::fprintf(stderr, "zarvok-manual-page: %s: %s\n", page.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
