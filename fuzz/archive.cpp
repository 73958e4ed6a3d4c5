// links: zarvok_engine_resources
// An archive as the game meets it: registered from its path, its members found by directory search
// and each opened through the pak-aware file API and read as the readers of data files do (block
// reads, seeks by offsets from the member's own bytes, lines, characters and wide characters). An
// archive that registers is packed again from what was read; that archive must register and hold
// the same bytes, or a data folder packed by our own tool could lose files.
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/pak.hpp"
#include "engine/resources/pak_writer.hpp"
#include "support/fuzz_support.hpp"

namespace {

// Bounds on one input's work, so a directory of many tiny members cannot stall the run.
constexpr int kMaxDepth = 6;
constexpr std::size_t kMaxListed = 2000;

struct Member {
    std::string name;
    std::uint32_t listed_size = 0;
    std::uint64_t file_time = 0;
    std::string bytes;
};

// A folder name whose search could leave the archive for the real disk above the working folder.
bool leaves_archive(const std::string& folder) {
    return folder.empty() || folder == "." || folder.compare(0, 2, "..") == 0 ||
           folder.find_first_of("/:*?") != std::string::npos;
}

void list(PakInterface& pak, const std::string& prefix, int depth, std::vector<Member>& found) {
    PakFindInfo info;
    PakFindData* search = pak.FindFirst(prefix + "*", &info);
    if (!search) return;
    std::vector<std::string> folders;
    do {
        if (found.size() >= kMaxListed) break;
        if (info.mAttributes & PakFindInfo::kAttributeDirectory) {
            folders.push_back(info.mFileName);
        } else {
            found.push_back(Member{prefix + info.mFileName, info.mFileSizeLow, info.mLastWriteTime, {}});
        }
    } while (pak.FindNext(search, &info));
    pak.FindClose(search);
    if (depth >= kMaxDepth) return;
    for (const std::string& folder : folders) {
        if (!leaves_archive(folder)) list(pak, prefix + folder + "\\", depth + 1, found);
    }
}

std::string read_whole(PakFile* file) {
    std::string bytes;
    char block[4096];
    int got;
    while ((got = PakRead(block, 1, sizeof block, file)) > 0) bytes.append(block, static_cast<std::size_t>(got));
    return bytes;
}

// The stdio-like calls on one member, each checked against the bytes a block read gave.
void read_member(PakFile* file, Member& member) {
    member.bytes = read_whole(file);
    const std::size_t size = member.bytes.size();
    if (!PakAtEnd(file)) zarvok_fuzz::fail("a member read whole is not at its end: " + member.name);
    if (size != member.listed_size) zarvok_fuzz::fail("a member's size differs from its directory entry: " + member.name);
    if (PakSeek(file, 0, SEEK_END) != 0 || PakTell(file) != static_cast<int>(size))
        zarvok_fuzz::fail("seeking to a member's end does not give its size: " + member.name);

    // Readers seek by offsets read from the data itself.
    long offsets[3] = {0, 0, 0};
    std::memcpy(offsets, member.bytes.data(), std::min(sizeof offsets, size));
    for (const long offset : offsets) {
        for (const int origin : {SEEK_SET, SEEK_CUR, SEEK_END}) {
            PakSeek(file, offset, origin);
            const int at = PakTell(file);
            if (at < 0 || static_cast<std::size_t>(at) > size)
                zarvok_fuzz::fail("a seek left the position outside the member: " + member.name);
            char byte;
            PakRead(&byte, 1, 1, file);
        }
    }

    PakSeek(file, 0, SEEK_SET);
    std::string lines;
    char line[97];
    while (PakGetLine(line, sizeof line, file)) lines += line;
    std::string without_returns;
    for (const char c : member.bytes) {
        if (c != '\r') without_returns += c;
    }
    if (member.bytes.find('\0') == std::string::npos && lines != without_returns)
        zarvok_fuzz::fail("a member's lines differ from its bytes: " + member.name);

    PakSeek(file, static_cast<long>(size / 2), SEEK_SET);
    const int c = PakGetChar(file);
    if (c != EOF) {
        PakUngetChar(c, file);
        if (PakGetChar(file) != c) zarvok_fuzz::fail("a character put back reads differently: " + member.name);
    }
    PakSeek(file, 0, SEEK_SET);
    for (std::size_t units = 0; PakGetWideChar(file) != 0xFFFF && units <= size; ++units) {
    }
}

std::vector<Member> read_archive(PakInterface& pak) {
    std::vector<Member> listed;
    list(pak, "", 0, listed);
    std::vector<Member> read;
    for (Member& member : listed) {
        // A name the lookup rewrites (a '/' in it, say) is reachable only as another member's name.
        if (NormalizePath(member.name) != member.name) continue;
        PakFile* file = PakOpen(member.name, "rb");
        if (!file) continue;
        // A listed name that is no member's key opens a real file, if any; only members count.
        if (file->mEntry) {
            read_member(file, member);
            read.push_back(std::move(member));
        }
        PakClose(file);
    }
    return read;
}

void repack(const std::vector<Member>& members) {
    std::vector<Lyra::PakMember> packed;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(members[i].bytes.data());
        const std::string source = zarvok_fuzz::write_scratch("members/" + std::to_string(i), bytes, members[i].bytes.size());
        packed.push_back(Lyra::PakMember{members[i].name, source, members[i].file_time});
    }
    const std::string path = std::filesystem::path(zarvok_fuzz::private_home()) / "scratch" / "repacked.pak";
    std::string error;
    // Names the writer refuses (".." folders, names too long) are its documented limits.
    if (!Lyra::WritePakArchive(path, packed, &error)) return;

    PakInterface again;  // not published: the first one still is
    if (!again.AddArchive(path)) zarvok_fuzz::fail("an archive the packer wrote does not register");
    for (const Member& member : members) {
        PakFile* file = again.Open(member.name, "rb");
        if (!file || !file->mEntry) zarvok_fuzz::fail("a packed member is missing: " + member.name);
        std::string bytes(member.bytes.size() + 1, '\0');
        const int got = again.Read(bytes.data(), 1, static_cast<int>(bytes.size()), file);
        again.Close(file);
        bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
        if (bytes != member.bytes) zarvok_fuzz::fail("a packed member reads back different: " + member.name);
    }
}

// Searches fall through to the real disk after the archive; an empty working folder, for the
// length of one input, keeps them from wandering the machine's files.
class InEmptyFolder {
public:
    InEmptyFolder() : previous_(std::filesystem::current_path()) {
        const std::filesystem::path empty = std::filesystem::path(zarvok_fuzz::private_home()) / "work";
        std::filesystem::create_directories(empty);
        std::filesystem::current_path(empty);
    }
    ~InEmptyFolder() { std::filesystem::current_path(previous_); }
    InEmptyFolder(const InEmptyFolder&) = delete;
    InEmptyFolder& operator=(const InEmptyFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("data.pak", data, size);
    const InEmptyFolder in_empty_folder;
    PakInterface pak;
    if (GetPakInterface() != &pak) zarvok_fuzz::fail("another archive file system is published");
    if (!pak.AddArchive(path)) return 0;
    repack(read_archive(pak));
    return 0;
}
