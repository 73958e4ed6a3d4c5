// The music stream readers. Each keeps the file's bytes it was given and reads them in place; the
// decoders are told the bytes' true size, and every layout they report is checked before a frame
// reaches the mixer. A format change inside a stream (a chained Ogg or MP3 of another layout) ends
// the stream there rather than playing the rest at the wrong rate.
#include "engine/sound/music_streams.hpp"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace Lyra {

namespace {

std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
std::uint16_t ReadU16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

bool IsPlayableLayout(long channels, long rate) {
    return (channels == 1 || channels == 2) && rate >= platform::kMinVoiceFrequencyHz &&
           rate <= platform::kMaxVoiceFrequencyHz;
}

// Tracker modules. libopenmpt copies the file when it loads, so the bytes go at once; it renders
// stereo at any rate asked, which is the mixer's, and reports the song's end by rendering nothing.
//
// The module is rendered kRenderAhead frames at a time and handed out from there. The audio thread
// asks for about a thousand frames each time it wakes, some 23 ms apart, and by then the library's
// tables and the song's state have left the processor's caches: each render pays to bring them
// back, which costs about twice the rendering itself at that size. Rendering eight times as much
// at once pays it an eighth as often. A change of amplification is heard from the next render on,
// under 0.2 s later; a seek drops what was rendered ahead.
class ModuleStream final : public platform::PcmStream {
public:
    static constexpr std::size_t kRenderAhead = 8192;

    ModuleStream(openmpt_module* module, int rate) : module_(module), rate_(rate), ahead_(2 * kRenderAhead) {}
    ~ModuleStream() override { openmpt_module_destroy(module_); }
    ModuleStream(const ModuleStream&) = delete;
    ModuleStream& operator=(const ModuleStream&) = delete;

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        std::size_t done = 0;
        while (done < frames) {
            if (ahead_next_ == ahead_frames_) {
                // Always this many, whatever the reads: the library's rounding differs a little
                // with the length of its renders, and the song comes out the same for any reader.
                ahead_frames_ = render(ahead_.data(), kRenderAhead);
                ahead_next_ = 0;
                if (ahead_frames_ == 0) break;
            }
            const std::size_t take = std::min(frames - done, ahead_frames_ - ahead_next_);
            std::memcpy(out + 2 * done, ahead_.data() + 2 * ahead_next_, take * 2 * sizeof(std::int16_t));
            ahead_next_ += take;
            done += take;
        }
        position_ += done;
        return done;
    }
    bool seek(std::uint64_t frame) override {
        drop_rendered_ahead();
        const double seconds = openmpt_module_set_position_seconds(module_, static_cast<double>(frame) / rate_);
        position_ = static_cast<std::uint64_t>(std::max(seconds, 0.0) * rate_);
        return true;
    }
    bool seek_order(int order) {
        if (order < 0 || order >= openmpt_module_get_num_orders(module_)) return false;
        drop_rendered_ahead();
        const double seconds = openmpt_module_set_position_order_row(module_, order, 0);
        position_ = static_cast<std::uint64_t>(std::max(seconds, 0.0) * rate_);
        return true;
    }
    void set_amplify(int percent) {
        // 50 is the module's own level; each halving or doubling is 6 dB.
        const int millibel = percent <= 0 ? -10000
                                          : static_cast<int>(std::lround(2000.0 * std::log10(percent / 50.0)));
        openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                        std::clamp(millibel, -10000, 1200));
    }
    std::uint64_t position() const override { return position_; }
    int sample_rate() const override { return rate_; }
    int channels() const override { return 2; }

private:
    std::size_t render(std::int16_t* out, std::size_t frames) {
        return openmpt_module_read_interleaved_stereo(module_, rate_, frames, out);
    }
    void drop_rendered_ahead() { ahead_next_ = ahead_frames_ = 0; }

    openmpt_module* module_;
    const int rate_;
    std::uint64_t position_ = 0;  // frames handed out
    // Frames rendered ahead (interleaved stereo): how many, and the first not yet handed out.
    std::vector<std::int16_t> ahead_;
    std::size_t ahead_frames_ = 0;
    std::size_t ahead_next_ = 0;
};

// RIFF WAVE with 8 or 16-bit PCM, read in place; 8-bit samples are widened as they are read.
class WaveStream final : public platform::PcmStream {
public:
    static MusicStreamResult open(std::string bytes) {
        auto fail = [](const char* why) { return MusicStreamResult{nullptr, why}; };
        if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
            return fail("not a RIFF WAVE file");
        }
        int channels = 0, rate = 0, bits = 0;
        std::size_t at = 12;
        while (bytes.size() - at >= 8) {
            const std::uint32_t length = ReadU32(bytes, at + 4);
            const std::size_t body = at + 8;
            const std::size_t available = bytes.size() - body;
            if (bytes.compare(at, 4, "fmt ") == 0) {
                if (length < 16 || length > available) return fail("damaged WAVE format chunk");
                if (ReadU16(bytes, body) != 1) return fail("the WAVE file is not PCM");
                channels = ReadU16(bytes, body + 2);
                rate = static_cast<int>(std::min<std::uint32_t>(ReadU32(bytes, body + 4), 1u << 30));
                bits = ReadU16(bytes, body + 14);
                if (!IsPlayableLayout(channels, rate) || (bits != 8 && bits != 16)) {
                    return fail("unsupported WAVE layout");
                }
            } else if (bytes.compare(at, 4, "data") == 0) {
                if (channels == 0) return fail("the WAVE data comes before its format");
                // A data length past the file's end is cut to what is there (a file still being written
                // says 0 or too much); the frames present still play.
                const std::size_t size = std::min<std::size_t>(length, available);
                auto stream = std::unique_ptr<WaveStream>(new WaveStream(std::move(bytes), body, size, channels, rate, bits));
                if (stream->frames_ == 0) return fail("the WAVE file has no samples");
                return {std::move(stream), {}};
            }
            if (length > available) break;
            at = body + length + (length & 1u);
            if (at > bytes.size()) break;
        }
        return fail("the WAVE file has no data chunk");
    }

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, frames_ - position_));
        const std::size_t samples = count * static_cast<std::size_t>(channels_);
        const std::size_t first = static_cast<std::size_t>(position_) * static_cast<std::size_t>(channels_);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.data() + data_offset_);
        for (std::size_t i = 0; i < samples; ++i) {
            if (bits_ == 8) {
                out[i] = static_cast<std::int16_t>((data[first + i] - 128) * 256);
            } else {
                out[i] = static_cast<std::int16_t>(data[2 * (first + i)] | data[2 * (first + i) + 1] << 8);
            }
        }
        position_ += count;
        return count;
    }
    bool seek(std::uint64_t frame) override {
        if (frame > frames_) return false;
        position_ = frame;
        return true;
    }
    std::uint64_t position() const override { return position_; }
    int sample_rate() const override { return rate_; }
    int channels() const override { return channels_; }

private:
    WaveStream(std::string bytes, std::size_t offset, std::size_t size, int channels, int rate, int bits)
        : bytes_(std::move(bytes)), data_offset_(offset), channels_(channels), rate_(rate), bits_(bits),
          frames_(std::min<std::uint64_t>(size / static_cast<std::size_t>(channels * bits / 8), kMaxMusicFrames)) {}

    std::string bytes_;
    std::size_t data_offset_;
    int channels_, rate_, bits_;
    std::uint64_t frames_;
    std::uint64_t position_ = 0;
};

// The bytes Tremor reads through its callbacks.
struct MemoryReader {
    std::string bytes;
    std::size_t pos = 0;
};

size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const std::size_t wanted = std::min(count, (reader->bytes.size() - reader->pos) / size);
    std::memcpy(out, reader->bytes.data() + reader->pos, wanted * size);
    reader->pos += wanted * size;
    return wanted;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(reader->bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->pos);
    if (whence == SEEK_END) base = size;
    if (offset > size || offset < -size) return -1;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    reader->pos = static_cast<std::size_t>(target);
    return 0;
}

long VorbisTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }
int VorbisClose(void*) { return 0; }  // the reader is the stream's own and goes with it

class VorbisStream final : public platform::PcmStream {
public:
    static MusicStreamResult open(std::string bytes) {
        auto stream = std::unique_ptr<VorbisStream>(new VorbisStream(std::move(bytes)));
        const ov_callbacks callbacks{&VorbisRead, &VorbisSeek, &VorbisClose, &VorbisTell};
        if (ov_open_callbacks(&stream->reader_, &stream->file_, nullptr, 0, callbacks) != 0) {
            return {nullptr, "not an Ogg Vorbis stream"};
        }
        stream->opened_ = true;
        const vorbis_info* info = ov_info(&stream->file_, -1);
        if (info == nullptr || !IsPlayableLayout(info->channels, info->rate)) {
            return {nullptr, "unsupported Ogg Vorbis layout"};
        }
        stream->channels_ = info->channels;
        stream->rate_ = static_cast<int>(info->rate);
        return {std::move(stream), {}};
    }
    ~VorbisStream() override {
        if (opened_) ov_clear(&file_);
    }
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t frame_bytes = static_cast<std::size_t>(channels_) * 2;
        std::size_t done = 0;
        while (done < frames && !ended_ && position_ < kMaxMusicFrames) {
            const std::size_t want = std::min<std::size_t>(frames - done, kMaxMusicFrames - position_);
            const int ask = static_cast<int>(std::min<std::size_t>(want * frame_bytes, 1 << 15));
            int section = 0;
            const long got = ov_read(&file_, reinterpret_cast<char*>(out + done * static_cast<std::size_t>(channels_)), ask, &section);
            if (got == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
            const vorbis_info* info = got > 0 ? ov_info(&file_, -1) : nullptr;
            if (got <= 0 || info == nullptr || info->channels != channels_ || info->rate != rate_) {
                ended_ = true;
                break;
            }
            const std::size_t frames_got = static_cast<std::size_t>(got) / frame_bytes;
            done += frames_got;
            position_ += frames_got;
        }
        return done;
    }
    bool seek(std::uint64_t frame) override {
        if (ov_pcm_seek(&file_, static_cast<ogg_int64_t>(frame)) != 0) return false;
        position_ = frame;
        ended_ = false;
        return true;
    }
    std::uint64_t position() const override { return position_; }
    int sample_rate() const override { return rate_; }
    int channels() const override { return channels_; }

private:
    explicit VorbisStream(std::string bytes) { reader_.bytes = std::move(bytes); }

    MemoryReader reader_;
    OggVorbis_File file_{};
    bool opened_ = false;
    bool ended_ = false;
    int channels_ = 0, rate_ = 0;
    std::uint64_t position_ = 0;
};

// MP3 through mpg123 fed the whole file. Seeking starts the decoder again and skips to the frame,
// which only a loop or a start offset asks for.
class Mp3Stream final : public platform::PcmStream {
public:
    static MusicStreamResult open(std::string bytes) {
        auto stream = std::unique_ptr<Mp3Stream>(new Mp3Stream(std::move(bytes)));
        std::string error;
        if (!stream->restart(&error)) return {nullptr, error};
        // The layout is known once the first frame is decoded; it is kept for the one after.
        std::int16_t probe[2 * 1152];
        const std::size_t got = stream->decode(probe, 1);
        if (got == 0 || stream->channels_ == 0) return {nullptr, "no MP3 frame in the file"};
        if (!stream->restart(&error)) return {nullptr, error};
        return {std::move(stream), {}};
    }
    ~Mp3Stream() override { close(); }
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t got = decode(out, std::min<std::uint64_t>(frames, kMaxMusicFrames - position_));
        position_ += got;
        return got;
    }
    bool seek(std::uint64_t frame) override {
        if (!restart(nullptr)) return false;
        std::int16_t scratch[2 * 1024];
        while (position_ < frame) {
            const std::size_t got = decode(scratch, std::min<std::uint64_t>(1024, frame - position_));
            if (got == 0) return false;
            position_ += got;
        }
        return true;
    }
    std::uint64_t position() const override { return position_; }
    int sample_rate() const override { return rate_; }
    int channels() const override { return channels_; }

private:
    explicit Mp3Stream(std::string bytes) : bytes_(std::move(bytes)) {}

    void close() {
        if (handle_ == nullptr) return;
        mpg123_close(handle_);
        mpg123_delete(handle_);
        handle_ = nullptr;
    }

    bool restart(std::string* error) {
        close();
        position_ = 0;
        ended_ = false;
        int status = MPG123_OK;
        handle_ = mpg123_new(nullptr, &status);
        auto fail = [&](const std::string& why) {
            if (error != nullptr) *error = why;
            close();
            return false;
        };
        if (handle_ == nullptr) return fail("the MP3 decoder cannot start");
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        std::size_t rate_count = 0;
        mpg123_rates(&rates, &rate_count);
        for (std::size_t i = 0; i < rate_count; ++i) {
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        if (mpg123_open_feed(handle_) != MPG123_OK ||
            mpg123_feed(handle_, reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()) != MPG123_OK) {
            return fail("the MP3 file cannot be fed to the decoder");
        }
        return true;
    }

    // Up to `frames` frames from what mpg123 has pending and then from the decoder.
    std::size_t decode(std::int16_t* out, std::size_t frames) {
        std::size_t done = 0;
        while (done < frames && !ended_ && handle_ != nullptr) {
            const std::size_t frame_bytes = channels_ > 0 ? static_cast<std::size_t>(channels_) * 2 : 4;
            std::size_t got = 0;
            const int status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + done * (frame_bytes / 2)),
                                           (frames - done) * frame_bytes, &got);
            if (status == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                const bool first = channels_ == 0;
                if (encoding != MPG123_ENC_SIGNED_16 || !IsPlayableLayout(channels, rate) ||
                    (!first && (channels != channels_ || rate != rate_))) {
                    ended_ = true;
                    break;
                }
                channels_ = channels;
                rate_ = static_cast<int>(rate);
                continue;
            }
            // A decoder that reports success without giving anything must not keep us here.
            stalled_calls_ = status == MPG123_OK && got == 0 ? stalled_calls_ + 1 : 0;
            if (stalled_calls_ > kMaxStalledCalls) ended_ = true;
            if (channels_ == 0) {
                // No format yet means no frame was decoded; whatever came is not ours to play.
                if (status != MPG123_OK) ended_ = true;
                continue;
            }
            done += got / frame_bytes;
            if (status != MPG123_OK) ended_ = true;  // the end of the fed bytes, or damage
        }
        return done;
    }

    static constexpr int kMaxStalledCalls = 64;

    std::string bytes_;
    mpg123_handle* handle_ = nullptr;
    int stalled_calls_ = 0;
    bool ended_ = false;
    int channels_ = 0, rate_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace

MusicKind MusicKindOfName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "wav") return MusicKind::kWave;
    if (extension == "ogg") return MusicKind::kVorbis;
    if (extension == "mp3") return MusicKind::kMp3;
    return MusicKind::kModule;
}

MusicStreamResult OpenMusicStream(MusicKind kind, std::string bytes, int moduleRateHz) {
    switch (kind) {
        case MusicKind::kWave: return WaveStream::open(std::move(bytes));
        case MusicKind::kVorbis: return VorbisStream::open(std::move(bytes));
        case MusicKind::kMp3: return Mp3Stream::open(std::move(bytes));
        case MusicKind::kModule: break;
    }
    if (moduleRateHz < 8000 || moduleRateHz > 192000) return {nullptr, "no module rendering at this output rate"};
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr, &openmpt_error_func_ignore, nullptr, &error,
        nullptr, nullptr);
    if (module == nullptr) return {nullptr, "not a tracker module libopenmpt can read"};
    // Dither adds random noise to the 16-bit output: a module would never render the same twice,
    // which demos and our tests rely on.
    openmpt_module_ctl_set_integer(module, "dither", 0);
    return {std::make_unique<ModuleStream>(module, moduleRateHz), {}};
}

bool SeekModuleOrder(platform::PcmStream& stream, int order) {
    auto* module = dynamic_cast<ModuleStream*>(&stream);
    return module != nullptr && module->seek_order(order);
}

int MusicVolumeToHundredthsDb(double volume) {
    // NaN and anything at or below 0 are silence; the percent truncates as the volume slots do.
    if (!(volume > 0.0)) return platform::kSilentHundredthsDb;
    const int percent = static_cast<int>(std::min(volume, 1.0) * 100.0);
    if (percent <= 0) return platform::kSilentHundredthsDb;
    const long db = std::lround(2000.0 * std::log10(percent / 100.0));
    return static_cast<int>(std::max<long>(db, platform::kSilentHundredthsDb));
}

bool SetModuleAmplify(platform::PcmStream& stream, int percent) {
    auto* module = dynamic_cast<ModuleStream*>(&stream);
    if (module == nullptr) return false;
    module->set_amplify(percent);
    return true;
}

bool DecodeWholeStream(platform::PcmStream& stream, platform::PcmBuffer& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (!IsPlayableLayout(stream.channels(), stream.sample_rate())) return fail("the track's layout cannot be played");
    out.format = {stream.channels(), stream.sample_rate(), 16};
    out.bytes.clear();
    const std::size_t frame_bytes = static_cast<std::size_t>(out.format.block_align());
    constexpr std::size_t kChunkFrames = 4096;
    std::vector<std::int16_t> chunk(kChunkFrames * static_cast<std::size_t>(stream.channels()));
    std::uint64_t frames = 0;
    for (;;) {
        const std::size_t got = stream.read(chunk.data(), kChunkFrames);
        if (got == 0) break;
        frames += got;
        if (frames > kMaxMusicFrames) return fail("the track is too long");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
        out.bytes.insert(out.bytes.end(), bytes, bytes + got * frame_bytes);
    }
    if (frames == 0) return fail("the track has no samples");
    return true;
}

}  // namespace Lyra
