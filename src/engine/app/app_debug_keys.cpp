// The developer keys (switched on and off with Ctrl+Alt+D): re-reading the live-tweak values, the
// profiler, the overlays, 3D switching and the video report, speed and single steps, screenshots
// and the image dump. The desktop's confirmation sound of the other platform has no counterpart
// here, so the keys act silently.
#include "engine/app/lyra_app_base.hpp"
#include "engine/app/mod_val.hpp"
#include "engine/support/profiler.hpp"
#include "engine/support/strings.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/sound/sound_manager.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"

namespace Lyra {

namespace {

constexpr int kF2 = platform::vk::kF1 + 1;
constexpr int kF3 = platform::vk::kF1 + 2;
constexpr int kF8 = platform::vk::kF1 + 7;
constexpr int kF10 = platform::vk::kF1 + 9;
constexpr int kF11 = platform::vk::kF1 + 10;
constexpr double kSlowSpeed = 0.25;
constexpr int kOverlayKinds = 2;

std::string Kilobytes(long long bytes) { return ToString(CommaSeparate(static_cast<int>(bytes / 1024))); }

}  // namespace

bool LyraAppBase::DebugKeyDown(int key) {
    const auto& held = mWidgetManager->mKeyDown;
    const bool shift = held[platform::vk::kShift];
    const bool ctrl = held[platform::vk::kControl];
    const bool alt = held[platform::vk::kMenu];
    if (key == 'R' && alt) {
        // A box that reported the outcome swallowed the releases of the keys held for it.
        if (!ModVal()) mWidgetManager->mKeyDown.fill(false);
        return false;
    }
    switch (key) {
        case kF2:
            if (IsProfiling()) {
                StopProfiling();
                MessageBoxNarrow(GetProfileSummary(), "Perf Results", MB_OK);
                ClearUpdateBacklog(false);
            } else {
                ClearUpdateBacklog(false);
                StartProfiling(false);
            }
            return false;
        case kF3:
            if (shift) {
                mShowOverlay = true;
                mOverlayKind = (mOverlayKind + 1) % kOverlayKinds;
            } else {
                mShowOverlay = !mShowOverlay;
            }
            mWidgetManager->InvalidateAll();
            if (mShowOverlay) RestartFPSOverlay();
            return false;
        case kF8:
            if (shift) {
                Set3DAcceleration(!Is3DAccelerated(), true);
                MessageBoxNarrow(FormatString("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", MB_OK);
                mLastDisplayResetTime = platform::clock().now_ms();
            } else {
                ShowVideoStats();
            }
            return true;
        case kF10:
            if (ctrl) {
                mSpeedFactor = mSpeedFactor == kSlowSpeed ? 1.0 : kSlowSpeed;
            } else if (shift) {
                mFrameStepMode = 0;
                ClearUpdateBacklog(false);
            } else {
                mFrameStepMode = 1;
            }
            return true;
        case kF11:
            if (shift) {
                DumpImageList();
            } else {
                SaveScreenshot();
            }
            return true;
        default:
            return false;
    }
}

void LyraAppBase::ShowVideoStats() {
    // Texture formats as the renderer numbers them, with their names in the report.
    static constexpr struct {
        int format;
        const char* name;
    } kFormats[] = {{1, "A8R8G8B8"}, {2, "A4R4G4B4"}, {4, "R5G6B5"}, {8, "Palette8"}};
    long long textureTotal = 0;
    int formatCount[4] = {};
    long long formatBytes[4] = {};
    int imageCount = 0;
    {
        ScopedLock lock(mDDInterface != nullptr ? mDDInterface->mSurfaceLock : mDisplayLock);
        imageCount = static_cast<int>(mImageSet.size());
        for (MemoryImage* image : mImageSet) {
            if (image->mTexture == nullptr) continue;
            textureTotal += image->mTexture->mTextureMemory;
            for (int i = 0; i < 4; ++i) {
                if (image->mTexture->mFormat != kFormats[i].format) continue;
                ++formatCount[i];
                formatBytes[i] += image->mTexture->mTextureMemory;
            }
        }
    }
    const char* advice = Is3DAccelerationRecommended() ? "Recommended"
                         : Is3DAccelerationSupported() ? "Supported"
                                                       : "Unsupported";
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", Is3DAccelerated() ? "On" : "Off", advice);
    text += FormatString("Num Images: %d\r\n", imageCount);
    text += FormatString("Num Sounds: %d\r\n", mSoundManager != nullptr ? mSoundManager->GetNumSounds() : 0);
    // The display's surfaces live in system memory: the display reports no video memory.
    text += "Video Memory: " + Kilobytes(0) + "/" + Kilobytes(0) + " KB\r\n";
    text += "Texture Memory: " + Kilobytes(textureTotal) + " KB\r\n";
    for (int i = 0; i < 4; ++i) {
        text += FormatString("%s: %d - %s KB\r\n", kFormats[i].name, formatCount[i], Kilobytes(formatBytes[i]).c_str());
    }
    MessageBoxNarrow(text, "Video Stats", MB_OK);
    mLastDisplayResetTime = platform::clock().now_ms();
}

}  // namespace Lyra
