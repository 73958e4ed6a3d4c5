// zarvok-pak: packs every file under a folder into one archive, each under its path relative to the
// folder, so the game finds it there by the same name it would find the loose file by.
#include "engine/resources/pak_writer.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvok-pak <folder> <archive>\n"
                             "Packs every file under <folder> into <archive>.\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string archive = argv[2];
    std::vector<Lyra::PakMember> members;
    std::string error;
    if (!Lyra::CollectPakMembers(folder, members, &error) ||
        !Lyra::WritePakArchive(archive, members, &error)) {
        std::fprintf(stderr, "zarvok-pak: %s\n", error.c_str());
        return 1;
    }
    std::printf("packed %zu files from %s into %s\n", members.size(), folder.c_str(), archive.c_str());
    return 0;
}
