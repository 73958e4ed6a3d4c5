// Demo recording: the records the application writes into its demo buffer as it takes input off
// the queue and as outside answers come in, and the ".dmo" file written when the run ends. Leans
// on the record layout of demo_file.hpp and the bit writer of Buffer.
#include <algorithm>

#include "engine/support/debug_trace.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/atomic_file.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

// The smallest and largest values a signed field of kDemoPositionBits bits can hold: were it 12
// bits wide, -2048 to 2047.
constexpr int kPositionMin = -(1 << (kDemoPositionBits - 1));
constexpr int kPositionMax = (1 << (kDemoPositionBits - 1)) - 1;

// The click code a button message is recorded with; 0 for a plain move.
int ClickCode(std::uint32_t msg, bool& down) {
    namespace wm = platform::wm;
    // Press is the default, so only the release cases clear it. An unlisted message returns 0 with
    // down still true, so callers must test the code before they use down. Right-button codes are
    // negative, and a release after a double click gets the plain single-click code.
    down = true;
    switch (msg) {
        case wm::kLeftButtonDown: return 1;
        case wm::kLeftButtonDoubleClick: return 2;
        case wm::kRightButtonDown: return -1;
        case wm::kRightButtonDoubleClick: return -2;
        case wm::kMiddleButtonDown: return 3;
        case wm::kLeftButtonUp: down = false; return 1;
        case wm::kRightButtonUp: down = false; return -1;
        case wm::kMiddleButtonUp: down = false; return 3;
        default: return 0;
    }
}

// The length goes first and comes from size(), so zero bytes inside the string are kept.
void WriteRawBytes(Buffer& buffer, const std::string& bytes) {
    buffer.WriteInt32(static_cast<std::int32_t>(bytes.size()));
    buffer.WriteBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

// Writes the updates elapsed since the previous record; the caller must add the short/long bit,
// the kind and the payload straight after. A gap too wide for the field is bridged by filler
// records. If kDemoMaxDelta were 15, a gap of 40 would become fillers of 15 and 15, then a header
// of 10. While recording, mDemoNextRecordUpdate holds the update of the last record written.
void LyraAppBase::WriteDemoRecordHeader() {
    int delta = mUpdateCount - mDemoNextRecordUpdate;
    while (delta > kDemoMaxDelta) {
        mDemoBuffer.WriteBits(kDemoMaxDelta, kDemoDeltaBits);
        mDemoBuffer.WriteBits(0, 1);
        mDemoBuffer.WriteBits(DEMO_FILLER, kDemoLongKindBits);
        delta -= kDemoMaxDelta;
        // Fillers count too, because playback counts each header it reads; record numbers in its
        // out-of-step message then match the recording.
        ++mDemoRecordCounter;
    }
    mDemoBuffer.WriteBits(delta, kDemoDeltaBits);
    mDemoNextRecordUpdate = mUpdateCount;
    ++mDemoRecordCounter;
}

void LyraAppBase::WriteDemoLongRecord(int kind) {
    WriteDemoRecordHeader();
    mDemoBuffer.WriteBits(0, 1);
    mDemoBuffer.WriteBits(kind, kDemoLongKindBits);
}

// The key is stored in 8 bits, and OnDemoInput is given the same low byte, so 0x125 would reach
// both as 0x25. Nothing is written once shutdown has begun.
void LyraAppBase::RecordDemoKey(int kind, int key) {
    if (!mRecordingDemo || mShutdown) return;
    WriteDemoLongRecord(kind);
    mDemoBuffer.WriteBits(key, 8);
    HandOverDemoInput(kind == DEMO_KEY_DOWN ? platform::wm::kKeyDown : platform::wm::kKeyUp,
                      static_cast<std::uintptr_t>(key & 0xFF));
}

void LyraAppBase::HandOverDemoInput(std::uint32_t msg, std::uintptr_t wparam) {
    // Keys and characters carry no point: their long parameter's bits (a repeat) are not in a demo.
    const bool mouse = msg >= platform::wm::kMouseMove && msg <= platform::wm::kMouseWheel;
    // Mouse messages, the wheel included, carry the last demo mouse position, not the point of the
    // original message. mDemoMouseX and mDemoMouseY must therefore be up to date before this is
    // called.
    const std::intptr_t lparam = mouse ? platform::make_point_lparam(mDemoMouseX, mDemoMouseY) : 0;
    OnDemoInput(platform::Message{mMainWindow, msg, wparam, lparam, 0});
}

// Shared by recording and playback, so both build the button message from the recorded code. A
// code that yields message 0 is dropped.
void LyraAppBase::HandOverDemoButton(int clickCode, bool down) {
    const std::uint32_t msg = DemoClickMessage(clickCode, down);
    if (msg != 0) HandOverDemoInput(msg);
}

void LyraAppBase::RecordDemoInput(const platform::Message& message) {
    namespace wm = platform::wm;
    if (!mRecordingDemo || mShutdown) return;
    const std::uint32_t msg = message.msg;
    if (msg >= wm::kMouseMove && msg <= wm::kMiddleButtonUp) {
        // Positions are recorded as the widgets see them, in playfield coordinates.
        int x = platform::low_word_signed(message.lparam);
        int y = platform::high_word_signed(message.lparam);
        // The mapping changes x and y in place, so it has to come before the clamp and the
        // differences below.
        mWidgetManager->MapMouseToLogical(x, y);
        // Clamped before the differences are taken, so that the position remembered below is
        // exactly the one playback arrives at. Otherwise later relative moves would start from
        // different points in the two runs.
        x = std::clamp(x, kPositionMin, kPositionMax);
        y = std::clamp(y, kPositionMin, kPositionMax);
        const int dx = x - mDemoMouseX;
        const int dy = y - mDemoMouseY;
        // One axis out of range is enough to need the absolute form. Going from (100, 100) to
        // (103, 98) gives 3 and -2, which playback adds to its own position.
        if (std::abs(dx) > kDemoMaxRelativeMove || std::abs(dy) > kDemoMaxRelativeMove) {
            WriteDemoLongRecord(DEMO_MOUSE_POSITION);
            mDemoBuffer.WriteBits(x, kDemoPositionBits);
            mDemoBuffer.WriteBits(y, kDemoPositionBits);
        } else {
            // Also a move by nothing: every mouse message moves the widgets' mouse once, and the
            // playback must do the same for the widgets to see the same calls.
            WriteDemoRecordHeader();
            mDemoBuffer.WriteBits(1, 1);
            mDemoBuffer.WriteBits(DEMO_MOUSE_MOVE_BY, kDemoShortKindBits);
            mDemoBuffer.WriteBits(dx, kDemoRelativeBits);
            mDemoBuffer.WriteBits(dy, kDemoRelativeBits);
        }
        // Handed over as the playback will replay them: a move, then the button at its point.
        mDemoMouseX = x;
        mDemoMouseY = y;
        HandOverDemoInput(wm::kMouseMove);
        bool down = false;
        const int code = ClickCode(msg, down);
        if (code != 0) {
            // The button gets its own record after the move. Its header normally holds a delta of
            // 0, since the move has just set mDemoNextRecordUpdate to this update.
            WriteDemoRecordHeader();
            mDemoBuffer.WriteBits(1, 1);
            mDemoBuffer.WriteBits(DEMO_MOUSE_BUTTON, kDemoShortKindBits);
            mDemoBuffer.WriteBits(down ? 1 : 0, 1);
            // Codes run from -2 to 3, which fits a signed 3-bit field (-4 to 3).
            mDemoBuffer.WriteBits(code, 3);
            HandOverDemoButton(code, down);
        }
        return;
    }
    switch (msg) {
        // Key presses are recorded where they reach the widgets, so that a press the developer
        // keys took is not replayed to them.
        case wm::kKeyUp:
        case wm::kSysKeyUp:
            RecordDemoKey(DEMO_KEY_UP, static_cast<int>(message.wparam));
            break;
        case wm::kChar:
            WriteDemoLongRecord(DEMO_CHARACTER);
            mDemoBuffer.WriteBits(1, 1);
            // One UTF-16 unit per record. A character outside the basic plane takes two records,
            // and playback joins the halves in HandleCharMessage.
            mDemoBuffer.WriteBits(static_cast<int>(message.wparam & 0xFFFF), 16);
            HandOverDemoInput(wm::kChar, message.wparam & 0xFFFF);
            break;
        case wm::kMouseWheel: {
            // Integer division drops partial notches: with the Windows notch of 120, a turn of 240
            // gives 2 and a turn of 60 gives 0, which is still recorded.
            const int steps = platform::high_word_signed(static_cast<std::intptr_t>(message.wparam)) / platform::kWheelDelta;
            WriteDemoLongRecord(DEMO_MOUSE_WHEEL);
            mDemoBuffer.WriteBits(steps, 8);
            HandOverDemoInput(wm::kMouseWheel, DemoWheelParam(steps));
            break;
        }
        case wm::kSize:
            if (message.window != mMainWindow) break;
            WriteDemoLongRecord(DEMO_MINIMISE);
            // Any size change of the main window is recorded, with false for all but minimising.
            // Playback mutes or unmutes only when the value differs from mMinimized, so repeats do
            // no harm.
            mDemoBuffer.WriteBool(message.wparam == platform::kSizeMinimized);
            break;
        case wm::kClose:
            if (IsAppWindow(message.window)) WriteDemoLongRecord(DEMO_CLOSE);
            break;
        case wm::kActivateApp:
            if (message.window != mMainWindow) break;
            WriteDemoLongRecord(DEMO_ACTIVATION);
            mDemoBuffer.WriteBits(message.wparam != 0 ? 1 : 0, 1);
            break;
        default:
            break;
    }
}

void LyraAppBase::RecordDemoCloseQuestion() {
    if (mRecordingDemo && !mShutdown) WriteDemoLongRecord(DEMO_CLOSE_QUESTION);
}

// Unlike input records, answers are still written after mShutdown is set; only a suspension count
// above zero holds them back. A value that was not found ends after its single bit, and playback
// then reports failure to the caller.
void LyraAppBase::RecordDemoRegistryRead(bool found, std::uint32_t type, const std::string& bytes) {
    if (!mRecordingDemo || mDemoRecordingSuspended > 0) return;
    WriteDemoLongRecord(DEMO_REGISTRY_READ);
    mDemoBuffer.WriteBits(found ? 1 : 0, 1);
    if (!found) return;
    mDemoBuffer.WriteInt32(static_cast<std::int32_t>(type));
    WriteRawBytes(mDemoBuffer, bytes);
}

void LyraAppBase::RecordDemoRegistryWrite(bool success) {
    if (!mRecordingDemo || mDemoRecordingSuspended > 0) return;
    WriteDemoLongRecord(DEMO_REGISTRY_WRITE);
    mDemoBuffer.WriteBits(success ? 1 : 0, 1);
}

// The whole content goes into the demo, so PlayDemoFileRead can fill the buffer without the file
// itself.
void LyraAppBase::RecordDemoFileRead(bool success, const Buffer& buffer) {
    if (!mRecordingDemo || mDemoRecordingSuspended > 0) return;
    WriteDemoLongRecord(DEMO_FILE_READ);
    mDemoBuffer.WriteBits(success ? 1 : 0, 1);
    if (!success) return;
    mDemoBuffer.WriteInt32(buffer.GetDataLength());
    mDemoBuffer.WriteBytes(buffer.GetData(), buffer.GetDataLength());
}

// One call serves both runs: recording stores the buffer and leaves it unchanged, playback
// overwrites it with the stored bytes. Both runs must reach the call at the same update and in the
// same order among the synchronised queries, or TakeDemoRecord ends or stops the demo. If no
// record is taken, the buffer keeps this run's own data.
void LyraAppBase::SyncDemoBuffer(Buffer& buffer) {
    if (mRecordingDemo) {
        WriteDemoLongRecord(DEMO_BUFFER);
        mDemoBuffer.WriteInt32(buffer.GetDataLength());
        mDemoBuffer.WriteBytes(buffer.GetData(), buffer.GetDataLength());
    } else if (mPlayingDemo && !mClosedByUser) {
        DemoPayload recorded;
        if (!TakeDemoRecord(DEMO_BUFFER, recorded)) return;
        buffer.Clear();
        buffer.SetData(reinterpret_cast<const std::uint8_t*>(recorded.bytes.data()),
                       static_cast<int>(recorded.bytes.size()));
    }
}

void LyraAppBase::SyncDemoString(std::string& text) {
    if (!mRecordingDemo && !mPlayingDemo) return;
    // The text's own bytes, without a length field: the record's size carries it, so texts of any
    // length come back whole.
    Buffer scratch;
    scratch.SetData(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
    SyncDemoBuffer(scratch);
    const std::uint8_t* data = scratch.GetData();
    // A null data pointer is paired with length 0, so an empty text comes back empty.
    text.assign(reinterpret_cast<const char*>(data), data == nullptr ? 0 : scratch.GetDataLength());
}

void LyraAppBase::SyncDemoBool(bool& value) {
    if (!mRecordingDemo && !mPlayingDemo) return;
    Buffer scratch;
    scratch.WriteBool(value);
    SyncDemoBuffer(scratch);
    // Reading must start at the first bit, whether the scratch buffer still holds this run's value
    // or the recorded one.
    scratch.RewindRead();
    value = scratch.ReadBool();
}

void LyraAppBase::SyncDemoTransfer(std::uint32_t transferId, int& result, std::string& text) {
    if (mRecordingDemo) {
        WriteDemoLongRecord(DEMO_TRANSFER_RESULT);
        mDemoBuffer.WriteInt32(static_cast<std::int32_t>(transferId));
        mDemoBuffer.WriteByte(static_cast<std::uint8_t>(result));
        // Result 2 is stored with an empty text, so playback receives no content with it.
        mDemoBuffer.WriteString(result == 2 ? std::string() : text);
    } else if (mPlayingDemo && !mClosedByUser) {
        DemoPayload recorded;
        // Takes the next record without comparing its transfer id; TakeDemoTransferResult is the
        // one that checks the id and leaves another transfer's record in place.
        if (!TakeDemoRecord(DEMO_TRANSFER_RESULT, recorded)) return;
        result = recorded.transferResult;
        text = recorded.text;
    }
}

// Markers are kept apart from the record stream and saved with the file's other contents, so
// playback can list them before reaching them.
void LyraAppBase::AddDemoMarker(const std::string& name) {
    if (mRecordingDemo) mDemoMarkers.push_back(DemoMarker{name, mUpdateCount});
}

void LyraAppBase::WriteDemoFile() {
    if (!mRecordingDemo) return;
    DemoFileContents contents;
    contents.randomSeed = static_cast<std::uint32_t>(mRandSeed);
    contents.productVersion = mProductVersion;
    for (const DemoMarker& marker : mDemoMarkers) contents.markers.emplace_back(marker.mName, marker.mUpdateCount);
    // The length is the update count at the time of this call, so it belongs at the end of the
    // run. Playback measures its jumps back from this value.
    contents.demoLength = mUpdateCount;
    const std::uint8_t* records = mDemoBuffer.GetData();
    if (records != nullptr) contents.records.assign(records, records + mDemoBuffer.GetDataLength());
    const std::vector<std::uint8_t> bytes = BuildDemoFile(contents);
    std::string error;
    // Replaced whole, so a demo cut short by a failed write never stands for the recording.
    const std::string path = platform::resolve_path(MakeDemoPathAbsolute(mDemoFileName));
    // Keeps everything up to the last slash: "demos/a.dmo" gives "demos/". With no slash, npos + 1
    // wraps to 0 and the folder part is empty.
    platform::create_folders(path.substr(0, path.find_last_of('/') + 1), nullptr);
    if (!platform::replace_file(path,
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) {
        // A failed write is only logged; the caller is not told.
        OutputDebugFormat(L"The demo could not be written: %ls\n", platform::utf8_to_wide(error).c_str());
    }
}

}  // namespace Lyra
