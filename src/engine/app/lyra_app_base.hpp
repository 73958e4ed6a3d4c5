// The engine's application object: one per process, owning the main window, the display driver,
// the sound manager and music, the widget manager, the resource manager, the dialogs, the string
// table and the demo buffer, and carrying every engine setting. Its virtual operations keep the
// order the derived application classes rely on. The behaviour is split by concern over the
// app_*.cpp files named beside each group below.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/support/buffer.hpp"
#include "engine/support/critical_section.hpp"
#include "engine/support/ratio.hpp"
#include "engine/support/rect.hpp"
#include "engine/graphics/shared_image_ref.hpp"
#include "engine/widgets/button_listener.hpp"
#include "engine/widgets/dialog_listener.hpp"
#include "platform/audio_mixer.hpp"
#include "platform/message_box.hpp"
#include "platform/messages.hpp"
#include "platform/window_system.hpp"

namespace platform {
class Display;
class RegistryStore;
class ScreenSaverMonitor;
class SingleInstance;
}  // namespace platform

class PakInterface;

namespace Lyra {

class DDImage;
class DDInterface;
class DebugOverlays;
struct DemoPayload;
class Dialog;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class TransferDemoLink;
class Widget;
class WidgetManager;

class LyraAppBase;

// The one application object; set during construction, cleared during destruction.
extern LyraAppBase* gApplication;

// The title over a box the layers above show on their own: the application's title, or the
// program file's name while there is no application.
std::string ApplicationTitle();

// Message-box styles of the engine's callers: the button set in the low nibble, the icon above it.
enum MessageBoxStyle : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
};
// Message-box results.
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct DemoMarker {
    std::string mName;
    int mUpdateCount = 0;
};

class LyraAppBase : public ButtonListener, public DialogListener, public SharedImageOwner {
public:
    // Loop states of one pass.
    enum LoopState { LOOP_MESSAGES = 0, LOOP_UPDATE_DUE = 1, LOOP_FRACTION = 2, LOOP_IDLE = 3 };
    static constexpr int kCursorKinds = 13;
    static constexpr std::uintptr_t kUpdateTimerId = 100;

    // ---- construction and the small operations: lyra_app_base.cpp ----
    LyraAppBase();
    LyraAppBase(const LyraAppBase&) = delete;
    LyraAppBase& operator=(const LyraAppBase&) = delete;

    // The desktop the application runs on; given before Init.
    void SetWindowSystem(std::unique_ptr<platform::WindowSystem> windowSystem);
    platform::WindowSystem* GetWindowSystem() const { return mWindowSystem.get(); }
    // Where message boxes go; the process's back end unless set.
    void SetMessageBoxBackend(platform::MessageBoxBackend* backend) { mMessageBoxBackend = backend; }
    // A display driver to use instead of the one CreateMainWindow makes; given before Init.
    void SetDisplayDriver(std::unique_ptr<DDInterface> driver);
    // The screen the display driver draws on; given before Init (none: nothing is shown).
    void SetDisplay(std::unique_ptr<platform::Display> display);
    platform::Display* GetDisplay() const { return mPlatformDisplay.get(); }
    // The device sound effects and music play on; given before Init (none: they are silent).
    void SetAudioDevice(std::unique_ptr<platform::AudioDevice> device) { mAudioDevice = std::move(device); }
    // Or what opens it, once this copy knows it runs (Init, before the sound manager): a start that
    // hands over to a running copy opens no sound device. May give none (silent).
    void SetAudioDeviceMaker(std::function<std::unique_ptr<platform::AudioDevice>()> maker) {
        mAudioDeviceMaker = std::move(maker);
    }
    platform::AudioDevice* GetAudioDevice() const { return mAudioDevice.get(); }
    // The process command line (program name first) that ParseCommandLine reads.
    void SetCommandLine(const std::string& commandLine) { mCommandLine = commandLine; }
    // argv as one command line, words with blanks or quotes quoted.
    static std::string JoinCommandLine(int argc, const char* const* argv);

    std::wstring GetString(const std::string& id, const std::wstring& defaultText) const;
    void SetString(const std::string& id, const std::wstring& text);
    bool IsScreenSaver() const { return mIsScreenSaver; }

    // ---- the virtual operations, in their table order ----
    // (the seven of ButtonListener come first through the base)
    // loop and timing: app_loop.cpp
    virtual bool TimedUpdateStep(bool allowSleep);
    virtual void RunOneUpdate();
    virtual bool TryUpdate();
    virtual void UpdateFraction(float fraction);
    // window: app_window.cpp
    virtual void CreateMainWindow();
    // cursors: app_cursors.cpp
    virtual void ApplyCursor();
    // display and images: app_display.cpp
    virtual void RestoreAllImages();
    virtual void ReleaseAllImageSurfaces();
    virtual void ReleaseAllImageBuffers();
    virtual void OnLoadingDone() {}
    virtual ~LyraAppBase();
    // start-up: app_startup.cpp
    virtual std::unique_ptr<MusicInterface> CreateMusicInterface(platform::WindowId window);
    virtual void OnInitDone() {}
    virtual void OnShutdown() {}
    virtual void OnRunDone() {}
    virtual void LoadingThreadBody() {}
    // settings: app_settings.cpp
    virtual void WriteSettings();
    virtual void ReadSettings();
    // Marks the run as in progress in the settings, so that the next start knows whether it ended;
    // a playback and the screensaver mark nothing.
    void MarkRunInProgress();
    // dialogs, popups and message boxes: app_dialogs.cpp
    virtual Dialog* MakeDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int buttonMode);
    virtual void OnPreWindowInit() {}
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int MessageBoxWide(const std::wstring& text, const std::wstring& caption, int type);
    virtual int MessageBoxNarrow(const std::string& text, const std::string& caption, int type);
    virtual void ShowErrorWide(const std::wstring& text);
    virtual void ShowErrorNarrow(const std::string& text);
    virtual void LogScreenSaverError(const std::string& text);
    virtual void DeferDelete(Widget* widget);
    virtual void OnUrlOpenFailed(const std::string& url);
    virtual void OnUrlOpenSucceeded(const std::string& url);
    virtual bool OpenUrl(const std::string& url, bool quitAfterwards);
    virtual std::string GetProductVersion(const std::string& path);
    // crash hooks and shutdown: app_display.cpp
    virtual void HideForCrash();
    virtual std::string GetCrashAppInfo();
    virtual void AddCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }
    virtual void Shutdown();
    // The desktop's display mode back and the main window hidden: both wait on the X server, so
    // they come after whatever the ending saves.
    void LeaveTheScreen();
    // command line: app_command_line.cpp
    virtual void ParseCommandLine();
    virtual void SplitCommandLine(const std::string& text);
    virtual void ApplyCommandLineOption(const std::string& name, const std::string& value);
    // Whether the command line holds the option, read without acting on any of it.
    bool CommandLineNamesOption(const std::string& option) const;
    // Deletes the numbered demo "-recnum" retires, if any. Start-up calls it once the whole
    // command line stands and the demo to play has been read.
    void DeleteRetiredDemo();
    // window: app_window.cpp
    virtual void OnNotifyMessage(std::uintptr_t wParam, std::intptr_t lParam);
    // start-up: app_startup.cpp
    // Another copy holds the single-instance lock: tells it and ends; waits for it when it is ending
    // and returns; ends, saying so on the terminal, when it does not answer.
    virtual void OnAlreadyRunning();
    // Takes the single-instance lock, or hands over to the copy that holds it and ends. The
    // screensaver, which runs beside the game, takes no lock and owns none of the player's files.
    void DecideWhetherThisCopyRuns(bool isScreenSaverRun);
    // Start-up knows whether this copy runs or hands over to a running one (and then ends). It is
    // known before this copy reads its command line or writes anything.
    virtual void OnRunDecided(bool runs) { (void)runs; }
    // The command line has been read (this copy runs); the engine's settings are read next.
    virtual void OnCommandLineRead() {}
    // The run begins (Run, before its loop): a start that got this far writes the files a run
    // keeps up to date, the run's "in progress" mark first.
    virtual void OnRunBegun() {}
    // An error ended the start after the settings were read: nothing of this run is the player's
    // to keep, so nothing is written when the application goes.
    virtual void AbandonStart();
    virtual void Run();
    virtual void Init();
    virtual void OnBeforeDisplayReset() {}
    virtual void OnAfterDisplayReset() {}
    // The player switched between window and full screen with the keyboard or the window's
    // maximise box (windowed: the mode chosen, whether or not the system could grant it).
    virtual void OnScreenModeChosen(bool windowed) { (void)windowed; }
    virtual bool OverrideChangeDir(const std::string& path) {
        (void)path;
        return false;
    }
    // sound and volumes: app_sound.cpp
    virtual void PlaySoundPanned(int id, int pan);
    virtual void PlaySound(int id);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    // (lyra_app_base.cpp)
    virtual double GetLoadingProgress();
    // display and images: app_display.cpp
    virtual DDImage* LoadImageFile(const std::string& path, bool commitBits);
    virtual void ChangeScreenMode(bool windowed, bool is3D, bool force);
    virtual void SetScreenMode(bool windowed);
    virtual void ResetScreenMode();
    // A new surface image of the whole picture, or of rect, with the source's cels and animation.
    DDImage* CopyImage(Image* image);
    DDImage* CopyImageRect(Image* image, const Rect& rect);
    // Names match without regard to letter case. A name starting with '!' gets an empty surface
    // image for the caller to fill; any other is loaded from its file (null when missing).
    SharedImageRef AcquireSharedImage(const std::string& name, const std::string& variant, bool* created);
    // Deletes the shared images nobody refers to any more; run by every update.
    void CleanSharedImages();
    void OnSharedImageUnused() override { mSharedImagesDirty = true; }
    // dialogs: app_dialogs.cpp
    virtual Dialog* ShowDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int buttonMode);
    virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialogWithId(int id, Dialog* dialog);
    virtual bool CloseDialogObject(Dialog* dialog);
    virtual bool CloseDialog(int id);
    virtual bool CloseDialogEx(int id, bool removeWidget, bool deleteWidget);
    virtual int GetDialogCount();
    virtual void DialogAddedHook(Dialog* dialog) { (void)dialog; }
    virtual void DialogRemovedHook(Dialog* dialog) { (void)dialog; }
    // window and keys: app_window.cpp
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    virtual bool HandleSysChar(wchar_t character);
    virtual bool DebugKeyDown(int key);
    virtual bool InterceptKeyDown(int key, bool ctrlDown, bool altDown) {
        (void)key;
        (void)ctrlDown;
        (void)altDown;
        return false;
    }
    virtual void OnCloseMessage() {}
    // While a demo is recorded or played: the input as the demo holds it, handed over at the same
    // point of the run in both (as it is recorded, and as it is replayed), for a layer that takes
    // its input by a road of its own beside the widgets and must stay in step with the demo.
    // Mouse positions are in playfield coordinates; a button or wheel message follows a move to
    // its point.
    virtual void OnDemoInput(const platform::Message& message) { (void)message; }
    // A played demo reached the point where the recorded run asked its question before a close of
    // the player's (RecordDemoCloseQuestion): the same question is asked here.
    virtual void OnDemoCloseQuestion() {}
    virtual void On3DTestDone() {}
    virtual std::string GetCrashAttachmentPath() { return std::string(); }
    // loop: app_loop.cpp
    virtual bool Redraw();
    virtual void PresentFrame(const Rect* rect);
    virtual void OnPreInit() {}
    virtual void MainLoop();
    virtual bool ProcessOneStep(bool* updated);
    virtual bool RunUntilUpdated();
    virtual bool AllowWindowRestore() { return !mWindowDisabled; }
    // Every "end the process" of the engine comes here (app_startup.cpp): the default shuts down in order (so the
    // settings are written) and ends the process with the code. Replaceable so that the paths
    // that end the process can be followed.
    virtual void RestoreResolutionAndExit(int exitCode);

    // The application's DialogListener side: button 1000 becomes dialog id + 2000, 1001 dialog id
    // + 3000, each reported as a button of the application.
    void OnDialogButtonDown(int dialogId, int buttonId) override;
    void OnDialogButtonUp(int dialogId, int buttonId) override;

    // ---- loop and timing (app_loop.cpp) ----
    void ProcessDeferredDeletes();
    // A SIGTERM, SIGINT or SIGHUP the loop took: the main window is closed as its close button
    // does (without a window, the loop shuts down).
    void CloseForTermination(int signal);
    void AccumulateLag();
    // Waits for the screen's next refresh after the frame before, as a flip would; false when the
    // frame came more than a refresh after it and goes out at once, starting the count anew.
    bool WaitForRefresh(std::uint32_t now);
    void ClearUpdateBacklog(bool relax);
    // Follows the desktop's screen saver (app_screensaver.cpp): sets or clears the pause.
    void CheckSystemScreenSaver();

    // ---- window procedure and input queue (app_window.cpp) ----
    // The program's icon: shown on the main window now and on every main window made after, as a
    // window class's icon would be, since a screen-mode switch makes the window anew.
    void SetMainWindowIcon(const platform::ArgbPicture& icon);
    std::intptr_t MainWindowProc(const platform::Message& message);
    // Where the loop hands every message: the engine's procedure, unless a derived application
    // puts its own in front of it (and passes on to this one).
    virtual std::intptr_t WindowProc(const platform::Message& message) { return MainWindowProc(message); }
    // One queued message (oneOnly) or all of them; whether messages remain.
    bool ProcessDeferredMessages(bool oneOnly);
    void UpdateActiveState();
    void ClearKeyState();

    // ---- clipboard (app_sound.cpp) ----
    // Text goes to and comes from the desktop's clipboard, never while a demo plays back.
    void CopyToClipboard(const std::string& text);
    std::string GetClipboardText();

    // ---- registry settings (app_settings.cpp) ----
    bool SaveRegistryValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size);
    bool SaveRegistryString(const std::string& name, const std::string& text);
    bool SaveRegistryInt(const std::string& name, int value);
    bool SaveRegistryBool(const std::string& name, bool value);
    // size: the buffer's capacity on entry, the value's size on return.
    bool LoadRegistryValue(const std::string& name, std::uint32_t* type, void* data, std::uint32_t* size);
    bool LoadRegistryInt(const std::string& name, int& value);
    bool LoadRegistryBool(const std::string& name, bool& value);
    void EraseRegistryValue(const std::wstring& name);
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool noDemo);
    // The file's bytes as they are now, never through a demo.
    bool ReadWholeFile(const std::string& path, Buffer& buffer);

    // ---- cursors and threads (app_cursors.cpp) ----
    void SetCursorKind(int kind);
    int GetCursorKind() const { return mCursorKind; }
    void EnableCustomCursors(bool enabled);
    void SetCursorImage(int kind, Image* image);
    void StartCursorThread();
    void StartLoadingThread();
    // Blocks until the loading thread, when it was started, has finished.
    void WaitForLoadingThread();
    // The client point the cursor thread moves the software cursor to, stored by the main thread;
    // the demo's point takes its place while a demo plays. A new point wakes a resting thread.
    void StoreMousePosition(int clientX, int clientY);
    void StoreDemoMousePosition(int x, int y);

    // ---- demo recording and playback (app_demo_record.cpp, app_demo_play.cpp) ----
    // Appends a record's update delta (with filler records for long gaps); the caller appends the
    // short flag, the kind and the payload.
    void WriteDemoRecordHeader();
    // Takes the next record's header when the last one was consumed; whether it is due now.
    bool ReadDemoRecordHeader();
    // Replays the input records due at the current update count.
    void PlayDemoRecords();
    // Outside answers pass through the demo: recorded while recording, replaced by the recorded
    // ones while playing.
    void SyncDemoBuffer(Buffer& buffer);
    void SyncDemoString(std::string& text);
    void SyncDemoBool(bool& value);
    void SyncDemoTransfer(std::uint32_t transferId, int& result, std::string& text);
    // The layer that asks before a close of the player's goes through records here that it asks, so
    // that the answer the recording holds meets the same question in a playback.
    void RecordDemoCloseQuestion();
    // While a demo plays: the recorded result of this transfer when its record is the one due now
    // (the record is consumed). A record not due yet, of another kind or of another transfer
    // stays where it is, since transfers are polled rather than asked once (app_demo_transfer.cpp).
    bool TakeDemoTransferResult(std::uint32_t transferId, int& result, std::string& text);
    // How HTTP transfers meet this application's demos.
    TransferDemoLink* GetTransferDemoLink() const { return mTransferDemoLink.get(); }
    void WriteDemoFile();
    // For a crashed process (app_demo_crash.cpp): the demo being recorded, closed by a filler
    // record, written beside the demo file and renamed over it, without allocating or locking;
    // the file's path goes into pathOut. False when nothing is recorded or the file could not be
    // written. Signal-safe.
    bool WriteDemoFileAtCrash(char* pathOut, std::size_t pathSize) const;
    // Marks the current update in the demo being recorded.
    void AddDemoMarker(const std::string& name);
    void ShowMarkerListDialog();
    void ShowJumpToTimeDialog();
    void ToggleDemoSound();
    // The playback controls typed while a demo plays; true when the character steered it.
    bool HandleDemoControlChar(wchar_t character);
    // Whether a record is due at the current update count, so that no update may run yet.
    bool DemoRecordDue() const;
    // The marker list's lines for the markers still ahead, with their update counts.
    std::vector<std::pair<std::string, int>> DemoMarkerListEntries() const;
    // Jumps to a time given as "h:m:s" (or "m:s", "s") before the end of the demo.
    void JumpToDemoTime(const std::string& text);
    // The two playback dialogs' answers: the chosen line (-1 none) and the entered time (false:
    // cancelled). By default they are the engine's own modal dialogs, with the demo standing
    // still under them (demo_dialogs.cpp).
    virtual int ChooseDemoMarker(const std::vector<std::string>& lines);
    virtual bool AskDemoJumpTime(std::string& text);

    // ---- screensaver mode and the developer keys (app_screensaver.cpp, app_debug_keys.cpp) ----
    // Where the desktop's own screen saver is asked about; the desktop's monitor unless set.
    void SetScreenSaverMonitor(std::unique_ptr<platform::ScreenSaverMonitor> monitor);
    // In screensaver mode, every message comes here first; true: handled, with `result`.
    bool ScreenSaverWindowProc(const platform::Message& message, std::intptr_t& result);
    void ShowVideoStats();

    // ---- developer overlays (app_overlays.cpp) ----
    void DrawFPSOverlay();
    void DrawMouseOverlay(int x, int y);
    void DrawDemoTimeOverlay();
    // Renders the overlays due this frame (before the widgets draw) and puts them onto the screen
    // image (after them).
    void RenderOverlays();
    void PlaceOverlays();
    // Whether PlaceOverlays put an overlay onto the screen image this frame.
    bool OverlaysPlaced() const;
    // The frame rate shows 0 again for its first second.
    void RestartFPSOverlay();

    // ---- screenshots and the image dump (app_screenshots.cpp) ----
    void SaveScreenshot();
    void DumpImageList();

    // ---- display (app_display.cpp) ----
    int ResetDisplay();
    void RecordDisplaySettings();
    void Set3DAcceleration(bool on, bool reinitialise);
    // The display cannot be used at all: the localised error with the driver's reason, then exit 1.
    void ExitOnDisplayFailure(int result);
    bool Is3DAccelerated() const;
    // From the 3D hardware test's findings; both false when no test ran. Supported: the test left
    // no failure reason; recommended: it left neither a failure reason nor a warning.
    bool Is3DAccelerationSupported() const;
    bool Is3DAccelerationRecommended() const;
    // The destructor's questions about 3D: whether 3D switched on this session stays on, or, when
    // the renderer could not take its draw surface, whether it stays on for the next start.
    void AskAbout3DAtExit();

    // ==== fields, grouped as the object's data ====
    // Identity and folders
    int mRandSeed = 0;
    std::string mMakerTitle;
    std::string mMakerFolder;
    std::string mProductName = "Product";
    std::wstring mTitle = L"LyraApp";
    std::string mRegKey;
    std::string mStartFolder;
    std::string mProductVersion;
    // Read by Shutdown from any thread.
    std::atomic<std::thread::id> mMainThreadId{};

    // Window, display and size
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mFullScreenBitDepth = 32;
    bool mIsWindowed = true;
    bool mIsPhysWindowed = true;
    bool mForceFullScreen = false;
    // Whether a window is the mode chosen, held while the desktop is too small for one and the
    // game runs full screen in its place; the next start reads it back. Nothing otherwise.
    std::optional<bool> mWindowedChoiceHeld;
    bool mFullScreenTried = false;
    bool mInitialized = false;
    // Read by the single-instance listener thread to post the notify message.
    std::atomic<platform::WindowId> mMainWindow{0};
    platform::ArgbPicture mMainWindowIcon;  // empty: the desktop's own icon
    platform::WindowId mInvisibleWindow = 0;
    bool mFlipAllowed = true;
    bool mTabletPC = false;
    // The window offers a maximise box, and maximising it switches to full screen; off unless
    // the player's settings ("AllowMaximize") switch it on.
    bool mAllowMaximize = false;
    std::unique_ptr<DDInterface> mDDInterface;
    CriticalSection mDisplayLock;
    int mRefreshRate = 100;
    bool mVSyncUpdates = false;
    bool mVSyncBroken = false;
    int mVSyncFailureCount = 0;
    std::uint32_t mLastVSyncCheckTime = 0;
    int mVSyncCheckCounter = 0;
    bool mWaitForVSync = false;
    bool m3DSettingChanged = false;
    bool mAutoEnable3D = false;
    bool mRun3DTest = false;
    int mMinVideoMemory3D = 6;
    int mRecommendedVideoMemory3D = 14;
    Ratio mAspectRatio{4, 3};

    // Sound
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    double mDemoMusicVolume = 0.0;
    double mDemoSfxVolume = 0.0;
    bool mNoMusic = false;
    bool mUseFmod = false;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mMutedForFastForward = false;
    bool mMuteWhenInactive = true;
    // Declared before the sound manager and music, which play on it and so must go first.
    std::unique_ptr<platform::AudioDevice> mAudioDevice;
    std::function<std::unique_ptr<platform::AudioDevice>()> mAudioDeviceMaker;
    std::unique_ptr<SoundManager> mSoundManager;
    std::unique_ptr<MusicInterface> mMusicInterface;

    // Settings, command line and single instance
    bool mSettingsWereRead = false;
    bool mLastShutdownWasClean = true;
    bool mCommandLineParsed = false;
    // False: this copy takes no single-instance lock and owns none of the player's files; it runs
    // beside the game (the screensaver) or under a lock passed on to it (the crash report).
    bool mSingleInstance = true;
    bool mAllowExtendedChars = true;
    std::unique_ptr<platform::SingleInstance> mInstanceLock;
    std::uint32_t mNotifyMessage = 0;
    bool mIsScreenSaver = false;
    bool mAllowScreenSaver = true;

    // Loop, timing and statistics
    int mUpdatePeriod = 10;
    double mSpeedFactor = 1.0;
    double mLag = 0.0;
    double mFractionAccumulator = 0.0;
    std::uint32_t mLastLagTime = 0;
    // A separate mark for "no lag reading yet": a clock reading of 0 is a time like any other.
    bool mHasLastLagTime = false;
    int mRelaxCountdown = 0;
    int mUpdateCount = 0;
    std::atomic<int> mDrawCount{0};  // the cursor thread waits for the first frame
    int mSleepCount = 0;
    int mUpdatesThisPass = 0;
    int mLoopState = LOOP_MESSAGES;
    int mNestingDepth = 0;
    bool mInDraw = false;
    bool mLastDrawSkipped = false;
    // The last frame went out at once rather than at a refresh (WaitForRefresh): the updates after
    // it keep to the lag, as after a skipped draw.
    bool mLastPresentOffPace = false;
    bool mPendingDraw = true;
    std::uint32_t mLastPresentTime = 0;
    // The refreshes frames are shown at: counted from a start, so that a period of a fraction of
    // a millisecond keeps its average; a frame later than one period starts the count anew.
    std::uint32_t mRefreshPaceStart = 0;
    std::uint32_t mRefreshesPaced = 0;
    bool mRefreshPaceStarted = false;
    std::atomic<std::uint32_t> mEarliestNextDrawTime{0};  // read by the cursor thread
    std::uint32_t mLastTimerTick = 0;
    std::uint32_t mResumeTime = 0;
    std::uint32_t mLastDisplayResetTime = 0;
    std::uint32_t mLastInputTime = 0;
    int mFrameStepMode = 0;
    int mTotalDrawTime = 0;
    int mLastPresentDuration = 0;
    std::uint32_t mStartTick = 0;
    bool mShowOverlay = false;
    int mOverlayKind = 0;
    // Shutdown and the loading thread are seen from the worker threads.
    std::atomic<bool> mShutdown{false};
    std::atomic<bool> mAbortPass{false};
    std::atomic<bool> mShutdownRequestedByOtherThread{false};
    bool mRunning = false;
    bool mInPopup = false;
    bool mHiddenForCrash = false;
    bool mDisplayLost = false;
    std::uint32_t mLastRecoveryAttempt = 0;
    bool mSystemScreenSaverRunning = false;
    std::uint32_t mLastScreenSaverCheck = 0;
    std::uint32_t mLastMonitorPowerCommand = 0;
    // The desktop's screen-saver settings, refreshed every 10 s.
    std::unique_ptr<platform::ScreenSaverMonitor> mScreenSaverMonitor;
    int mSystemSaverTimeoutMs = 60000;
    bool mSystemSaverActive = true;
    std::uint32_t mSystemSaverRefreshTime = 0;
    bool mSystemSaverRefreshed = false;
    // Screensaver mode's input: the position moves are counted from, the count, and the close.
    bool mSaverInputStarted = false;
    int mSaverReferenceX = 0;
    int mSaverReferenceY = 0;
    int mSaverMoveCount = 0;
    bool mSaverClosing = false;
    bool mSaverErrorFirstWrite = true;
    // The overlay fonts and images, made when first drawn.
    std::shared_ptr<DebugOverlays> mOverlays;

    // Input and focus
    std::deque<platform::Message> mInputQueue;
    bool mMouseInWindow = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mSizeMinimized = false;
    bool mWindowDisabled = false;
    bool mLastActiveState = true;
    // A later start asked this copy to the front: until when (on the clock) the window manager is
    // given to hand it the keyboard, and whether the window was minimised when the start asked.
    bool mStartActivationPending = false;
    std::uint32_t mStartActivationDeadline = 0;
    bool mMinimisedWhenStartAsked = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    bool mDebugKeysEnabled = false;
    // The first half of a character typed outside the basic plane, until its second half comes.
    wchar_t mPendingHighSurrogate = 0;

    // Cursors and threads
    std::array<Image*, kCursorKinds> mCursorImages{};
    int mCursorKind = 0;
    platform::CursorId mOverrideCursor = 0;
    platform::CursorId mHandCursor = 0;
    platform::CursorId mDragCursor = 0;
    bool mCustomCursorsEnabled = false;
    bool mSysCursorShown = true;
    bool mForcePresent = false;
    bool mStartLoadingThread = true;
    std::atomic<bool> mLoadingStarted{false};
    std::atomic<bool> mLoadingFinished{false};
    bool mLoadingHandled = false;
    std::atomic<bool> mYieldToLoader{false};
    std::atomic<int> mLoadingProgressTotal{0};
    std::atomic<int> mLoadingProgressDone{0};
    std::atomic<bool> mCursorThreadRunning{false};
    // The cursor thread sleeps until the pointer moves away from where the picture is.
    std::atomic<bool> mCursorThreadResting{false};
    // Where the mouse is in the main window's client area, as the main thread last saw it.
    std::atomic<int> mMouseClientX{0};
    std::atomic<int> mMouseClientY{0};

    // Objects, images and dialogs
    std::unique_ptr<WidgetManager> mWidgetManager;
    std::unique_ptr<ResourceManager> mResourceManager;
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::list<std::pair<int, Widget*>> mDeferredDeletes;
    std::set<MemoryImage*> mImageSet;
    // Keyed by the upper-cased name and variant; guarded like the image set.
    std::map<std::pair<std::string, std::string>, SharedImage> mSharedImageMap;
    bool mSharedImagesDirty = false;
    std::map<std::string, std::wstring> mStringTable;
    bool mWaitingForUrl = false;
    bool mQuitAfterUrl = false;
    std::string mOpenedUrl;
    std::uint32_t mUrlOpenTime = 0;

    // Demo
    bool mRecordingDemo = false;
    std::atomic<bool> mPlayingDemo{false};  // read by the cursor thread
    bool mClosedByUser = false;
    std::string mDemoPrefix = "lyraapp";
    std::string mDemoFileName;
    // Why the demo "-playnum" asks for is not there (fewer numbered demos than it counts back);
    // empty when it may be.
    std::string mNoSuchDemo;
    // The same for the terminal, one line: "-playnum=3: there is no 3rd newest numbered demo ...".
    std::string mNoSuchDemoLine;
    // The option that asks for a playback as it was typed ("-play", "-playnum=2"), which the
    // terminal's line about a demo that cannot be played names.
    std::string mPlayOption = "-play";
    // The oldest numbered demo, which "-recnum" deletes once the start is sure to go on; empty
    // when it keeps them all.
    std::string mRetiredDemo;
    Buffer mDemoBuffer;
    int mDemoLength = 0;
    std::atomic<int> mDemoMouseX{0};  // read by the cursor thread
    std::atomic<int> mDemoMouseY{0};
    int mDemoNextRecordUpdate = 0;
    bool mDemoNeedsNextRecord = true;
    bool mDemoShortRecord = false;
    int mDemoRecordKind = 0;
    int mDemoRecordCounter = -1;
    int mDemoRecordStartBit = 0;
    bool mDemoLoadingDoneSeen = false;
    bool mDemoPaused = false;
    int mDemoJumpTarget = 0;
    bool mDemoRunToEnd = false;
    bool mDemoSingleStep = false;
    std::list<DemoMarker> mDemoMarkers;
    // Playback reached the end of the records, or stopped at a damaged or out-of-step one.
    bool mDemoEnded = false;
    bool mDemoFailed = false;
    // While above 0, registry and file answers are not recorded: code that a played demo skips
    // whole (the hardware test's cache) must leave no records of its own.
    int mDemoRecordingSuspended = 0;
    std::unique_ptr<TransferDemoLink> mTransferDemoLink;

protected:
    // Steps of Init and its helpers (app_startup.cpp, app_command_line.cpp).
    void SetUpDataFolder();
    std::string MakeDemoPathAbsolute(const std::string& path) const;
    // The highest number among the prefix's numbered demos (0 when none), looked for where they
    // are written: a relative prefix in the data folder. With `oldest`, the path of the smallest
    // goes there once there are at least `count`, else it is cleared.
    int FindNumberedDemos(int count, std::string* oldest);
    // Reads the demo to play; false with the box's text in `error`, and the terminal's one line
    // (the option, the file, what is wrong) in `line`, when it cannot be played.
    bool ReadDemoFile(std::string* error, std::string* line = nullptr);
    // Demo plumbing (app_demo_record.cpp, app_demo_play.cpp).
    void RecordDemoInput(const platform::Message& message);
    void WriteDemoLongRecord(int kind);
    void RecordDemoKey(int kind, int key);
    // OnDemoInput with a message of the demo's main window, at the demo mouse position.
    void HandOverDemoInput(std::uint32_t msg, std::uintptr_t wparam = 0);
    void HandOverDemoButton(int clickCode, bool down);
    // A synchronised query's own record of `kind`, due now; false (playback stopped when the demo
    // is out of step or damaged) otherwise.
    bool TakeDemoRecord(int kind, DemoPayload& payload);
    void StopDemoPlayback(const std::string& reason);
    // Ends a playback that reached the demo's length.
    void EndDemoPlayback();
    void PlayDemoScreenState();
    void RecordDemoRegistryRead(bool found, std::uint32_t type, const std::string& bytes);
    bool PlayDemoRegistryRead(std::uint32_t& type, std::string& bytes);
    void RecordDemoRegistryWrite(bool success);
    bool PlayDemoRegistryWrite();
    void RecordDemoFileRead(bool success, const Buffer& buffer);
    bool PlayDemoFileRead(Buffer& buffer);
    void MakeSystemCursors();
    void RegisterArchive();

    // Registry plumbing (app_settings.cpp): the store opened on first use.
    platform::RegistryStore* OpenRegistry();
    // "SOFTWARE\" + key, with the part of the value name before its last backslash as a subkey.
    void SplitRegistryName(const std::string& name, std::string& keyPath, std::string& valueName) const;

    // Cursor pictures and the thread bodies (app_cursors.cpp).
    void CursorThreadProc();
    // Where the software cursor is wanted: the pointer's client point, or the demo's.
    platform::Point WantedCursorPoint() const;
    void LoadingThreadProc();
    platform::CursorId SystemCursorOfKind(int kind);

    // Loop helpers (app_loop.cpp).
    // Runs a playing demo's jump or fast-forward; true when the timed step ends with it.
    bool DemoCatchUp(float fractionPerUpdate);
    void RunFractionalUpdates(bool countUpdatesThisPass, float fractionPerUpdate);
    void HandleLoadingDone();
    void RunVSyncSelfTest(std::uint32_t now);
    // How long the pass may wait for input before the next update is due; 0 when it must not wait.
    std::uint32_t mIdleWaitMs = 0;
    std::uint32_t mCatchUpStartTick = 0;
    bool mHasCatchUpStartTick = false;

    // Window helpers (app_window.cpp).
    std::intptr_t DefaultProcessing(const platform::Message& message);
    void QueueMessage(const platform::Message& message);
    void DispatchQueuedMessage(const platform::Message& message);
    void HandleTimerMessage();
    // After a later start's request for the keyboard (OnNotifyMessage): once the window manager has
    // had its while to grant it and has not, the window steps aside (app_window.cpp says how).
    void StepAsideUnlessGrantedTheFocus(std::uint32_t now);
    // Where the pointer is in the main window's mouse coordinates, and whether it is over the
    // window's shown picture.
    bool PointerInMainWindow(platform::Point& client) const;
    // A mouse move at the pointer's place in a new main window, which it may not have entered by
    // a move of its own: the widgets then learn where the pointer is without waiting for one.
    void PostPointerPlace();
    void SwitchScreenModeAsChosen(bool windowed);
    void HandleMouseMessage(const platform::Message& message);
    void HandleCharMessage(std::uintptr_t unit);
    void PositionWindowedMainWindow(platform::WindowSpec& spec);
    bool IsAppWindow(platform::WindowId window) const {
        return window != 0 && (window == mMainWindow || window == mInvisibleWindow);
    }

    std::unique_ptr<platform::WindowSystem> mWindowSystem;
    // After the window system, so that it goes first: a display may refer to the windows.
    std::unique_ptr<platform::Display> mPlatformDisplay;
    platform::MessageBoxBackend* mMessageBoxBackend = nullptr;
    std::unique_ptr<platform::RegistryStore> mRegistry;
    bool mRegistryOpenFailed = false;
    std::unique_ptr<PakInterface> mPakInterface;
    std::string mCommandLine;
    std::thread mCursorThread;
    std::thread mLoadingThread;
};

}  // namespace Lyra
