// The demo being recorded, written from a crashed process so that it can travel with the crash
// report. Nothing here allocates or locks: the file's layout is that of BuildDemoFile, streamed
// from the recording as it stands, and the records are read through fault-safe copies, since the
// crash may have struck while they were being written.
#include <unistd.h>

#include <cstring>

#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "platform/crash_signals.hpp"

namespace Lyra {

namespace {

constexpr std::size_t kCopyChunk = 256;
// A marker list longer than this is taken for a damaged one.
constexpr int kMaxCrashMarkers = 100000;

// Bits appended after the recorded ones, least significant bit of each byte first, as Buffer
// writes them; whole bytes go out as soon as they are complete.
class BitTail {
public:
    BitTail(platform::SignalSafeWriter& out, std::uint32_t firstBits, int firstCount)
        : out_(out), bits_(firstBits), count_(firstCount) {}

    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bits_ |= ((value >> i) & 1u) << count_;
            if (++count_ == 8) Flush();
        }
    }
    // The last byte, its unused bits zero.
    void Finish() {
        if (count_ > 0) Flush();
    }

private:
    void Flush() {
        const auto byte = static_cast<std::uint8_t>(bits_);
        out_.bytes(&byte, 1);
        bits_ = 0;
        count_ = 0;
    }

    platform::SignalSafeWriter& out_;
    std::uint32_t bits_;
    int count_;
};

// Copies what is readable of count bytes at from; unreadable ones go out as zero.
void CopyMemory(platform::SignalSafeWriter& out, const std::uint8_t* from, std::size_t count) {
    std::uint8_t chunk[kCopyChunk];
    for (std::size_t done = 0; done < count;) {
        const std::size_t size = count - done < kCopyChunk ? count - done : kCopyChunk;
        const std::size_t read = platform::read_memory(reinterpret_cast<std::uint64_t>(from + done), chunk, size);
        std::memset(chunk + read, 0, size - read);
        out.bytes(chunk, size);
        done += size;
    }
}

// The path with '/' separators; 0 when it cannot be read or does not fit.
std::size_t CopyPath(const std::string& path, char* out, std::size_t size) {
    if (path.size() + 1 > size) return 0;
    const std::size_t read = platform::read_memory(reinterpret_cast<std::uint64_t>(path.data()), out, path.size());
    if (read != path.size()) return 0;
    for (std::size_t i = 0; i < read; ++i)
        if (out[i] == '\\') out[i] = '/';
    out[read] = '\0';
    return read;
}

}  // namespace

bool LyraAppBase::WriteDemoFileAtCrash(char* pathOut, std::size_t pathSize) const {
    if (!mRecordingDemo || pathOut == nullptr || pathSize < 8) return false;
    // The name was made absolute at start-up; only the separators are turned here.
    char temporary[4096 + 8];
    const std::size_t used = CopyPath(mDemoFileName, pathOut, pathSize < 4096 ? pathSize : 4096);
    if (used == 0) return false;
    std::memcpy(temporary, pathOut, used);
    std::memcpy(temporary + used, ".tmp", 5);

    const int fd = platform::create_for_writing(temporary);
    if (fd < 0) return false;
    bool written = false;
    {
        platform::SignalSafeWriter out(fd);
        out.u32(kDemoMagic).u32(kDemoVersion).u32(static_cast<std::uint32_t>(mRandSeed));
        const std::size_t versionLength =
            mProductVersion.size() < static_cast<std::size_t>(kDemoMaxVersionText) ? mProductVersion.size()
                                                                                   : kDemoMaxVersionText;
        out.u16(static_cast<std::uint16_t>(versionLength));
        CopyMemory(out, reinterpret_cast<const std::uint8_t*>(mProductVersion.data()), versionLength);

        // The marker block: its size first, then the count and each name with its update.
        std::uint32_t markerBytes = 4;
        int markers = 0;
        for (auto it = mDemoMarkers.begin(); it != mDemoMarkers.end() && markers < kMaxCrashMarkers; ++it, ++markers)
            markerBytes += static_cast<std::uint32_t>(2 + it->mName.size() + 4);
        out.u32(markerBytes).u32(static_cast<std::uint32_t>(markers));
        int left = markers;
        for (auto it = mDemoMarkers.begin(); left > 0; ++it, --left) {
            out.u16(static_cast<std::uint16_t>(it->mName.size()));
            CopyMemory(out, reinterpret_cast<const std::uint8_t*>(it->mName.data()), it->mName.size());
            out.u32(static_cast<std::uint32_t>(it->mUpdateCount));
        }
        out.u32(static_cast<std::uint32_t>(mUpdateCount));

        // The records as they stand, then the closing filler record WriteDemoRecordHeader would
        // write: fillers for every 15 updates past the last record, the rest as the delta.
        const int bitLength = mDemoBuffer.GetBitLength();
        const std::uint8_t* records = mDemoBuffer.GetData();
        std::uint32_t partial = 0;
        if (records != nullptr && bitLength > 0) {
            CopyMemory(out, records, static_cast<std::size_t>(bitLength / 8));
            if (bitLength % 8 != 0) {
                std::uint8_t last = 0;
                platform::read_memory(reinterpret_cast<std::uint64_t>(records + bitLength / 8), &last, 1);
                partial = last & ((1u << (bitLength % 8)) - 1u);
            }
        }
        BitTail tail(out, partial, records != nullptr ? bitLength % 8 : 0);
        int delta = mUpdateCount - mDemoNextRecordUpdate;
        for (; delta > kDemoMaxDelta; delta -= kDemoMaxDelta) {
            tail.Put(kDemoMaxDelta, kDemoDeltaBits);
            tail.Put(0, 1);
            tail.Put(DEMO_FILLER, kDemoLongKindBits);
        }
        tail.Put(static_cast<std::uint32_t>(delta < 0 ? 0 : delta), kDemoDeltaBits);
        tail.Put(0, 1);
        tail.Put(DEMO_FILLER, kDemoLongKindBits);
        tail.Finish();
        written = out.flush() && out.ok();
    }
    if (written) written = fsync(fd) == 0;
    platform::close_descriptor(fd);
    // A demo cut short never takes the recording's name.
    if (written && platform::rename_path(temporary, pathOut)) return true;
    unlink(temporary);
    return false;
}

}  // namespace Lyra
