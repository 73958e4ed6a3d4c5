// Cache paths, source keys and the cached copy's bytes, written field by field little-endian.
#include "engine/sound/sound_cache.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "engine/resources/pak.hpp"
#include "engine/sound/little_endian_text.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

// Seconds from 1601-01-01 (where FILETIME counts from) to 1970-01-01.
constexpr std::uint64_t kFileTimeEpochOffsetSeconds = 11644473600ull;
// FILETIME counts in steps of 100 ns, so one second is ten million of them.
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ull;

// Splits the name at both kinds of slash and compares whole components, so "a/../b" is caught
// while "a..b" passes.
bool HasParentComponent(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::string component = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component == "..") return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string CachedSoundPath(const std::string& cacheFolder, const std::string& name) {
    // The length test comes first, so that name[0] and name[1] are in range when they are read.
    const bool relative = name.size() > 2 && name[0] != '\\' && name[0] != '/' && name[1] != ':';
    if (!relative || HasParentComponent(name)) return std::string();
    // The folder must already end in a separator, since "cached/" is appended directly: folder
    // "c/" and name "fx\hit" give "c/cached/fx/hit.wav".
    return cacheFolder + "cached/" + platform::to_forward_slashes(name) + ".wav";
}

bool GetSourceFileTime(const std::string& path, std::uint64_t& fileTime) {
    fileTime = 0;
    struct stat info {};
    if (::stat(platform::resolve_path(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A time before 1601 has no FILETIME value and the unsigned sum below would wrap. The file
    // does exist, so the answer is true with time 0.
    if (info.st_mtim.tv_sec < -static_cast<std::int64_t>(kFileTimeEpochOffsetSeconds)) return true;
    // A time before 1970 is negative, yet the unsigned sum still comes out right: -1 second
    // becomes 11644473599.
    fileTime = (static_cast<std::uint64_t>(info.st_mtim.tv_sec) + kFileTimeEpochOffsetSeconds) * kFileTimeUnitsPerSecond +
               static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100;
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxSize) {
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return std::nullopt;
    std::optional<std::string> bytes;
    if (PakSeek(file, 0, SEEK_END) == 0) {
        const int size = PakTell(file);
        if (size >= 0 && static_cast<std::size_t>(size) <= maxSize && PakSeek(file, 0, SEEK_SET) == 0) {
            std::string content(static_cast<std::size_t>(size), '\0');
            // An empty file succeeds with an empty string without a read. A short read leaves
            // `bytes` unset, so the caller gets nullopt and not a partial file.
            if (size == 0 || PakRead(content.data(), 1, size, file) == size) bytes = std::move(content);
        }
    }
    PakClose(file);
    return bytes;
}

SoundSourceKey KeyOfSource(const std::string& path, const std::string& bytes) {
    SoundSourceKey key;
    key.mPath = path.substr(0, kMaxDependencyPathLength);
    // The result can be ignored because a failed call leaves the time at 0. The PCM hash is not
    // filled in here; BuildCachedSound computes it from the samples.
    GetSourceFileTime(path, key.mFileTime);
    key.mSize = bytes.size();
    key.mContentHash = HashBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return key;
}

std::string BuildCachedSound(const platform::PcmBuffer& pcm, const SoundSourceKey& key) {
    const std::string path = key.mPath.substr(0, kMaxDependencyPathLength);
    const auto dataSize = static_cast<std::uint32_t>(pcm.bytes.size());
    const std::uint32_t dependencySize = static_cast<std::uint32_t>(path.size()) + 10;
    const std::uint32_t keySize = 24;
    // Counts everything after the RIFF size field. A 20-character path and 1000 bytes of PCM give
    // 4 + 24 + 38 + 32 + 9 + 1008 = 1115.
    const std::uint32_t riffSize = 4 + (8 + 16) + (8 + dependencySize) + (8 + keySize) + (8 + 1) + (8 + dataSize);

    std::string out;
    out.reserve(12 + riffSize);
    out += kRiffTag;
    PutU32(out, riffSize);
    out += kWaveTag;
    out += kFormatTag;
    PutU32(out, 16);
    PutU16(out, kWavePcmFormat);
    PutU16(out, static_cast<std::uint16_t>(pcm.format.channels));
    PutU32(out, static_cast<std::uint32_t>(pcm.format.sample_rate));
    PutU32(out, static_cast<std::uint32_t>(pcm.format.block_align() * pcm.format.sample_rate));
    PutU16(out, static_cast<std::uint16_t>(pcm.format.block_align()));
    PutU16(out, static_cast<std::uint16_t>(pcm.format.bits_per_sample));
    out += kDependencyTag;
    PutU32(out, dependencySize);
    PutU16(out, static_cast<std::uint16_t>(path.size()));
    out += path;
    PutU64(out, key.mFileTime);
    out += kKeyTag;
    PutU32(out, keySize);
    PutU64(out, key.mSize);
    PutU64(out, key.mContentHash);
    // Hashed before scrambling, so it matches the PCM that DecodeWaveFile hands back after
    // unscrambling.
    PutU64(out, HashBytes(pcm.bytes.data(), pcm.bytes.size()));
    // This chunk must precede "data": the decoder stops at the data chunk and uses the scramble
    // byte it has read by then.
    out += kScrambleTag;
    PutU32(out, 1);
    out.push_back(static_cast<char>(kCachedSoundScramble));
    out += kDataTag;
    PutU32(out, dataSize);
    for (std::uint8_t byte : pcm.bytes) out.push_back(static_cast<char>(byte ^ kCachedSoundScramble));
    return out;
}

}  // namespace Lyra
