// The read-only file system through which every engine data file is read: members of registered
// archives first, real files on disk otherwise, behind stdio-like calls. One instance is published
// process-wide; the Pak* functions below go to it, or straight to the C runtime while none is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One registered archive, held in memory whole for the life of its PakInterface.
struct PakArchive {
    std::string mPath;
    std::vector<std::uint8_t> mData;  // as stored, still scrambled
};

// One member of an archive, as its directory describes it.
struct PakEntry {
    PakArchive* mArchive = nullptr;
    std::string mName;              // as stored in the directory
    std::uint64_t mFileTime = 0;    // 100 ns units since 1601-01-01, as stored
    std::uint64_t mStartPos = 0;    // absolute offset of the member's data in the archive
    std::uint32_t mSize = 0;
};

// An open file: an archive member (entry set) or a real file (FILE set), never both.
struct PakFile {
    PakEntry* mEntry = nullptr;
    int mPos = 0;                  // read position within the member
    std::FILE* mFileHandle = nullptr;
};

// What a directory search reports for one match.
struct PakFindInfo {
    static constexpr std::uint32_t kAttributeDirectory = 0x10;

    std::string mFileName;          // archive matches are reported upper-cased
    std::uint32_t mAttributes = 0;
    std::uint32_t mFileSizeLow = 0;
    std::uint64_t mCreationTime = 0;  // FILETIME units, as the archive stores them
    std::uint64_t mLastAccessTime = 0;
    std::uint64_t mLastWriteTime = 0;
};

// The state of one directory search; null stands for a search that found nothing.
struct PakFindData;

// Signature and version of the archive format; kPakScramble is XOR-ed into every stored byte.
constexpr std::uint32_t kPakSignature = 0xBAC04AC0u;
constexpr std::uint32_t kPakVersion = 0;
constexpr std::uint8_t kPakScramble = 0xF7;
// A flag byte with this bit set ends an archive's directory.
constexpr std::uint8_t kPakEndOfDirectory = 0x80;

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;

    // Modes "r", "rb" and "rt" look in the archives first; anything else is a real file.
    virtual PakFile* Open(const std::string& name, const std::string& mode) = 0;
    virtual int Close(PakFile* file) = 0;
    // origin: 0 start, 1 current, 2 end (as SEEK_SET, SEEK_CUR, SEEK_END).
    virtual int Seek(PakFile* file, long offset, int origin) = 0;
    virtual int Tell(PakFile* file) = 0;
    // Whole elements read; the position advances by every byte copied.
    virtual int Read(void* buffer, int elementSize, int count, PakFile* file) = 0;
    // Next byte 0..255, carriage returns skipped; -1 at the end.
    virtual int GetChar(PakFile* file) = 0;
    // Next little-endian 16-bit unit, 0x000D skipped; 0xFFFF at the end.
    virtual std::uint16_t GetWideChar(PakFile* file) = 0;
    virtual int UngetChar(int character, PakFile* file) = 0;
    // Up to length - 1 bytes through the first line feed, zero-terminated; null at the end.
    virtual char* GetLine(char* buffer, int length, PakFile* file) = 0;
    virtual int AtEnd(PakFile* file) = 0;
    virtual bool FileExists(const std::string& name) = 0;
    // False only when no archive holds the name; an instance that cannot tell answers true.
    virtual bool MayBeInArchives(const std::string&) { return true; }
    // Archive matches first, then the disk; null when nothing matches.
    virtual PakFindData* FindFirst(const std::string& pattern, PakFindInfo* info) = 0;
    virtual bool FindNext(PakFindData* search, PakFindInfo* info) = 0;
    virtual bool FindClose(PakFindData* search) = 0;

    // The names the core library's stream buffer calls these by.
    PakFile* OpenFile(const std::string& name, const std::string& mode) { return Open(name, mode); }
    int CloseFile(PakFile* file) { return Close(file); }
    int SeekFile(PakFile* file, long offset, int origin) { return Seek(file, offset, origin); }
    int TellFile(PakFile* file) { return Tell(file); }
    int ReadData(void* buffer, int elementSize, int count, PakFile* file) {
        return Read(buffer, elementSize, count, file);
    }
};

class PakInterface : public PakInterfaceBase {
public:
    // Publishes itself unless another instance is already published.
    PakInterface();
    // Withdraws its publication so that nobody calls a destroyed instance.
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Registers an archive; false (and nothing registered) when the file is missing, is not an
    // archive of this format, or its directory is truncated or points past the file's end.
    bool AddArchive(const std::string& path);

    // The directory key of a name: byte-wise upper case, separators untouched.
    static std::string UpperCasePath(const std::string& path);

    PakFile* Open(const std::string& name, const std::string& mode) override;
    int Close(PakFile* file) override;
    int Seek(PakFile* file, long offset, int origin) override;
    int Tell(PakFile* file) override;
    int Read(void* buffer, int elementSize, int count, PakFile* file) override;
    int GetChar(PakFile* file) override;
    std::uint16_t GetWideChar(PakFile* file) override;
    int UngetChar(int character, PakFile* file) override;
    char* GetLine(char* buffer, int length, PakFile* file) override;
    int AtEnd(PakFile* file) override;
    bool FileExists(const std::string& name) override;
    bool MayBeInArchives(const std::string& name) override;
    PakFindData* FindFirst(const std::string& pattern, PakFindInfo* info) override;
    bool FindNext(PakFindData* search, PakFindInfo* info) override;
    bool FindClose(PakFindData* search) override;

private:
    bool FindInArchives(PakFindData* search, PakFindInfo* info);

    std::map<std::string, PakEntry> mDirectory;  // keyed by UpperCasePath of the stored name
    std::vector<std::unique_ptr<PakArchive>> mArchives;
};

// The lookup key of a requested name: separators become single backslashes, leading "." and ".."
// components are folded, letters are upper-cased; a path inside the current directory becomes
// relative to it.
std::string NormalizePath(const std::string& path);

// The published instance, or null while none is.
PakInterfaceBase* GetPakInterface();

// The pak-aware file API: the published instance serves each call; without one, the C runtime
// does (real files only).
PakFile* PakOpen(const std::string& name, const std::string& mode);
int PakClose(PakFile* file);
int PakSeek(PakFile* file, long offset, int origin);
int PakTell(PakFile* file);
int PakRead(void* buffer, int elementSize, int count, PakFile* file);
int PakGetChar(PakFile* file);
std::uint16_t PakGetWideChar(PakFile* file);
int PakUngetChar(int character, PakFile* file);
char* PakGetLine(char* buffer, int length, PakFile* file);
int PakAtEnd(PakFile* file);
bool PakFileExists(const std::string& name);
// The whole file's bytes, read through the published instance like every data file; false when it
// cannot be opened or holds more than maxBytes.
bool PakReadAll(const std::string& name, std::string& bytes, std::size_t maxBytes);

// Rules out, cheaply, names that no read open could find, for a caller that tries many names in
// turn: the archives' directory first, then one listing per real folder, kept for the probe's
// life. A name it does not rule out must still be opened, so what the opens find is unchanged.
class PakMissProbe {
public:
    bool CertainlyMissing(const std::string& name);

private:
    std::string mFolder;
    bool mListed = false;
    bool mFolderMissing = false;      // the folder does not exist: nothing in it does
    bool mListingUsable = false;      // mLowerNames holds every entry of the folder
    std::vector<std::string> mLowerNames;
};
