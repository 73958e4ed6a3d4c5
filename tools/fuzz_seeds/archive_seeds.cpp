// Seeds of archives, packed by the game's archive writer from small data folders: none, text files
// with CR LF lines, and nested folders with binary and empty members.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/resources/pak_writer.hpp"
#include "seeds.hpp"

namespace {

void put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path packed(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    std::filesystem::create_directories(folder);
    std::vector<Lyra::PakMember> members;
    std::string error;
    if (!Lyra::CollectPakMembers(folder.string(), members, &error))
        throw std::runtime_error("cannot list " + folder.string() + ": " + error);
    // One fixed time stamp (2024-01-01), so that the seeds come out the same on every run.
    for (Lyra::PakMember& member : members) member.mFileTime = 133485408000000000ULL;
    if (!Lyra::WritePakArchive(archive.string(), members, &error))
        throw std::runtime_error("cannot pack " + folder.string() + ": " + error);
    return archive;
}

}  // namespace

ZARVOK_SEEDS(archive) {
    const std::filesystem::path root = seeds.scratch();
    seeds.add_file("empty.pak", packed(root / "empty", root / "empty.pak"));

    put(root / "text/readme.txt", "Zarvok\r\nfirst line\r\nsecond line\r\n");
    put(root / "text/properties/texts.xml", "<?xml version=\"1.0\"?>\r\n<texts><t id=\"a\">Start</t></texts>\r\n");
    seeds.add_file("text.pak", packed(root / "text", root / "text.pak"));

    put(root / "nested/levels/level1/way.dat", std::string("\x10\x00\x00\x00\xff\xff\xff\x7f\x00\x01\x02\x03", 12));
    put(root / "nested/levels/level1/empty.dat", "");
    put(root / "nested/levels/level2/notes.txt", "no line end");
    put(root / "nested/sounds/click.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    seeds.add_file("nested.pak", packed(root / "nested", root / "nested.pak"));
}
