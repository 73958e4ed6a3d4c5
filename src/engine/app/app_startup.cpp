// Start-up: from a constructed application object to a running window with display, sound and
// music, in the order the engine relies on (data folder, single instance, command line, settings,
// working folder, archive, windows, display, sound), and the one way out of the process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/mersenne_twister.hpp"
#include "engine/support/paths.hpp"
#include "engine/raster/software_triangles.hpp"
#include "engine/resources/pak.hpp"
#include "engine/sound/music_decoded.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/music_streaming.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/forked_helpers.hpp"
#include "platform/paths.hpp"
#include "platform/player_files.hpp"
#include "platform/save_leftovers.hpp"
#include "platform/single_instance.hpp"

namespace Lyra {
namespace {

// What saves cut off by a kill or a power cut left in the player's folders. Only the lock's holder
// looks, once it holds the lock: no other copy of the game writes there then.
void RemoveInterruptedSaves() {
    for (const std::string& removed : platform::remove_interrupted_saves(platform::player_folders())) {
        OutputDebugFormat(L"Removed what an interrupted save left: %ls\n", platform::utf8_to_wide(removed).c_str());
    }
}

}  // namespace

void LyraAppBase::Init() {
    mMainThreadId = std::this_thread::get_id();
    if (mShutdown) return;

    if (mWindowSystem == nullptr) {
        // The program entry gives the window system; without one nothing can be shown.
        ShowErrorWide(GetString("NO_WINDOW_SYSTEM", L"This program needs a display to run."));
        RestoreResolutionAndExit(1);
        return;
    }

    OnPreInit();
    SetUpDataFolder();
    // Whether this copy runs is decided before it acts on its command line or reads or writes a
    // setting: a copy that hands over leaves the running copy's log, settings and configuration
    // files as they are, whatever it was asked to do. Only the screensaver, which runs beside the
    // game, is looked for this early.
    const bool isScreenSaverRun = mIsScreenSaver || (!mCommandLineParsed && CommandLineNamesOption("-screensaver"));
    if (isScreenSaverRun) mSingleInstance = false;
    DecideWhetherThisCopyRuns(isScreenSaverRun);
    if (mShutdown) return;

    if (!mCommandLineParsed) ParseCommandLine();
    // The demo to play is read before the settings and configuration: a playback that cannot
    // start ends with its message, having read and written none of them.
    if (mPlayingDemo) {
        std::string error;
        std::string line;
        if (!ReadDemoFile(&error, &line)) {
            mPlayingDemo = false;
            // The terminal hears of it as of any option the start refuses, the box too.
            std::fprintf(stderr, "zarvok: %s\n", line.c_str());
            std::fflush(stderr);
            ShowErrorNarrow(error);
            RestoreResolutionAndExit(1);
            return;
        }
    }
    // The start goes on: what "-recnum" retires goes now, and no earlier.
    DeleteRetiredDemo();
    // The settings come after the command line, which says whether they are this run's to keep: a
    // playback writes none of them.
    OnCommandLineRead();
    ReadSettings();
    if (mPlayingDemo) {
        // What the player had, restored at shutdown however the demo's sound was toggled.
        mDemoMusicVolume = mMusicVolume;
        mDemoSfxVolume = mSfxVolume;
    }

    if (!OverrideChangeDir(mStartFolder) && !mStartFolder.empty()) {
        std::error_code error;
        std::filesystem::current_path(platform::resolve_path(mStartFolder), error);
        if (error) {
            OutputDebugFormat(L"Cannot change to the folder %ls: %ls\n", platform::utf8_to_wide(mStartFolder).c_str(),
                              platform::utf8_to_wide(error.message()).c_str());
        }
    }
    RegisterArchive();

    // A played demo runs on the seed it was recorded with.
    if (!mPlayingDemo) mRandSeed = static_cast<int>(platform::clock().now_ms());
    SeedRandom(static_cast<std::uint32_t>(mRandSeed));
    // The game seeds its own generators where games are built; nothing here draws from a
    // process-wide C generator, so it is not seeded.

    platform::WindowSpec invisible;
    invisible.kind = platform::WindowKind::invisible;
    invisible.title = platform::wide_to_utf8(mTitle);
    mInvisibleWindow = mWindowSystem->create_window(invisible);

    MakeSystemCursors();
    OnPreWindowInit();

    const Rect logical(0, 0, mWidth, mHeight);
    mWidgetManager->SetLogicalArea(logical, logical);

    const platform::Point screen = mWindowSystem->screen_size();
    if (mWidth >= screen.x || mHeight >= screen.y) {
        // A window as large as the screen would not fit with its frame: the game runs full screen
        // whichever mode the last run stored or the game asks for next, and the chosen mode is
        // kept for a larger desktop.
        mWindowedChoiceHeld = mIsWindowed;
        mIsWindowed = false;
        mForceFullScreen = true;
    }
    CreateMainWindow();
    // A played demo opens with the recording's mode and refresh rate.
    if (mPlayingDemo) PlayDemoScreenState();

    if (mAudioDevice == nullptr && mAudioDeviceMaker) mAudioDevice = mAudioDeviceMaker();
    if (mSoundManager == nullptr) {
        // Without an audio device the manager answers every call and plays nothing.
        mSoundManager = std::make_unique<DSoundManager>(mAudioDevice.get(), mUseFmod);
    }
    SetSfxVolume(mSfxVolume);
    mMusicInterface = CreateMusicInterface(mInvisibleWindow);
    SetMusicVolume(mMusicVolume);

    if (mIsScreenSaver) SetCursorKind(11);

    // Until the table is filled the software triangle road draws nothing.
    SoftwareInitTriangleFillers();
    OnInitDone();
    mInitialized = true;
}

void LyraAppBase::SetUpDataFolder() {
    // Files shared by all players of this user go to the all-users folder inside the per-user folder.
    SetAppDataFolder(platform::all_users_folder());
    mDemoFileName = MakeDemoPathAbsolute(mDemoFileName);
}

std::string LyraAppBase::MakeDemoPathAbsolute(const std::string& path) const {
    const bool rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
    const bool hasDrive = path.size() > 1 && path[1] == ':';
    const bool thirdIsSeparator = path.size() > 2 && path[2] == '\\';
    if (rooted || hasDrive || thirdIsSeparator) return path;
    // Before the data folder is known a relative name still lands in the player's own folder,
    // never in whatever folder the program was started from.
    const std::string folder = GetAppDataFolder();
    return (folder.empty() ? platform::user_data_folder() : folder) + path;
}

void LyraAppBase::RegisterArchive() {
    PakInterface* pak = dynamic_cast<PakInterface*>(GetPakInterface());
    if (pak == nullptr) {
        mPakInterface = std::make_unique<PakInterface>();
        pak = mPakInterface.get();
    }
    // Without the archive, files are read from the folder.
    pak->AddArchive("main.pak");
}

void LyraAppBase::DecideWhetherThisCopyRuns(bool isScreenSaverRun) {
    if (isScreenSaverRun || !mSingleInstance) {
        // The screensaver runs beside the game and owns none of its files: it takes no lock that a
        // start would find, writes none of the player's files and moves none of the game's logs. So
        // does the crash report's copy, whose lock is the crashed copy's, passed on to it.
        platform::set_owns_player_files(false);
        OnRunDecided(true);
        return;
    }
    mNotifyMessage = mWindowSystem->register_window_message("Notify" + mProductName);
    // On the listener thread: only the thread-safe post reaches the window system.
    auto post_notify = [this] {
        const platform::WindowId window = mMainWindow;
        if (mNotifyMessage != 0 && window != 0) {
            mWindowSystem->post_message(platform::Message{window, mNotifyMessage, 0, 0, 0});
        }
    };
    mInstanceLock = std::make_unique<platform::SingleInstance>(mProductName, post_notify);
    switch (mInstanceLock->status()) {
        case platform::SingleInstance::Status::another_running:
            OnAlreadyRunning();
            break;
        case platform::SingleInstance::Status::shut_out:
            // The player's files are there, but not for this user to lock: a copy may run on them,
            // and running beside it would put two copies on them. Nothing is read or written.
            std::fprintf(stderr, "%s\n", mInstanceLock->error().c_str());
            OnRunDecided(false);
            RestoreResolutionAndExit(0);
            break;
        case platform::SingleInstance::Status::failed:
            // Nothing to lock with (no folder for the player's files): this copy cannot tell
            // whether another runs, and runs.
            std::fprintf(stderr, "%s: %s; this copy runs without looking for another\n", mProductName.c_str(),
                         mInstanceLock->error().c_str());
            OutputDebugFormat(L"Single instance: %ls\n", platform::utf8_to_wide(mInstanceLock->error()).c_str());
            break;
        case platform::SingleInstance::Status::holder:
            RemoveInterruptedSaves();
            if (!mInstanceLock->is_listening()) {
                OutputDebugFormat(L"Single instance: %ls\n", platform::utf8_to_wide(mInstanceLock->error()).c_str());
            }
            break;
    }
    if (mShutdown) return;
    OnRunDecided(true);
}

void LyraAppBase::OnAlreadyRunning() {
    if (mInstanceLock == nullptr) return;
    // Taken before the question: the time of this start is the player's request for the game.
    switch (mInstanceLock->meet_running_copy(mWindowSystem->start_activation_token())) {
        case platform::SingleInstance::Outcome::runs:
            // The copy that was ending is gone: this one holds the lock now.
            RemoveInterruptedSaves();
            if (!mInstanceLock->is_listening()) {
                OutputDebugFormat(L"Single instance: %ls\n", platform::utf8_to_wide(mInstanceLock->error()).c_str());
            }
            return;
        case platform::SingleInstance::Outcome::holder_is_silent:
            // The lock's holder stays the one copy, answering or not: running beside it would put
            // two copies on the player's files.
            std::fprintf(stderr, "%s\n", mInstanceLock->error().c_str());
            break;
        case platform::SingleInstance::Outcome::handed_over:
        case platform::SingleInstance::Outcome::failed:
            break;
    }
    // Nothing of this copy's own has been read or written yet: the settings and the "in progress"
    // mark stay as the running copy has them.
    OnRunDecided(false);
    RestoreResolutionAndExit(0);
}

std::unique_ptr<MusicInterface> LyraAppBase::CreateMusicInterface(platform::WindowId window) {
    (void)window;  // music plays on the audio device, not on a window
    if (mNoMusic) return std::make_unique<MusicInterface>();
    if (mUseFmod) return std::make_unique<DecodedMusicInterface>(mAudioDevice.get());
    return std::make_unique<StreamingMusicInterface>(mAudioDevice.get());
}

void LyraAppBase::RestoreResolutionAndExit(int exitCode) {
    Shutdown();
    WaitForLoadingThread();
    mInstanceLock.reset();
    std::exit(exitCode);
}

}  // namespace Lyra
