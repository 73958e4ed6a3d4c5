// The archive writer: validates the member list, writes the header and directory, then streams
// each member's bytes, all XOR-ed with the archive scramble byte, through an atomic replacement.
#include "engine/resources/pak_writer.hpp"

#include "engine/support/file_search.hpp"
#include "engine/resources/pak.hpp"
#include "platform/atomic_file.hpp"
#include "platform/paths.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <filesystem>
#include <set>
#include <system_error>

namespace Lyra {

namespace {

namespace fs = std::filesystem;

// Packs a folder's files into one archive. CollectPakMembers turns the regular files under a
// folder into a sorted member list; WritePakArchive takes such a list and works in three passes.
// It checks names and sizes before opening the output, writes the header and directory, then
// streams the data in the same member order. The sizes measured in the first pass tie the passes
// together: the directory records them, and each copied file must still match its own.
constexpr std::size_t kMaxNameBytes = 255;
// The reader keeps positions in ints, so a whole archive must fit in one.
constexpr std::uint64_t kMaxArchiveBytes = INT_MAX;
// Bytes a directory record takes besides its name: flag, name length, size, time stamp.
constexpr std::uint64_t kRecordOverhead = 1 + 1 + 4 + 8;

// Returns false whatever happens, so callers can report and leave in one statement; a null error
// just drops the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

std::uint64_t ToFileTime(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count() / 100;
    // The constant is the span from 1601 to 1970 in 100 ns ticks, so the Unix epoch itself becomes
    // 116444736000000000.
    return static_cast<std::uint64_t>(ticks + 116444736000000000LL);
}

// Returns the problem as text, or an empty string for a usable name. Lookup keys come out of
// NormalizePath, which collapses repeated separators, folds ".." and turns '/' into a backslash,
// so a stored name holding any of these could not be matched by its own spelling.
std::string ValidateName(const std::string& name) {
    if (name.empty()) return "an empty member name";
    if (name.size() > kMaxNameBytes) return "member name longer than 255 bytes: " + name;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('\\', start);
        const std::string component = name.substr(start, end == std::string::npos ? end : end - start);
        // A leading, trailing or doubled backslash shows up here as an empty component: "A\\B"
        // splits into "A", "" and "B".
        if (component.empty() || component == "." || component == "..") {
            return "member name with an empty, \".\" or \"..\" folder: " + name;
        }
        if (component.find('/') != std::string::npos) return "member name with '/': " + name;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

class ScrambledWriter {
public:
    explicit ScrambledWriter(platform::AtomicFile& file) : mFile(file) {}
    bool Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Scrambling goes through a scratch copy because the caller's bytes are const; the string
        // is kept between calls to reuse its storage.
        mScratch.resize(size);
        for (std::size_t i = 0; i < size; ++i) mScratch[i] = static_cast<char>(bytes[i] ^ kPakScramble);
        return mFile.write(mScratch.data(), size);
    }
    bool U8(std::uint8_t value) { return Bytes(&value, 1); }
    // Splitting by shifts makes the stored order little-endian on any host: the signature
    // 0xBAC04AC0 goes out as C0 4A C0 BA, which scrambling turns into 37 BD 37 4D.
    bool U32(std::uint32_t value) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value >> 16),
                                       static_cast<std::uint8_t>(value >> 24)};
        return Bytes(bytes, 4);
    }
    bool U64(std::uint64_t value) {
        return U32(static_cast<std::uint32_t>(value)) && U32(static_cast<std::uint32_t>(value >> 32));
    }

private:
    platform::AtomicFile& mFile;
    std::string mScratch;
};

}  // namespace

bool CollectPakMembers(const std::string& folder, std::vector<PakMember>& members, std::string* error) {
    const fs::path root = platform::resolve_path(folder);
    std::error_code code;
    fs::recursive_directory_iterator it(root, code);
    if (code) return Fail(error, "cannot list the folder " + folder + ": " + code.message());
    std::vector<PakMember> found;
    // A failed increment sets code, which ends the loop and is reported after it, so a partial
    // listing is not mistaken for a whole one.
    for (; !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        std::error_code statusCode;
        if (!it->is_regular_file(statusCode)) continue;
        PakMember member;
        std::string relative = fs::relative(it->path(), root, statusCode).generic_string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        member.mName = relative;
        member.mSourcePath = it->path().string();
        const auto written = fs::last_write_time(it->path(), statusCode);
        // An unreadable time stamp does not stop the packing; the member is stored with time 0.
        member.mFileTime = statusCode ? 0 : ToFileTime(written);
        found.push_back(std::move(member));
    }
    if (code) return Fail(error, "cannot list the folder " + folder + ": " + code.message());
    // Directory iteration has no specified order, so sorting by name makes the member order
    // repeatable.
    std::sort(found.begin(), found.end(),
              [](const PakMember& a, const PakMember& b) { return a.mName < b.mName; });
    // The caller's list is replaced only here, so a failed listing leaves it as it was.
    members = std::move(found);
    return true;
}

bool WritePakArchive(const std::string& archivePath, const std::vector<PakMember>& members,
                     std::string* error) {
    std::set<std::string> keys;
    std::vector<std::uint32_t> sizes;
    std::uint64_t total = 8 + 1;  // header and end-of-directory flag
    for (const PakMember& member : members) {
        const std::string problem = ValidateName(member.mName);
        if (!problem.empty()) return Fail(error, problem);
        // The reader's directory is keyed by the upper-cased name, so "a.txt" and "A.TXT" would
        // compete for one entry.
        if (!keys.insert(PakInterface::UpperCasePath(member.mName)).second) {
            return Fail(error, "two members named " + member.mName + " (letter case aside)");
        }
        std::error_code code;
        const std::uint64_t size = fs::file_size(platform::resolve_path(member.mSourcePath), code);
        if (code) return Fail(error, "cannot read " + member.mSourcePath + ": " + code.message());
        // One member "A.TXT" of 10 bytes brings the total to 9 + 14 + 5 + 10 = 38. Testing the
        // limit after each member also guarantees that the 32-bit cast of size below loses
        // nothing.
        total += kRecordOverhead + member.mName.size() + size;
        if (total > kMaxArchiveBytes) return Fail(error, "the archive would exceed 2 GiB");
        sizes.push_back(static_cast<std::uint32_t>(size));
    }

    platform::AtomicFile file(archivePath);
    if (!file.ok()) return Fail(error, file.error());
    ScrambledWriter out(file);
    bool ok = out.U32(kPakSignature) && out.U32(kPakVersion);
    for (std::size_t i = 0; ok && i < members.size(); ++i) {
        const PakMember& member = members[i];
        // Flag 0 announces another record. The length fits its single byte because ValidateName
        // capped it at 255. No data offset is stored, so positions follow from the sizes and the
        // order, and the data loop below must visit members in this same order.
        ok = out.U8(0) && out.U8(static_cast<std::uint8_t>(member.mName.size())) &&
             out.Bytes(member.mName.data(), member.mName.size()) && out.U32(sizes[i]) &&
             out.U64(member.mFileTime);
    }
    ok = ok && out.U8(kPakEndOfDirectory);

    std::vector<char> buffer(1 << 16);
    for (std::size_t i = 0; ok && i < members.size(); ++i) {
        std::FILE* source = OpenFileResolved(members[i].mSourcePath, "rb");
        if (!source) return Fail(error, "cannot open " + members[i].mSourcePath);
        std::uint64_t copied = 0;
        std::size_t got;
        while (ok && (got = std::fread(buffer.data(), 1, buffer.size(), source)) > 0) {
            copied += got;
            // A file that has grown stops the copy at the first chunk that passes its recorded
            // size, before that chunk is written.
            ok = copied <= sizes[i] && out.Bytes(buffer.data(), got);
        }
        std::fclose(source);
        // The directory already promised this size; a file that changed would break every
        // member after it.
        if (copied != sizes[i]) return Fail(error, members[i].mSourcePath + " changed while it was packed");
    }
    // The output's own error text is preferred; the generic message covers a failure that left
    // none.
    if (!ok) return Fail(error, file.error().empty() ? "cannot write " + archivePath : file.error());
    if (!file.commit()) return Fail(error, file.error());
    return true;
}

}  // namespace Lyra
