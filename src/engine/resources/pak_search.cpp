// Names and searches of the archive file system: the lookup key of a requested name, and the
// wildcard search that reports archive members (and their folders) before files on disk.
#include "engine/resources/pak.hpp"

#include "engine/support/file_search.hpp"
#include "engine/support/paths.hpp"

#include <cctype>

// Turns requested names into directory keys and runs the wildcard searches of PakInterface. A
// search lives in one heap object: FindFirst normalises the pattern and creates it, FindNext
// advances it, FindClose frees it. Steps walk the sorted archive directory, resuming after the
// last matched key, until it yields nothing; then the disk is listed in one go and its results are
// handed out one by one. That switch is one-way, so archive matches come before disk matches.
struct PakFindData {
    std::string mPattern;                 // normalised
    bool mHasLastKey = false;
    std::string mLastKey;                 // key of the last archive match
    std::set<std::string> mFolders;       // folder names already reported
    bool mOnDisk = false;                 // the archive part is over
    std::vector<Lyra::FoundFile> mDiskMatches;
    std::size_t mNextDiskMatch = 0;
};

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The cast comes first because toupper is undefined for negative values, which bytes above 127
// become where char is signed.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// FILETIME counts 100 ns steps from 1601; the disk search gives seconds from 1970.
std::uint64_t UnixSecondsToFileTime(std::int64_t seconds) {
    // 11644473600 is the number of seconds from 1601 to 1970, added before scaling to 100 ns
    // steps: second 1 gives 116444736010000000.
    return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

bool NextDiskMatch(PakFindData* search, PakFindInfo* info) {
    if (search->mNextDiskMatch >= search->mDiskMatches.size()) return false;
    const Lyra::FoundFile& found = search->mDiskMatches[search->mNextDiskMatch++];
    *info = PakFindInfo{};
    info->mFileName = found.mName;
    info->mAttributes = found.mIsDirectory ? PakFindInfo::kAttributeDirectory : 0;
    info->mFileSizeLow = static_cast<std::uint32_t>(found.mSize);
    info->mLastWriteTime = UnixSecondsToFileTime(found.mLastWriteSeconds);
    info->mCreationTime = info->mLastWriteTime;
    info->mLastAccessTime = info->mLastWriteTime;
    return true;
}

// Sets mOnDisk before listing, so later FindNext calls bypass the archives even when the disk has
// no match.
bool StartDiskSearch(PakFindData* search, PakFindInfo* info) {
    search->mOnDisk = true;
    search->mDiskMatches = Lyra::SearchFiles(search->mPattern);
    search->mNextDiskMatch = 0;
    return NextDiskMatch(search, info);
}

}  // namespace

std::string NormalizePath(const std::string& path) {
    std::string rest = path;
    // An absolute path inside the current directory is looked up by its relative name.
    if (!rest.empty() && IsSeparator(rest[0])) {
        const std::string current = Lyra::AddTrailingSlash(Lyra::GetCurrentDir(), false);
        bool inside = rest.size() >= current.size();
        // Either separator matches the other and letter case is ignored; the size test above keeps
        // rest[i] in range.
        for (std::size_t i = 0; inside && i < current.size(); ++i) {
            const bool same = IsSeparator(current[i]) ? IsSeparator(rest[i])
                                                      : Upper(current[i]) == Upper(rest[i]);
            inside = same;
        }
        if (inside) rest.erase(0, current.size());
    }

    std::string out;
    bool previousWasSeparator = false;
    // Set after a ".." is folded: the output is then empty or already ends in a backslash, so the
    // separator that follows must not be written.
    bool skipSeparator = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (IsSeparator(c)) {
            if (!previousWasSeparator && !skipSeparator) out += '\\';
            // Set even for a dropped separator, so that a second ".." right after the first is
            // still recognised: "a/b/../../c" gives "C".
            previousWasSeparator = true;
            skipSeparator = false;
            continue;
        }
        // For "data/maps/../a.txt" the output is "DATA\MAPS\" here; it is cut back to "DATA\" and
        // ends as "DATA\A.TXT".
        if (c == '.' && previousWasSeparator && i + 1 < rest.size() && rest[i + 1] == '.') {
            // A ".." folds away the component written last, and its own separator.
            if (!out.empty() && out.back() == '\\') out.pop_back();
            const std::size_t cut = out.rfind('\\');
            out.erase(cut == std::string::npos ? 0 : cut + 1);
            ++i;
            previousWasSeparator = false;
            skipSeparator = true;
            continue;
        }
        previousWasSeparator = false;
        skipSeparator = false;
        out += Upper(c);
    }
    return out;
}

// Only the first star is a wildcard: text before it must start the key, and a further star stays a
// literal part of the tail. The tail ".*" accepts names without a dot too.
bool PakInterface::FindInArchives(PakFindData* search, PakFindInfo* info) {
    const std::string& pattern = search->mPattern;
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos) return false;
    const std::string prefix = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);

    // Resuming by key rather than by a stored iterator needs only the map's order; upper_bound
    // steps just past the last reported member.
    auto it = search->mHasLastKey ? mDirectory.upper_bound(search->mLastKey) : mDirectory.begin();
    for (; it != mDirectory.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0 || key.size() < prefix.size()) continue;
        std::string candidate = key.substr(prefix.size());
        bool isFolder = false;
        // A backslash left after the prefix means the member lies deeper, so its folder is
        // reported instead: for "DATA\*", the key "DATA\MAPS\A.TXT" yields "MAPS", and mFolders
        // keeps its other members from repeating it.
        const std::size_t slash = candidate.find('\\');
        if (slash != std::string::npos) {
            candidate.erase(slash);
            if (search->mFolders.count(candidate)) continue;
            isFolder = true;
        }
        // The tail is searched anywhere in the name, not only at its end.
        if (!tail.empty() && tail != ".*" && candidate.find(tail) == std::string::npos) continue;
        if (isFolder) search->mFolders.insert(candidate);

        *info = PakFindInfo{};
        info->mFileName = candidate;
        info->mFileSizeLow = it->second.mSize;
        info->mCreationTime = it->second.mFileTime;
        info->mLastAccessTime = it->second.mFileTime;
        info->mLastWriteTime = it->second.mFileTime;
        if (isFolder) info->mAttributes = PakFindInfo::kAttributeDirectory;
        search->mLastKey = key;
        search->mHasLastKey = true;
        return true;
    }
    return false;
}

// A non-null result belongs to the caller until it is passed to FindClose; a search without a
// match is freed here.
PakFindData* PakInterface::FindFirst(const std::string& pattern, PakFindInfo* info) {
    if (!info) return nullptr;
    auto* search = new PakFindData;
    search->mPattern = NormalizePath(pattern);
    if (FindInArchives(search, info) || StartDiskSearch(search, info)) return search;
    delete search;
    return nullptr;
}

bool PakInterface::FindNext(PakFindData* search, PakFindInfo* info) {
    if (!search || !info) return false;
    if (search->mOnDisk) return NextDiskMatch(search, info);
    return FindInArchives(search, info) || StartDiskSearch(search, info);
}

bool PakInterface::FindClose(PakFindData* search) {
    delete search;
    return true;
}
