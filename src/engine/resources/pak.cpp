// The archive file system: registration of archives, name lookup, and the stdio-like reads of
// archive members and real files. Archives are read into memory whole, so member reads are plain
// copies; every offset the directory gives is checked against the archive's size at registration.
#include "engine/resources/pak.hpp"

#include "engine/support/file_search.hpp"
#include "engine/support/strings.hpp"
#include "platform/paths.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::atomic<PakInterfaceBase*> gPakInterface{nullptr};

// Archive positions are ints in the file API, so an archive must fit in one.
constexpr std::uint64_t kMaxArchiveBytes = INT_MAX;

// Real names match without regard to the case of ASCII letters, whatever the locale.
std::string AsciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

bool IsReadMode(const std::string& mode) {
    const std::string lower = Lyra::StringToLower(mode);
    return lower == "r" || lower == "rb" || lower == "rt";
}

// Reads a whole real file, refusing anything that cannot be an archive of ours.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* file = Lyra::OpenFileResolved(path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && static_cast<std::uint64_t>(size) <= kMaxArchiveBytes &&
         std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = out.empty() || std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

// A cursor over an archive's descrambled bytes that never reads past the end.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::vector<std::uint8_t>& data) : mData(data) {}

    std::size_t Position() const { return mPos; }
    bool Has(std::size_t bytes) const { return mData.size() - mPos >= bytes; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(mData[mPos++] ^ kPakScramble); }
    std::uint32_t U32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return value;
    }
    std::uint64_t U64() {
        const std::uint64_t low = U32();
        return low | (static_cast<std::uint64_t>(U32()) << 32);
    }
    std::string Text(std::size_t length) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(Byte());
        return text;
    }

private:
    const std::vector<std::uint8_t>& mData;
    std::size_t mPos = 0;
};

struct DirectoryRecord {
    std::string name;
    std::uint32_t size;
    std::uint64_t fileTime;
    std::uint64_t offset;  // from the end of the directory
};

// Parses the header and directory; false on any structural fault, leaving nothing half-read.
bool ReadDirectory(const std::vector<std::uint8_t>& data, std::vector<DirectoryRecord>& records,
                   std::size_t& directoryEnd) {
    DirectoryReader reader(data);
    if (!reader.Has(8) || reader.U32() != kPakSignature || reader.U32() != kPakVersion) return false;
    std::uint64_t offset = 0;
    for (;;) {
        if (!reader.Has(1)) return false;  // the directory never ended
        if (reader.Byte() & kPakEndOfDirectory) break;
        if (!reader.Has(1)) return false;
        const std::size_t nameLength = reader.Byte();
        if (!reader.Has(nameLength + 4 + 8)) return false;
        DirectoryRecord record;
        record.name = reader.Text(nameLength);
        record.size = reader.U32();
        record.fileTime = reader.U64();
        record.offset = offset;
        offset += record.size;
        records.push_back(std::move(record));
    }
    directoryEnd = reader.Position();
    const std::uint64_t dataBytes = data.size() - directoryEnd;
    for (const DirectoryRecord& record : records) {
        if (record.offset + record.size > dataBytes) return false;
    }
    return true;
}

// A handle with neither a member nor a real file behind it (or none at all) reads as empty.
bool IsUsable(const PakFile* file) { return file && (file->mEntry || file->mFileHandle); }

int RealGetChar(std::FILE* file) {
    int c;
    do {
        c = std::fgetc(file);
    } while (c == '\r');
    return c;
}

// Characters from `next_char` up to and with a line feed, or length - 1 of them, ended by a zero;
// null when the file ended before a single one.
template <typename NextChar>
char* ReadLine(char* buffer, int length, NextChar next_char) {
    int stored = 0;
    bool atEnd = false;
    while (stored < length - 1) {
        const int c = next_char();
        if (c == EOF) {
            atEnd = true;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[stored] = '\0';
    return (atEnd && stored == 0) ? nullptr : buffer;
}

}  // namespace

PakInterfaceBase* GetPakInterface() {
    return gPakInterface.load(std::memory_order_acquire);
}

PakInterface::PakInterface() {
    PakInterfaceBase* expected = nullptr;
    gPakInterface.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

PakInterface::~PakInterface() {
    PakInterfaceBase* expected = this;
    gPakInterface.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

std::string PakInterface::UpperCasePath(const std::string& path) {
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool PakInterface::AddArchive(const std::string& path) {
    auto archive = std::make_unique<PakArchive>();
    archive->mPath = path;
    if (!ReadWholeFile(path, archive->mData)) return false;

    std::vector<DirectoryRecord> records;
    std::size_t directoryEnd = 0;
    if (!ReadDirectory(archive->mData, records, directoryEnd)) return false;

    PakArchive* owner = archive.get();
    mArchives.push_back(std::move(archive));

    // The archive itself stays reachable under its own name, as its whole scrambled-then-read file.
    PakEntry& self = mDirectory[UpperCasePath(path)];
    self = PakEntry{owner, path, 0, 0, static_cast<std::uint32_t>(owner->mData.size())};

    for (DirectoryRecord& record : records) {
        // A later entry of the same key replaces the earlier one in place, so open handles on the
        // old entry keep a valid (if different) member.
        PakEntry& entry = mDirectory[UpperCasePath(record.name)];
        entry.mArchive = owner;
        entry.mName = std::move(record.name);
        entry.mFileTime = record.fileTime;
        entry.mStartPos = directoryEnd + record.offset;
        entry.mSize = record.size;
    }
    return true;
}

PakFile* PakInterface::Open(const std::string& name, const std::string& mode) {
    if (IsReadMode(mode)) {
        auto found = mDirectory.find(NormalizePath(name));
        if (found != mDirectory.end()) {
            PakFile* file = new PakFile;
            file->mEntry = &found->second;
            return file;
        }
    }
    std::FILE* real = Lyra::OpenFileResolved(name, mode.c_str());
    if (!real) return nullptr;
    PakFile* file = new PakFile;
    file->mFileHandle = real;
    return file;
}

int PakInterface::Close(PakFile* file) {
    if (!file) return EOF;
    if (file->mFileHandle) std::fclose(file->mFileHandle);
    delete file;
    return 0;
}

int PakInterface::Seek(PakFile* file, long offset, int origin) {
    if (!IsUsable(file)) return -1;
    if (!file->mEntry) return std::fseek(file->mFileHandle, offset, origin);
    const std::int64_t size = file->mEntry->mSize;
    // Offsets come from the data being read and may be anything a long holds. Every result is
    // clamped into the member below, so an offset beyond twice any member's size can be cut down
    // first without changing where it lands, and the sums cannot overflow.
    constexpr std::int64_t kReach = std::int64_t{2} * UINT32_MAX;
    const std::int64_t step = std::clamp<std::int64_t>(offset, -kReach, kReach);
    std::int64_t position = file->mPos;
    if (origin == SEEK_SET) position = step;
    else if (origin == SEEK_CUR) position += step;
    else if (origin == SEEK_END) position = size + step;
    file->mPos = static_cast<int>(std::clamp<std::int64_t>(position, 0, size));
    return 0;
}

int PakInterface::Tell(PakFile* file) {
    if (!IsUsable(file)) return -1;
    if (!file->mEntry) return static_cast<int>(std::ftell(file->mFileHandle));
    return file->mPos;
}

int PakInterface::Read(void* buffer, int elementSize, int count, PakFile* file) {
    if (!IsUsable(file) || elementSize <= 0 || count <= 0) return 0;
    if (!file->mEntry) {
        return static_cast<int>(std::fread(buffer, static_cast<std::size_t>(elementSize),
                                           static_cast<std::size_t>(count), file->mFileHandle));
    }
    const PakEntry& entry = *file->mEntry;
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{entry.mSize} - file->mPos);
    const std::int64_t bytes = std::min<std::int64_t>(std::int64_t{elementSize} * count, left);
    const std::uint8_t* source = entry.mArchive->mData.data() + entry.mStartPos + file->mPos;
    auto* target = static_cast<std::uint8_t*>(buffer);
    for (std::int64_t i = 0; i < bytes; ++i) target[i] = source[i] ^ kPakScramble;
    file->mPos += static_cast<int>(bytes);
    return static_cast<int>(bytes / elementSize);
}

int PakInterface::GetChar(PakFile* file) {
    if (!IsUsable(file)) return EOF;
    if (!file->mEntry) return RealGetChar(file->mFileHandle);
    const PakEntry& entry = *file->mEntry;
    const std::uint8_t* data = entry.mArchive->mData.data() + entry.mStartPos;
    while (file->mPos >= 0 && static_cast<std::uint32_t>(file->mPos) < entry.mSize) {
        const int c = data[file->mPos++] ^ kPakScramble;
        if (c != '\r') return c;
    }
    return EOF;
}

std::uint16_t PakInterface::GetWideChar(PakFile* file) {
    if (!IsUsable(file)) return 0xFFFF;
    for (;;) {
        std::uint8_t bytes[2];
        if (Read(bytes, 2, 1, file) != 1) return 0xFFFF;
        const std::uint16_t unit = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        if (unit != 0x000D) return unit;
    }
}

int PakInterface::UngetChar(int character, PakFile* file) {
    if (!IsUsable(file)) return EOF;
    if (!file->mEntry) return std::ungetc(character, file->mFileHandle);
    // The member's byte is read again; the character itself is not stored.
    if (file->mPos > 0) --file->mPos;
    return character;
}

char* PakInterface::GetLine(char* buffer, int length, PakFile* file) {
    if (!IsUsable(file) || !buffer || length <= 0) return nullptr;
    return ReadLine(buffer, length, [this, file] { return GetChar(file); });
}

int PakInterface::AtEnd(PakFile* file) {
    if (!IsUsable(file)) return 1;
    if (!file->mEntry) return std::feof(file->mFileHandle);
    return file->mPos >= 0 && static_cast<std::uint32_t>(file->mPos) >= file->mEntry->mSize;
}

bool PakInterface::FileExists(const std::string& name) {
    return mDirectory.count(NormalizePath(name)) != 0 || Lyra::RealPathExists(name);
}

bool PakInterface::MayBeInArchives(const std::string& name) { return mDirectory.count(NormalizePath(name)) != 0; }

bool PakMissProbe::CertainlyMissing(const std::string& name) {
    PakInterfaceBase* pak = GetPakInterface();
    if (pak != nullptr && pak->MayBeInArchives(name)) return false;
    const std::size_t cut = name.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut == 0 ? 1 : cut);
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    if (file.empty() || file == "." || file == "..") return false;

    if (!mListed || folder != mFolder) {
        // The folder resolves as the whole name's leading components would, letter case included.
        namespace fs = std::filesystem;
        mFolder = folder;
        mListed = true;
        mFolderMissing = false;
        mListingUsable = false;
        mLowerNames.clear();
        const std::string resolved = folder.empty() ? std::string(".") : platform::resolve_path(folder);
        std::error_code error;
        const fs::file_status status = fs::status(resolved, error);
        if (status.type() == fs::file_type::not_found) {
            mFolderMissing = true;
        } else if (status.type() == fs::file_type::directory) {
            fs::directory_iterator it(resolved, error);
            for (; !error && it != fs::directory_iterator(); it.increment(error))
                mLowerNames.push_back(AsciiLower(it->path().filename().string()));
            mListingUsable = !error;
        } else if (status.type() != fs::file_type::none && status.type() != fs::file_type::unknown) {
            mFolderMissing = true;  // a file where the folder should be: nothing opens beneath it
        }
    }
    if (mFolderMissing) return true;
    if (!mListingUsable) return false;
    return std::find(mLowerNames.begin(), mLowerNames.end(), AsciiLower(file)) == mLowerNames.end();
}

// ---- The API every reader calls ----------------------------------------------------------------

PakFile* PakOpen(const std::string& name, const std::string& mode) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->Open(name, mode);
    std::FILE* real = Lyra::OpenFileResolved(name, mode.c_str());
    if (!real) return nullptr;
    PakFile* file = new PakFile;
    file->mFileHandle = real;
    return file;
}

int PakClose(PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->Close(file);
    if (!file) return EOF;
    const int result = file->mFileHandle ? std::fclose(file->mFileHandle) : 0;
    delete file;
    return result;
}

// Without a published instance only real files exist, so each call is its C runtime twin; the
// character reads skip carriage returns exactly as they do with an instance.
int PakSeek(PakFile* file, long offset, int origin) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->Seek(file, offset, origin);
    return (file && file->mFileHandle) ? std::fseek(file->mFileHandle, offset, origin) : -1;
}

int PakTell(PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->Tell(file);
    return (file && file->mFileHandle) ? static_cast<int>(std::ftell(file->mFileHandle)) : -1;
}

int PakRead(void* buffer, int elementSize, int count, PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->Read(buffer, elementSize, count, file);
    if (!file || !file->mFileHandle || elementSize <= 0 || count <= 0) return 0;
    return static_cast<int>(std::fread(buffer, static_cast<std::size_t>(elementSize),
                                       static_cast<std::size_t>(count), file->mFileHandle));
}

int PakGetChar(PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->GetChar(file);
    return (file && file->mFileHandle) ? RealGetChar(file->mFileHandle) : EOF;
}

std::uint16_t PakGetWideChar(PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->GetWideChar(file);
    if (!file || !file->mFileHandle) return 0xFFFF;
    for (;;) {
        const int low = std::fgetc(file->mFileHandle);
        const int high = low == EOF ? EOF : std::fgetc(file->mFileHandle);
        if (high == EOF) return 0xFFFF;
        const std::uint16_t unit = static_cast<std::uint16_t>(low | (high << 8));
        if (unit != 0x000D) return unit;
    }
}

int PakUngetChar(int character, PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->UngetChar(character, file);
    return (file && file->mFileHandle) ? std::ungetc(character, file->mFileHandle) : EOF;
}

char* PakGetLine(char* buffer, int length, PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->GetLine(buffer, length, file);
    if (!file || !file->mFileHandle || !buffer || length <= 0) return nullptr;
    return ReadLine(buffer, length, [file] { return RealGetChar(file->mFileHandle); });
}

int PakAtEnd(PakFile* file) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->AtEnd(file);
    return (file && file->mFileHandle) ? std::feof(file->mFileHandle) : 1;
}

bool PakFileExists(const std::string& name) {
    if (PakInterfaceBase* pak = GetPakInterface()) return pak->FileExists(name);
    return Lyra::RealPathExists(name);
}

bool PakReadAll(const std::string& name, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    PakFile* file = PakOpen(name, "rb");
    if (file == nullptr) return false;
    char chunk[16384];
    bool fits = true;
    for (;;) {
        const int got = PakRead(chunk, 1, static_cast<int>(sizeof chunk), file);
        if (got <= 0) break;
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size()) {
            fits = false;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    PakClose(file);
    return fits;
}
