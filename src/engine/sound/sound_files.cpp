// The sound decoders over bytes in memory. WAVE and AU are read here field by field through a
// bounded cursor; Ogg Vorbis goes through Tremor with read callbacks over the same bytes, MP3
// through mpg123 fed the whole file. Each result is whole frames of mono or stereo PCM.
#include "engine/sound/sound_files.hpp"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Lyra {

namespace {

// A read position over the file's bytes that never passes its end.
class ByteCursor {
public:
    // The bytes are borrowed and must outlive the cursor. Every move keeps mPos at or below mSize,
    // which is what stops the subtraction in Remaining from wrapping.
    ByteCursor(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::size_t Position() const { return mPos; }
    std::size_t Remaining() const { return mSize - mPos; }
    const std::uint8_t* Here() const { return mData + mPos; }
    // Compares the count with what is left instead of adding it to the position first, so a huge
    // count cannot wrap. On failure the position stays where it was.
    bool Skip(std::uint64_t count) {
        if (count > Remaining()) return false;
        mPos += static_cast<std::size_t>(count);
        return true;
    }
    bool SeekTo(std::uint64_t position) {
        if (position > mSize) return false;
        mPos = static_cast<std::size_t>(position);
        return true;
    }
    // Copies four characters and ends them with a zero, so the caller can compare the tag with
    // strcmp; this is why the buffer holds five.
    bool Tag(char out[5]) {
        if (Remaining() < 4) return false;
        std::memcpy(out, Here(), 4);
        out[4] = '\0';
        mPos += 4;
        return true;
    }
    bool U8(std::uint8_t& value) {
        if (Remaining() < 1) return false;
        value = mData[mPos++];
        return true;
    }
    bool U16LE(std::uint16_t& value) { return Little(value, 2); }
    bool U32LE(std::uint32_t& value) { return Little(value, 4); }
    bool U64LE(std::uint64_t& value) { return Little(value, 8); }
    bool U32BE(std::uint32_t& value) {
        if (Remaining() < 4) return false;
        // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24
        // would not fit a signed int.
        value = static_cast<std::uint32_t>(mData[mPos]) << 24 | static_cast<std::uint32_t>(mData[mPos + 1]) << 16 |
                static_cast<std::uint32_t>(mData[mPos + 2]) << 8 | mData[mPos + 3];
        mPos += 4;
        return true;
    }

private:
    // Builds the value from the highest byte down: the bytes 34 12 give 0x12 first, then 0x1234.
    // When too few bytes remain, neither the value nor the position changes.
    template <typename T>
    bool Little(T& value, int bytes) {
        if (Remaining() < static_cast<std::size_t>(bytes)) return false;
        value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = static_cast<T>(value << 8 | mData[mPos + i]);
        mPos += static_cast<std::size_t>(bytes);
        return true;
    }

    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

// A failed result carries only its reason; partly decoded sound is dropped with the decoder's own
// result. Finish is the one place here that sets `ok`.
SoundDecodeResult Failure(std::string reason) {
    SoundDecodeResult result;
    result.error = std::move(reason);
    return result;
}

// The decoded bytes cut to whole frames; fails for a format the mixer cannot play.
SoundDecodeResult Finish(SoundDecodeResult result) {
    platform::PcmBuffer& pcm = result.sound.mPcm;
    if (!pcm.format.is_playable()) {
        return Failure("unsupported format: " + std::to_string(pcm.format.channels) + " channels, " +
                       std::to_string(pcm.format.bits_per_sample) + " bits, " +
                       std::to_string(pcm.format.sample_rate) + " Hz");
    }
    // Drops a trailing partial frame: 1003 bytes of 16-bit stereo, at 4 bytes a frame, become
    // 1000.
    pcm.bytes.resize(pcm.frames() * static_cast<std::size_t>(pcm.format.block_align()));
    result.ok = true;
    return result;
}

// --- Ogg Vorbis: Tremor reads through these callbacks over the bytes in memory ---

struct MemoryStream {
    // A borrowed view of the file that Tremor gets as its data source. `pos` stays within 0 to
    // `size`, which the subtraction in OggRead relies on.
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Follows fread's contract: it returns the number of whole items copied, and 0 at the end. With 10
// bytes left and items of 4 bytes it copies 8 and returns 2. The zero-size test guards the
// division.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const std::size_t wanted = std::min(count, (stream->size - stream->pos) / size);
    std::memcpy(out, stream->data + stream->pos, wanted * size);
    stream->pos += wanted * size;
    return wanted;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(stream->pos);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(stream->size);
    // Bounding the offset by the stream size first means that adding it to the base below cannot
    // overflow. An offset of exactly minus the size is allowed, as it reaches the start from
    // SEEK_END.
    if (offset > static_cast<ogg_int64_t>(stream->size) || offset < -static_cast<ogg_int64_t>(stream->size)) return -1;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(stream->size)) return -1;
    stream->pos = static_cast<std::size_t>(target);
    return 0;
}

// Tremor seeks to the end and asks for the position to learn the stream's length, so this must
// agree with OggSeek.
long OggTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

// The bytes are the caller's, so there is nothing to close.
int OggClose(void*) { return 0; }

// ov_clear releases what the decoder holds inside the structure but not the structure itself,
// which DecodeOggFile allocates with new.
struct OggFileCloser {
    void operator()(OggVorbis_File* file) const {
        ov_clear(file);
        delete file;
    }
};

struct Mpg123Closer {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

// This is 64-bit FNV-1a: xor the byte in, then multiply, with overflow wrapping. Cached copies
// store these values, so a change to the steps or constants would make the keys already on disk
// stop matching. Empty input returns the starting value.
std::uint64_t HashBytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::int16_t MuLawToSample(std::uint8_t byte) {
    // G.711: the byte is stored inverted; sign, a three-bit exponent and a four-bit mantissa.
    const std::uint8_t inverted = static_cast<std::uint8_t>(~byte);
    const int exponent = (inverted >> 4) & 0x07;
    const int mantissa = inverted & 0x0F;
    // The bias 0x84 is added before the shift and taken off after it. Byte 0xFF inverts to 0 and
    // gives 132 - 132 = 0. Byte 0x00 inverts to 0xFF, with exponent 7 and mantissa 15: (120 + 132)
    // * 128 - 132 = 32124, negated by the sign bit.
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<std::int16_t>((inverted & 0x80) != 0 ? -magnitude : magnitude);
}

// Whether four printable characters, a chunk's tag, stand at this position of the file.
bool IsChunkTagAt(const std::uint8_t* data, std::size_t size, std::uint64_t position) {
    // The position may lie past the end, so it is checked before the subtraction, which would
    // otherwise wrap.
    if (position > size || size - position < 4) return false;
    return std::all_of(data + position, data + position + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// Walks the chunks in file order and returns at the first "data" chunk, so format, source key and
// scramble byte count only when they stand before it. The walk is bounded by the buffer, not by
// the size in the RIFF header.
SoundDecodeResult DecodeWaveFile(const std::uint8_t* data, std::size_t size) {
    ByteCursor in(data, size);
    char tag[5];
    std::uint32_t riffSize = 0;
    if (!in.Tag(tag) || std::strcmp(tag, kRiffTag) != 0) return Failure("not a RIFF file");
    if (!in.U32LE(riffSize) || !in.Tag(tag) || std::strcmp(tag, kWaveTag) != 0) return Failure("not a WAVE file");

    SoundDecodeResult result;
    DecodedSound& sound = result.sound;
    // A "data" chunk before any "fmt " chunk is read in this format.
    sound.mPcm.format = {1, 22050, 16};
    std::uint8_t scramble = 0;
    std::uint32_t chunkSize = 0;
    while (in.Remaining() > 0) {
        // Fewer than eight bytes left cannot hold a chunk header; the walk then ends as if the
        // file had no data chunk.
        if (!in.Tag(tag) || !in.U32LE(chunkSize)) break;
        // The next chunk is found from this position and the chunk's size, not from how far the
        // fields were read, so extra bytes in a longer format chunk are skipped.
        const std::size_t chunkStart = in.Position();
        if (std::strcmp(tag, kFormatTag) == 0) {
            std::uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
            std::uint32_t rate = 0, bytesPerSecond = 0;
            if (chunkSize < 16 || !in.U16LE(formatTag) || !in.U16LE(channels) || !in.U32LE(rate) ||
                !in.U32LE(bytesPerSecond) || !in.U16LE(blockAlign) || !in.U16LE(bits)) {
                return Failure("truncated format chunk");
            }
            if (formatTag != kWavePcmFormat) return Failure("format tag " + std::to_string(formatTag) + " is not PCM");
            // The rate is capped before the cast so that it cannot turn negative as an int;
            // whether the format is playable is decided in Finish.
            sound.mPcm.format = {channels, static_cast<int>(std::min<std::uint32_t>(rate, 1u << 30)), bits};
        } else if (std::strcmp(tag, kDependencyTag) == 0) {
            std::uint16_t length = 0;
            if (!in.U16LE(length)) return Failure("truncated dependency chunk");
            const std::size_t kept = std::min<std::size_t>(length, kMaxDependencyPathLength);
            if (in.Remaining() < kept) return Failure("truncated dependency chunk");
            // The stored path has a length and no terminating zero, so it is copied by count.
            sound.mSourceKey.mPath.assign(reinterpret_cast<const char*>(in.Here()), kept);
            if (!in.Skip(kept) || !in.U64LE(sound.mSourceKey.mFileTime)) return Failure("truncated dependency chunk");
            sound.mHasDependency = true;
        } else if (std::strcmp(tag, kKeyTag) == 0) {
            // The key is only recorded here. Nothing in the decoder compares the hashes with the
            // sound, so a caller that relies on them has to do so.
            if (!in.U64LE(sound.mSourceKey.mSize) || !in.U64LE(sound.mSourceKey.mContentHash) ||
                !in.U64LE(sound.mSourceKey.mPcmHash)) {
                return Failure("truncated key chunk");
            }
            sound.mHasKey = true;
        } else if (std::strcmp(tag, kScrambleTag) == 0) {
            if (!in.U8(scramble)) return Failure("truncated scramble chunk");
        } else if (std::strcmp(tag, kDataTag) == 0) {
            // Both size checks come before the copy, so a false chunk size neither reads past the
            // buffer nor causes a huge allocation.
            if (chunkSize > in.Remaining()) return Failure("the data chunk runs past the end of the file");
            if (chunkSize > kMaxDecodedSoundBytes) return Failure("the data chunk is too large");
            sound.mPcm.bytes.assign(in.Here(), in.Here() + chunkSize);
            // Applying the same xor twice restores the byte: 0x10 is stored as 0x4A under 0x5A and
            // comes back as 0x10. Files without a scramble chunk keep the value 0 and are left as
            // they are.
            if (scramble != 0) {
                for (std::uint8_t& byte : sound.mPcm.bytes) byte ^= scramble;
            }
            return Finish(std::move(result));
        }
        // RIFF pads a chunk of odd size with one byte, but the cached copies are written without
        // it: the next chunk is where a tag stands, right after the chunk or one byte later.
        const std::uint64_t unpadded = static_cast<std::uint64_t>(chunkStart) + chunkSize;
        // The one-byte scramble chunk of a cached copy needs this. If its content is at 100, the
        // next tag stands at 101 and is taken there; in a padded file 101 holds a zero byte, which
        // is not printable, so the walk goes to 102.
        const bool padded = (chunkSize & 1u) != 0 && !IsChunkTagAt(data, size, unpadded);
        if (!in.SeekTo(padded ? unpadded + 1 : unpadded)) break;
    }
    return Failure("no data chunk");
}

SoundDecodeResult DecodeAuFile(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t kMuLaw = 1, kLinear8 = 2, kLinear16 = 3;
    // The data size field's "unknown": the data runs to the end of the file.
    constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
    ByteCursor in(data, size);
    char tag[5];
    if (!in.Tag(tag) || std::strcmp(tag, ".snd") != 0) return Failure("not an AU file");
    std::uint32_t headerSize = 0, dataSize = 0, encoding = 0, rate = 0, channels = 0;
    if (!in.U32BE(headerSize) || !in.U32BE(dataSize) || !in.U32BE(encoding) || !in.U32BE(rate) ||
        !in.U32BE(channels)) {
        return Failure("truncated AU header");
    }
    // The position is now 24, the tag and five fields. A smaller header size would place the
    // samples inside the header; a larger one skips the text that may follow the fields.
    if (headerSize < in.Position() || !in.SeekTo(headerSize)) return Failure("the AU header size is outside the file");
    // The cap keeps the real length representable in 32 bits and distinct from the "unknown" mark.
    if (dataSize == kUnknownSize) dataSize = static_cast<std::uint32_t>(std::min<std::size_t>(in.Remaining(), kUnknownSize - 1));
    if (dataSize > in.Remaining()) return Failure("the AU data runs past the end of the file");
    if (encoding != kMuLaw && encoding != kLinear8 && encoding != kLinear16) {
        return Failure("AU encoding " + std::to_string(encoding) + " is not supported");
    }
    // Mu-law packs each sample in one byte and expands to two; the linear encodings keep their
    // size.
    const std::size_t outputSize = encoding == kMuLaw ? std::size_t{dataSize} * 2 : dataSize;
    if (outputSize > kMaxDecodedSoundBytes) return Failure("the AU data is too large");
    // These bounds make the casts to int below exact.
    if (channels > 2 || rate > 1u << 30) return Failure("unsupported AU format");

    SoundDecodeResult result;
    platform::PcmBuffer& pcm = result.sound.mPcm;
    pcm.format = {static_cast<int>(channels), static_cast<int>(rate), encoding == kLinear8 ? 8 : 16};
    pcm.bytes.resize(outputSize);
    const std::uint8_t* source = in.Here();
    switch (encoding) {
        case kMuLaw:
            for (std::size_t i = 0; i < dataSize; ++i) {
                // The cast to unsigned keeps the bit pattern, so the shift below takes the plain
                // high byte: -2 is 0xFFFE and is stored as FE FF.
                const auto sample = static_cast<std::uint16_t>(MuLawToSample(source[i]));
                pcm.bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
                pcm.bytes[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
            }
            break;
        case kLinear8:
            // AU's 8-bit samples are signed; ours are unsigned around 128.
            for (std::size_t i = 0; i < dataSize; ++i) pcm.bytes[i] = static_cast<std::uint8_t>(source[i] ^ 0x80);
            break;
        default:
            // Big-endian 16-bit, turned little-endian; a last odd byte is dropped with the frame.
            for (std::size_t i = 0; i + 1 < dataSize; i += 2) {
                pcm.bytes[i] = source[i + 1];
                pcm.bytes[i + 1] = source[i];
            }
            break;
    }
    return Finish(std::move(result));
}

SoundDecodeResult DecodeOggFile(const std::uint8_t* data, std::size_t size) {
    // Declared before `file` so that it is destroyed after it: ov_clear still passes this source
    // to the close callback.
    MemoryStream stream{data, size, 0};
    const ov_callbacks callbacks{&OggRead, &OggSeek, &OggClose, &OggTell};
    std::unique_ptr<OggVorbis_File, OggFileCloser> file(new OggVorbis_File{});
    if (ov_open_callbacks(&stream, file.get(), nullptr, 0, callbacks) != 0) {
        // A failed open leaves nothing to clear.
        delete file.release();
        return Failure("not an Ogg Vorbis stream");
    }
    const vorbis_info* info = ov_info(file.get(), -1);
    if (info == nullptr) return Failure("the Ogg Vorbis stream has no header");
    // Copied out now, because the layout of the first part is what each later part is compared
    // with in the read loop.
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels < 1 || channels > 2 || rate < 1 || rate > platform::kMaxVoiceFrequencyHz) {
        return Failure("unsupported Ogg Vorbis format");
    }
    // Tremor counts the samples per channel over the whole stream here, and reports an error as a
    // negative number.
    const ogg_int64_t total = ov_pcm_total(file.get(), -1);
    if (total <= 0) return Failure("the Ogg Vorbis stream has no length");
    // Divides the limit instead of multiplying the total, so a huge claimed length cannot overflow
    // the product on the next step.
    if (static_cast<std::uint64_t>(total) > kMaxDecodedSoundBytes / 2 / static_cast<std::uint64_t>(channels)) {
        return Failure("the Ogg Vorbis stream is too long");
    }
    const std::size_t expected = static_cast<std::size_t>(total) * static_cast<std::size_t>(channels) * 2;

    SoundDecodeResult result;
    platform::PcmBuffer& pcm = result.sound.mPcm;
    pcm.format = {channels, static_cast<int>(rate), 16};
    pcm.bytes.resize(expected);
    std::size_t filled = 0;
    while (filled < expected) {
        int section = 0;
        // ov_read takes its size as an int and may return far less than asked, so the loop asks
        // for at most 65536 bytes and goes on from what arrived.
        const int ask = static_cast<int>(std::min<std::size_t>(expected - filled, 1 << 16));
        const long got = ov_read(file.get(), reinterpret_cast<char*>(pcm.bytes.data() + filled), ask, &section);
        // Zero is the end and a negative value an error. Both leave `filled` short, and the
        // comparison after the loop turns that into a failure.
        if (got <= 0) break;
        // A chained stream whose later part has another layout cannot share one buffer.
        const vorbis_info* now = ov_info(file.get(), -1);
        if (now == nullptr || now->channels != channels || now->rate != rate) {
            return Failure("the Ogg Vorbis stream changes its format");
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled != expected) return Failure("the Ogg Vorbis stream ends early or is damaged");
    return Finish(std::move(result));
}

SoundDecodeResult DecodeMp3File(const std::uint8_t* data, std::size_t size) {
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Closer> decoder(mpg123_new(nullptr, &error));
    if (decoder == nullptr) return Failure("the MP3 decoder cannot start");
    mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Only 16-bit output, at any rate the stream has.
    mpg123_format_none(decoder.get());
    // With every format cleared above, only the rates mpg123 lists are opened again, each in mono
    // and stereo. The decoder therefore delivers 16-bit samples, as the buffer's format assumes.
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) {
        mpg123_format(decoder.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    // The whole file is handed over in one call, so the loop below only reads and never feeds
    // again.
    if (mpg123_open_feed(decoder.get()) != MPG123_OK || mpg123_feed(decoder.get(), data, size) != MPG123_OK) {
        return Failure("the MP3 decoder cannot read the file");
    }
    SoundDecodeResult result;
    platform::PcmBuffer& pcm = result.sound.mPcm;
    bool haveFormat = false;
    std::uint8_t chunk[16384];
    for (;;) {
        std::size_t done = 0;
        const int status = mpg123_read(decoder.get(), chunk, sizeof chunk, &done);
        // mpg123 reports the format before the first samples, and may report it again later. A
        // repeat of the same format is accepted; a different one would mix two layouts in one
        // buffer.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(decoder.get(), &rate, &channels, &encoding);
            const platform::PcmFormat format{channels, static_cast<int>(rate), 16};
            if (haveFormat && !(format == pcm.format)) return Failure("the MP3 stream changes its format");
            pcm.format = format;
            haveFormat = true;
        } else if (status != MPG123_OK && status != MPG123_DONE && status != MPG123_NEED_MORE) {
            return Failure(std::string("damaged MP3 stream: ") + mpg123_plain_strerror(status));
        }
        // The limit is checked before each append, so the buffer never grows past it. The append
        // also comes before the end test below, since the last read can deliver samples along with
        // its end status.
        if (pcm.bytes.size() + done > kMaxDecodedSoundBytes) return Failure("the MP3 stream is too long");
        pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + done);
        // Everything was fed at once: wanting more means the end.
        if (status == MPG123_DONE || status == MPG123_NEED_MORE) break;
    }
    // Input without a single MP3 frame ends the loop quietly with MPG123_NEED_MORE, so it has to
    // be caught here.
    if (!haveFormat || pcm.bytes.empty()) return Failure("no MP3 frames");
    return Finish(std::move(result));
}

}  // namespace Lyra
