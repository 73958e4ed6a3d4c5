// Demo playback: reading the ".dmo" file, replaying its input records before each update,
// handing recorded answers to the synchronised queries, and the controls a developer types while
// a demo plays (speed, pause, single steps, jumps, markers, sound). A damaged record or one that
// does not fit what the program asks for stops playback with a message instead of guessing.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

#include "engine/support/debug_trace.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/mersenne_twister.hpp"
#include "engine/support/strings.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"
#include "platform/registry_store.hpp"

namespace Lyra {

namespace {

constexpr const char* kDamagedDemo = "The demo file is damaged: a record is cut off.";
constexpr const char* kJumpTimeValue = "DemoJumpTime";
constexpr std::size_t kMaxJumpTimeText = 500;
// Jump keys '4' to '9': this long before the end of the demo.
constexpr int kJumpBeforeEndMs[] = {120000, 90000, 60000, 30000, 10000, 5000};
// A typed jump time is held within a hundred years.
constexpr long long kMaxJumpSeconds = 100LL * 366 * 24 * 3600;

// An update count worked out in 64 bits, brought back into the int the loop counts in.
int ClampedUpdate(long long update) {
    constexpr long long kLow = std::numeric_limits<int>::min();
    constexpr long long kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(update, kLow, kHigh));
}

bool IsSynchronisedKind(int kind) {
    return kind == DEMO_REGISTRY_READ || kind == DEMO_REGISTRY_WRITE || kind == DEMO_FILE_READ ||
           kind == DEMO_TRANSFER_RESULT || kind == DEMO_BUFFER;
}

}  // namespace

bool LyraAppBase::ReadDemoFile(std::string* error, std::string* line) {
    const auto fail = [error, line](std::string message, std::string lineText) {
        if (error != nullptr) *error = std::move(message);
        if (line != nullptr) *line = std::move(lineText);
        return false;
    };
    if (!mNoSuchDemo.empty()) return fail(mNoSuchDemo, mNoSuchDemoLine);
    std::ifstream file(platform::resolve_path(MakeDemoPathAbsolute(mDemoFileName)), std::ios::binary);
    if (!file) {
        return fail("Demo file not found: " + mDemoFileName, mPlayOption + ": " + mDemoFileName + ": no such demo file");
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DemoFileContents contents;
    std::string message;
    if (!ParseDemoFile(bytes.data(), bytes.size(), mProductVersion, contents, message)) {
        // Named, as a missing one is: a player may keep several.
        std::string oneLine = message;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        return fail("Cannot play the demo file " + mDemoFileName + ":\n" + message,
                    mPlayOption + ": " + mDemoFileName + ": cannot be played: " + oneLine);
    }
    // Start-up seeds with it where it seeds a run of the player's own.
    mRandSeed = static_cast<int>(contents.randomSeed);
    mDemoMarkers.clear();
    for (const auto& [name, updateCount] : contents.markers) mDemoMarkers.push_back(DemoMarker{name, updateCount});
    mDemoLength = contents.demoLength;
    mDemoBuffer.Clear();
    mDemoBuffer.WriteBytes(contents.records.data(), static_cast<int>(contents.records.size()));
    mDemoBuffer.RewindRead();
    mDemoNextRecordUpdate = 0;
    mDemoNeedsNextRecord = true;
    mDemoEnded = false;
    mDemoFailed = false;
    return true;
}

void LyraAppBase::StopDemoPlayback(const std::string& reason) {
    if (mDemoFailed) return;
    mDemoFailed = true;
    mDemoEnded = true;
    mDemoRunToEnd = false;
    mDemoJumpTarget = 0;
    OutputDebugFormat(L"Demo playback stopped: %ls\n", platform::utf8_to_wide(reason).c_str());
    ShowErrorNarrow(reason);
    Shutdown();
}

void LyraAppBase::EndDemoPlayback() {
    // The recording ends here, so nothing of it is left for this run to follow: the playback ends
    // as the recorded run did, whether or not the game followed the demo this far. Like a close,
    // it leaves the answers of the recorded shutdown unasked.
    OutputDebugFormat(L"Demo playback ended at update %d, the demo's length\n", mUpdateCount);
    mDemoEnded = true;
    mDemoRunToEnd = false;
    mDemoJumpTarget = 0;
    mClosedByUser = true;
    Shutdown();
}

bool LyraAppBase::ReadDemoRecordHeader() {
    if (!mPlayingDemo || mDemoEnded) return false;
    if (mDemoNeedsNextRecord) {
        mDemoRecordStartBit = mDemoBuffer.GetReadBitPos();
        DemoRecordHeader header;
        const DemoReadStatus status = ReadDemoHeader(mDemoBuffer, header);
        if (status == DemoReadStatus::end) {
            mDemoEnded = true;
            // Nothing is left to run to: fast-forwarding stops at the last record.
            mDemoRunToEnd = false;
            return false;
        }
        if (status == DemoReadStatus::damaged) {
            StopDemoPlayback(kDamagedDemo);
            return false;
        }
        mDemoNextRecordUpdate += header.delta;
        mDemoShortRecord = header.isShort;
        mDemoRecordKind = header.kind;
        mDemoNeedsNextRecord = false;
        ++mDemoRecordCounter;
    }
    return mUpdateCount == mDemoNextRecordUpdate;
}

bool LyraAppBase::DemoRecordDue() const {
    const bool answerPending = !mDemoNeedsNextRecord && !mDemoShortRecord && IsSynchronisedKind(mDemoRecordKind);
    return mPlayingDemo && !mDemoEnded && mUpdateCount == mDemoNextRecordUpdate && !answerPending;
}

bool LyraAppBase::TakeDemoRecord(int kind, DemoPayload& payload) {
    if (!mPlayingDemo || mDemoEnded) return false;
    if (!ReadDemoRecordHeader()) {
        if (mDemoEnded) return false;
        // A record left behind by updates that ran on (the recording went on to something this
        // run never did) ends the demo: from here on the queries get no answers.
        if (mDemoNextRecordUpdate < mUpdateCount) {
            mDemoEnded = true;
            return false;
        }
        StopDemoPlayback("The demo is out of step with the program: an outside answer was asked for that the recording has not got here.");
        return false;
    }
    if (mDemoShortRecord || mDemoRecordKind != kind) {
        StopDemoPlayback(FormatString("The demo is out of step with the program: record %d of kind %d found where kind %d was asked for.",
                                      mDemoRecordCounter, mDemoShortRecord ? -1 : mDemoRecordKind, kind));
        return false;
    }
    mDemoNeedsNextRecord = true;
    const DemoRecordHeader header{0, false, kind};
    if (ReadDemoPayload(mDemoBuffer, header, payload) != DemoReadStatus::ok) {
        StopDemoPlayback(kDamagedDemo);
        return false;
    }
    return true;
}

bool LyraAppBase::TakeDemoTransferResult(std::uint32_t transferId, int& result, std::string& text) {
    if (!mPlayingDemo || mDemoEnded || mClosedByUser) return false;
    if (!ReadDemoRecordHeader() || mDemoShortRecord || mDemoRecordKind != DEMO_TRANSFER_RESULT) return false;
    const int recordStart = mDemoBuffer.GetReadBitPos();
    DemoPayload payload;
    if (ReadDemoPayload(mDemoBuffer, DemoRecordHeader{0, false, DEMO_TRANSFER_RESULT}, payload) != DemoReadStatus::ok) {
        StopDemoPlayback(kDamagedDemo);
        return false;
    }
    if (payload.transferId != transferId) {
        // Another transfer's result: it waits for the transfer it belongs to.
        mDemoBuffer.SetReadBitPos(recordStart);
        return false;
    }
    mDemoNeedsNextRecord = true;
    result = payload.transferResult;
    text = payload.text;
    return true;
}

bool LyraAppBase::PlayDemoRegistryRead(std::uint32_t& type, std::string& bytes) {
    DemoPayload recorded;
    if (mClosedByUser || !TakeDemoRecord(DEMO_REGISTRY_READ, recorded) || !recorded.success) return false;
    type = recorded.valueType;
    bytes = std::move(recorded.bytes);
    return true;
}

bool LyraAppBase::PlayDemoRegistryWrite() {
    DemoPayload recorded;
    return !mClosedByUser && TakeDemoRecord(DEMO_REGISTRY_WRITE, recorded) && recorded.success;
}

bool LyraAppBase::PlayDemoFileRead(Buffer& buffer) {
    DemoPayload recorded;
    if (mClosedByUser || !TakeDemoRecord(DEMO_FILE_READ, recorded) || !recorded.success) return false;
    buffer.Clear();
    return buffer.SetData(reinterpret_cast<const std::uint8_t*>(recorded.bytes.data()),
                          static_cast<int>(recorded.bytes.size()));
}

void LyraAppBase::PlayDemoScreenState() {
    DemoPayload recorded;
    if (!TakeDemoRecord(DEMO_SCREEN_STATE, recorded)) return;
    mIsWindowed = recorded.a != 0;
    mRefreshRate = recorded.b;
}

void LyraAppBase::PlayDemoRecords() {
    if (!mPlayingDemo) return;
    WidgetManager& widgets = *mWidgetManager;
    // The end of the records is found by reading the next header, which also marks the demo as
    // ended, so that updates run on without input.
    while (!mShutdown && !mDemoEnded && mUpdateCount == mDemoNextRecordUpdate) {
        if (!ReadDemoRecordHeader()) break;
        const DemoRecordHeader header{0, mDemoShortRecord, mDemoRecordKind};
        // An outside answer waits for the query that asks for it; should none come (the recording
        // went on to shut down, say), updates run on and a later query finds the demo out of step.
        if (!header.isShort && IsSynchronisedKind(header.kind)) return;
        mDemoNeedsNextRecord = true;
        DemoPayload payload;
        if (ReadDemoPayload(mDemoBuffer, header, payload) != DemoReadStatus::ok) {
            StopDemoPlayback(kDamagedDemo);
            return;
        }
        if (header.isShort) {
            if (header.kind == DEMO_MOUSE_MOVE_BY) {
                mDemoMouseX += payload.a;
                mDemoMouseY += payload.b;
                widgets.MouseMove(mDemoMouseX, mDemoMouseY);
                HandOverDemoInput(platform::wm::kMouseMove);
            } else {
                if (payload.a != 0) {
                    widgets.MouseDown(mDemoMouseX, mDemoMouseY, payload.b);
                } else {
                    widgets.MouseUp(mDemoMouseX, mDemoMouseY, payload.b);
                }
                HandOverDemoButton(payload.b, payload.a != 0);
            }
            continue;
        }
        switch (header.kind) {
            case DEMO_MOUSE_POSITION:
                StoreDemoMousePosition(payload.a, payload.b);
                widgets.MouseMove(mDemoMouseX, mDemoMouseY);
                HandOverDemoInput(platform::wm::kMouseMove);
                break;
            case DEMO_ACTIVATION:
                mActive = payload.a != 0;
                UpdateActiveState();
                if (mActive && !mIsWindowed) widgets.InvalidateAll();
                if (mWaitingForUrl && !mActive) OnUrlOpenSucceeded(mOpenedUrl);
                break;
            case DEMO_MINIMISE: {
                const bool minimised = payload.a != 0;
                if (!mShutdown && minimised != mMinimized) {
                    mMinimized = minimised;
                    if (minimised) {
                        Mute(true);
                    } else {
                        Unmute(true);
                        widgets.InvalidateAll();
                    }
                }
                UpdateActiveState();
                break;
            }
            case DEMO_KEY_DOWN:
                widgets.KeyDown(payload.a);
                HandOverDemoInput(platform::wm::kKeyDown, static_cast<std::uintptr_t>(payload.a));
                break;
            case DEMO_KEY_UP:
                widgets.KeyUp(payload.a);
                HandOverDemoInput(platform::wm::kKeyUp, static_cast<std::uintptr_t>(payload.a));
                break;
            case DEMO_CHARACTER:
                // Through the same joining of surrogate halves as live typing.
                HandleCharMessage(static_cast<std::uintptr_t>(payload.a));
                HandOverDemoInput(platform::wm::kChar, static_cast<std::uintptr_t>(payload.a));
                break;
            case DEMO_CLOSE:
                Shutdown();
                break;
            case DEMO_CLOSE_QUESTION:
                OnDemoCloseQuestion();
                break;
            case DEMO_MOUSE_ENTER:
                mMouseInWindow = true;
                ApplyCursor();
                break;
            case DEMO_MOUSE_LEAVE:
                widgets.MouseExit(mDemoMouseX, mDemoMouseY);
                mMouseInWindow = false;
                ApplyCursor();
                break;
            case DEMO_LOADING_DONE:
                mDemoLoadingDoneSeen = true;
                break;
            case DEMO_MOUSE_WHEEL:
                widgets.MouseWheel(payload.a);
                HandOverDemoInput(platform::wm::kMouseWheel, DemoWheelParam(payload.a));
                break;
            case DEMO_SCREEN_STATE:
                mIsWindowed = payload.a != 0;
                mRefreshRate = payload.b;
                break;
            default:
                // Fillers and the unused kinds carry nothing.
                break;
        }
    }
}

bool LyraAppBase::HandleDemoControlChar(wchar_t character) {
    if (!mPlayingDemo) return false;
    const wchar_t lower = (character >= L'A' && character <= L'Z') ? static_cast<wchar_t>(character - L'A' + L'a') : character;
    switch (lower) {
        case L'+':
            mSpeedFactor *= 1.5;
            return true;
        case L'-':
            mSpeedFactor /= 1.5;
            return true;
        case L'=':
            mSpeedFactor = 1.0;
            return true;
        case L'p':
            mDemoPaused = !mDemoPaused;
            mLastLagTime = platform::clock().now_ms();
            mHasLastLagTime = true;
            mLag = 0.0;
            return true;
        case L'n':
            mDemoJumpTarget = mUpdateCount + 1;
            mDemoSingleStep = true;
            return true;
        case L'm':
            mDemoRunToEnd = !mDemoEnded;
            return true;
        case L'l':
            ShowMarkerListDialog();
            return true;
        case L'j':
            ShowJumpToTimeDialog();
            return true;
        case L's':
            ToggleDemoSound();
            return true;
        case L'0':
            mDemoJumpTarget = mDemoLength;
            return true;
        default:
            break;
    }
    if (lower >= L'4' && lower <= L'9') {
        const long long target = static_cast<long long>(mDemoLength) - kJumpBeforeEndMs[lower - L'4'] / mUpdatePeriod;
        mDemoJumpTarget = ClampedUpdate(target);
        return true;
    }
    return false;
}

std::vector<std::pair<std::string, int>> LyraAppBase::DemoMarkerListEntries() const {
    std::vector<std::pair<std::string, int>> entries;
    for (const DemoMarker& marker : mDemoMarkers) {
        if (marker.mUpdateCount <= mUpdateCount) continue;
        const long long seconds = (static_cast<long long>(mDemoLength) - marker.mUpdateCount) * mUpdatePeriod / 1000;
        entries.emplace_back(FormatString("%s (%02d:%02d:%02d)", marker.mName.c_str(), static_cast<int>(seconds / 3600),
                                          static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)),
                             marker.mUpdateCount);
    }
    return entries;
}

void LyraAppBase::ShowMarkerListDialog() {
    const auto entries = DemoMarkerListEntries();
    std::vector<std::string> lines;
    for (const auto& entry : entries) lines.push_back(entry.first);
    const int chosen = ChooseDemoMarker(lines);
    if (chosen >= 0 && chosen < static_cast<int>(entries.size()) && entries[chosen].second > mUpdateCount) {
        mDemoJumpTarget = entries[chosen].second;
    }
    mLastDisplayResetTime = platform::clock().now_ms();
}

void LyraAppBase::JumpToDemoTime(const std::string& text) {
    long long seconds = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        int number = 0;
        StringToInt(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start), number);
        // Held within a span no demo reaches, so that many fields cannot overflow.
        seconds = std::clamp(seconds * 60 + number, -kMaxJumpSeconds, kMaxJumpSeconds);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    mDemoJumpTarget = ClampedUpdate(static_cast<long long>(mDemoLength) - (seconds + 1) * 1000 / mUpdatePeriod);
}

void LyraAppBase::ShowJumpToTimeDialog() {
    // The entered time is kept between runs; it is read and written directly, never through the
    // demo, since it belongs to this run's developer and not to the recording.
    std::string keyPath;
    std::string valueName;
    SplitRegistryName(kJumpTimeValue, keyPath, valueName);
    std::string text;
    if (!mRegKey.empty()) {
        if (const auto stored = OpenRegistry()->get(keyPath, valueName)) text = stored->bytes.substr(0, 1000);
    }
    if (AskDemoJumpTime(text)) {
        text = text.substr(0, kMaxJumpTimeText);
        if (!mRegKey.empty()) OpenRegistry()->set(keyPath, valueName, platform::RegistryType::string, text);
        JumpToDemoTime(text);
    }
    mLastDisplayResetTime = platform::clock().now_ms();
}

void LyraAppBase::ToggleDemoSound() {
    const double music = GetMusicVolume();
    if (music != 0.0) {
        mDemoMusicVolume = music;
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(mDemoMusicVolume);
    }
    const double sfx = GetSfxVolume();
    if (sfx != 0.0) {
        mDemoSfxVolume = sfx;
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(mDemoSfxVolume);
    }
}

}  // namespace Lyra
