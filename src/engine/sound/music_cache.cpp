// The cached music file: written field by field, little-endian, and read back with every length
// checked against the bytes that remain.
#include "engine/sound/music_cache.hpp"

#include "engine/sound/little_endian_text.hpp"
#include "engine/sound/music_streams.hpp"

namespace Lyra {

namespace {

// Turns decoded samples and their source key into one RIFF string and parses such a string back.
// BuildCachedMusic fixes the chunk order as format, key, data, and ReadCachedMusic accepts only
// that order, so a change to one function has to be matched in the other. Parsing goes through
// Reader, a cursor whose number and skip rely on the caller having asked has first.
// CachedMusicPath only picks the file name; reading and writing the file is left to the caller.
constexpr char kMusicKeyTag[] = "key ";
constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::size_t kMaxKeyPathBytes = 1024;

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    // Subtracting from the size, rather than adding count to pos_, cannot overflow for a huge
    // count, but it needs pos_ never to pass the end.
    bool has(std::size_t count) const { return bytes_.size() - pos_ >= count; }
    bool tag(const char* expected) {
        if (!has(4) || bytes_.compare(pos_, 4, expected) != 0) return false;
        pos_ += 4;
        return true;
    }
    // Walks from the last byte down, so the bytes 34 12 (hex) give 0x12 and then 0x1234. It checks
    // no bounds itself.
    std::uint64_t number(int size) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes_[pos_ + static_cast<std::size_t>(i)]);
        pos_ += static_cast<std::size_t>(size);
        return value;
    }
    std::size_t pos() const { return pos_; }
    void skip(std::size_t count) { pos_ += count; }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

// The name "music/intro" under "c/" gives "c/cached/intro.wav", so cacheFolder must bring its own
// trailing separator. A name ending in a slash gives an empty result, which LoadCachedSample takes
// as "do not cache".
std::string CachedMusicPath(const std::string& cacheFolder, const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    if (fileName.empty() || fileName == "." || fileName == "..") return {};
    return cacheFolder + "cached/" + fileName + ".wav";
}

std::string BuildCachedMusic(const platform::PcmBuffer& pcm, const SoundSourceKey& key) {
    const std::string path = key.mPath.substr(0, kMaxKeyPathBytes);
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, kFormatChunkBytes);
    PutU16(body, kWavePcmFormat);
    PutU16(body, static_cast<std::uint16_t>(pcm.format.channels));
    PutU32(body, static_cast<std::uint32_t>(pcm.format.sample_rate));
    PutU32(body, static_cast<std::uint32_t>(pcm.format.sample_rate * pcm.format.block_align()));
    PutU16(body, static_cast<std::uint16_t>(pcm.format.block_align()));
    PutU16(body, static_cast<std::uint16_t>(pcm.format.bits_per_sample));
    body += kMusicKeyTag;
    // Covers the path length field, the path and four 8-byte numbers: a 20-byte path gives 4 + 20
    // + 32 = 56.
    PutU32(body, static_cast<std::uint32_t>(4 + path.size() + 32));
    PutU32(body, static_cast<std::uint32_t>(path.size()));
    body += path;
    PutU64(body, key.mFileTime);
    PutU64(body, key.mSize);
    PutU64(body, key.mContentHash);
    // Hashed from the samples being written; the mPcmHash in key is not used.
    PutU64(body, HashBytes(pcm.bytes.data(), pcm.bytes.size()));
    body += "data";
    PutU32(body, static_cast<std::uint32_t>(pcm.bytes.size()));
    body.append(reinterpret_cast<const char*>(pcm.bytes.data()), pcm.bytes.size());
    std::string out = "RIFF";
    // The body starts at "WAVE", so this is the file size less 8, which is what ReadCachedMusic
    // compares.
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// A failure can leave pcm.format and key already overwritten; pcm.bytes is assigned only after
// every check has passed.
bool ReadCachedMusic(const std::string& bytes, platform::PcmBuffer& pcm, SoundSourceKey& key, std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    Reader in(bytes);
    if (!in.has(12) || !in.tag("RIFF")) return fail("not a RIFF file");
    if (in.number(4) != bytes.size() - 8) return fail("the RIFF size is not the file's");
    // The 24 bytes asked for are the chunk's name, its length and its 16 bytes of format, which
    // covers the reads down to the bit depth.
    if (!in.tag("WAVE") || !in.has(8 + kFormatChunkBytes) || !in.tag("fmt ") || in.number(4) != kFormatChunkBytes) {
        return fail("no format chunk where the cache writes it");
    }
    if (in.number(2) != kWavePcmFormat) return fail("not PCM");
    pcm.format.channels = static_cast<int>(in.number(2));
    // The cap keeps a huge stored rate from turning negative in the cast to int.
    pcm.format.sample_rate = static_cast<int>(std::min<std::uint64_t>(in.number(4), 1u << 30));
    in.skip(6);  // bytes per second and block align follow from the rest
    pcm.format.bits_per_sample = static_cast<int>(in.number(2));
    if (!pcm.format.is_playable() || pcm.format.bits_per_sample != 16) return fail("not a layout the cache writes");

    if (!in.has(12) || !in.tag(kMusicKeyTag)) return fail("no source key");
    const std::uint64_t keyBytes = in.number(4);
    const std::uint64_t pathBytes = in.number(4);
    if (pathBytes > kMaxKeyPathBytes || keyBytes != 4 + pathBytes + 32 || !in.has(pathBytes + 32)) {
        return fail("damaged source key");
    }
    key.mPath = bytes.substr(in.pos(), pathBytes);
    in.skip(pathBytes);
    key.mFileTime = in.number(8);
    key.mSize = in.number(8);
    key.mContentHash = in.number(8);
    key.mPcmHash = in.number(8);

    if (!in.has(8) || !in.tag("data")) return fail("no data chunk");
    const std::uint64_t dataBytes = in.number(4);
    if (dataBytes != bytes.size() - in.pos()) return fail("the data chunk is not the rest of the file");
    // With 16-bit stereo a frame is 4 bytes, so 10 bytes of data leave 2 over and are refused.
    if (dataBytes == 0 || dataBytes % static_cast<std::uint64_t>(pcm.format.block_align()) != 0) {
        return fail("the data is not whole frames");
    }
    if (dataBytes / static_cast<std::uint64_t>(pcm.format.block_align()) > kMaxMusicFrames) return fail("too long");
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + in.pos());
    if (HashBytes(data, dataBytes) != key.mPcmHash) return fail("the samples are damaged");
    pcm.bytes.assign(data, data + dataBytes);
    return true;
}

}  // namespace Lyra
