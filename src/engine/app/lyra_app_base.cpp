// The application object's construction and destruction, its string table, the loading progress
// and the translation of dialog answers into button ids.
#include "engine/app/lyra_app_base.hpp"

#include <algorithm>

#include "engine/app/crash_upload.hpp"
#include "engine/support/paths.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/pak.hpp"
#include "engine/resources/resource_manager.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/sound_manager.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"
#include "platform/registry_store.hpp"
#include "platform/screen_saver.hpp"
#include "platform/player_files.hpp"
#include "platform/single_instance.hpp"

namespace Lyra {

LyraAppBase* gApplication = nullptr;

std::string ApplicationTitle() {
    if (gApplication != nullptr) return platform::wide_to_utf8(gApplication->mTitle);
    const std::string program = platform::program_path();
    return program.substr(program.rfind('/') + 1);
}

namespace {

const std::pair<const char*, const wchar_t*> kDefaultStrings[] = {
    {"DIALOG_BUTTON_OK", L"OK"},
    {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
    {"UPDATE_CHECK_TITLE", L"Update Check"},
    {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
    {"UP_TO_DATE_TITLE", L"Up to Date"},
    {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
    {"NEW_VERSION_TITLE", L"New Version"},
    {"NEW_VERSION_BODY",
     L"There is an update available for this product.  Would you like to visit the web site to download it?"},
};

constexpr int kYesButtonOffset = 2000;
constexpr int kNoButtonOffset = 3000;

}  // namespace

LyraAppBase::LyraAppBase() {
    gApplication = this;
    mMessageBoxBackend = &platform::message_box_backend();
    mTransferDemoLink = MakeAppTransferDemoLink(*this);

    const std::string exePath = platform::program_path();
    mProductVersion = GetProductVersion(exePath);
    mStartFolder = GetFileDir(exePath, false);

    const std::uint32_t now = platform::clock().now_ms();
    mStartTick = now;
    mLastPresentTime = now;
    mEarliestNextDrawTime = now;

    for (const auto& [id, text] : kDefaultStrings) mStringTable[id] = text;
    mDemoFileName = mDemoPrefix + ".dmo";

    mWidgetManager = std::make_unique<WidgetManager>(this);
    mResourceManager = std::make_unique<ResourceManager>(this);
}

LyraAppBase::~LyraAppBase() {
    LyraAppBase::Shutdown();
    // The derived application's own ending has saved what it keeps by now; the box that may come
    // next must not stand behind a full-screen window.
    LeaveTheScreen();

    AskAbout3DAtExit();

    for (auto& [id, dialog] : mDialogMap) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();
    // What was deferred but never reached a deletion pass.
    for (auto& [depth, widget] : mDeferredDeletes) delete widget;
    mDeferredDeletes.clear();

    if (mWindowSystem != nullptr && mInvisibleWindow != 0) mWindowSystem->destroy_window(mInvisibleWindow);
    mInvisibleWindow = 0;

    mWidgetManager.reset();
    mResourceManager.reset();
    // Shared pictures are surface images of the driver: they go before it, referenced or not.
    for (auto& [key, shared] : mSharedImageMap) delete shared.mImage;
    mSharedImageMap.clear();
    // The overlay images live in the driver's surfaces.
    mOverlays.reset();
    mDDInterface.reset();
    mPlatformDisplay.reset();
    mMusicInterface.reset();
    mSoundManager.reset();

    if (mWindowSystem != nullptr && mMainWindow != 0) mWindowSystem->destroy_window(mMainWindow);
    mMainWindow = 0;

    WaitForLoadingThread();
    if (mWindowSystem != nullptr) {
        if (mHandCursor != 0) mWindowSystem->destroy_cursor(mHandCursor);
        if (mDragCursor != 0) mWindowSystem->destroy_cursor(mDragCursor);
    }
    mHandCursor = 0;
    mDragCursor = 0;

    if (gApplication == this) gApplication = nullptr;
    WriteDemoFile();

    mInstanceLock.reset();
    // Whatever this copy was to the player's files ends with it (a screensaver owns none).
    platform::set_owns_player_files(true);
    mPakInterface.reset();
    mRegistry.reset();
    mWindowSystem.reset();
}

void LyraAppBase::AskAbout3DAtExit() {
    const std::wstring title = platform::utf8_to_wide(mMakerTitle) + L" " +
                               GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    bool askedToKeep = false;
    if (m3DSettingChanged && mDDInterface != nullptr) {
        bool stored3D = false;
        const bool hasStored3D = LoadRegistryBool("Is3D", stored3D);
        // 3D switched on in a session without a stored choice, where the hardware test did not
        // recommend it, may have been slower: the player decides whether it stays.
        const bool recommended = Is3DAccelerationRecommended();
        bool answeredNo = false;
        if (!hasStored3D && !recommended && mDDInterface->mIs3D) {
            const int answer = MessageBoxWide(
                GetString("HARDWARE_ACCEL_SWITCHED_ON",
                          L"Hardware Acceleration was switched on during this session.\r\n"
                          L"If this resulted in slower performance, it should be switched off.\r\n"
                          L"Would you like to keep Hardware Acceleration switched on?"),
                title, MB_YESNO | MB_ICONQUESTION);
            askedToKeep = true;
            mDDInterface->mIs3D = answer == IDYES;
            answeredNo = answer != IDYES;
        }
        const bool leaveUnset = !hasStored3D && !recommended && !mDDInterface->mIs3D;
        if (!answeredNo && !leaveUnset) SaveRegistryBool("Is3D", mDDInterface->mIs3D);
    }
    // The renderer could not take the draw surface the last time it began a frame: what the player
    // saw may have been wrong, so 3D is offered to be switched off for the next start.
    if (!askedToKeep && gD3DRenderTargetFailed && !mIsScreenSaver) {
        const int answer = MessageBoxWide(
            GetString("HARDWARE_ACCEL_NOT_WORKING",
                      L"Hardware Acceleration may not have been working correctly during this session.\r\n"
                      L"If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
                      L"Would you like to keep Hardware Acceleration switched on?"),
            title, MB_YESNO | MB_ICONQUESTION);
        if (answer == IDNO) SaveRegistryBool("Is3D", false);
    }
}

void LyraAppBase::SetWindowSystem(std::unique_ptr<platform::WindowSystem> windowSystem) {
    mWindowSystem = std::move(windowSystem);
}

void LyraAppBase::SetDisplayDriver(std::unique_ptr<DDInterface> driver) { mDDInterface = std::move(driver); }

void LyraAppBase::SetDisplay(std::unique_ptr<platform::Display> display) { mPlatformDisplay = std::move(display); }

std::string LyraAppBase::JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i] != nullptr ? argv[i] : "";
        if (i > 0) line += ' ';
        // Quotes keep a word with blanks whole; SplitCommandLine drops them again.
        if (word.empty() || word.find_first_of(" \t") != std::string::npos) {
            line += '"' + word + '"';
        } else {
            line += word;
        }
    }
    return line;
}

std::wstring LyraAppBase::GetString(const std::string& id, const std::wstring& defaultText) const {
    const auto found = mStringTable.find(id);
    return found != mStringTable.end() ? found->second : defaultText;
}

void LyraAppBase::SetString(const std::string& id, const std::wstring& text) { mStringTable[id] = text; }

double LyraAppBase::GetLoadingProgress() {
    if (mLoadingHandled) return 1.0;
    const int total = mLoadingProgressTotal;
    if (!mLoadingStarted || total <= 0) return 0.0;
    return std::min(1.0, static_cast<double>(mLoadingProgressDone) / total);
}

void LyraAppBase::OnDialogButtonDown(int dialogId, int buttonId) {
    if (buttonId == kYesButton) {
        OnButtonDown(dialogId + kYesButtonOffset);
    } else if (buttonId == kNoButton) {
        OnButtonDown(dialogId + kNoButtonOffset);
    }
}

void LyraAppBase::OnDialogButtonUp(int dialogId, int buttonId) {
    if (buttonId == kYesButton) {
        OnButtonUp(dialogId + kYesButtonOffset);
    } else if (buttonId == kNoButton) {
        OnButtonUp(dialogId + kNoButtonOffset);
    }
}

}  // namespace Lyra
