// The movie widget's play, pause and end states, its off-screen rendering over its background,
// the mouse it forwards in window coordinates, the cursor it mirrors, and the site and sink that
// carry the player's redraw requests and events back to it.
#include "engine/widgets/movie_widget.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/messages.hpp"

namespace Lyra {

ControlSite::ControlSite(FlashWidget* widget) : mWidget(widget) {
    ++mWidget->mAttachedObjectCount;
}

ControlSite::~ControlSite() {
    --mWidget->mAttachedObjectCount;
}

void ControlSite::invalidate_rect(const platform::MovieRect* rect) {
    mWidget->InvalidateRect(rect);
}

FlashSink::FlashSink(FlashWidget* widget) : mWidget(widget) {}

FlashSink::~FlashSink() {
    Unadvise();
    if (mAttached) --mWidget->mAttachedObjectCount;
}

void FlashSink::Advise(platform::MoviePlayer* player) {
    if (!mAttached) ++mWidget->mAttachedObjectCount;
    mAttached = true;
    mPlayer = player;
    if (mPlayer != nullptr) mPlayer->advise(this);
}

void FlashSink::Unadvise() {
    if (mPlayer != nullptr) mPlayer->unadvise();
    mPlayer = nullptr;
}

std::uint32_t FlashSink::invoke(std::int32_t dispatchId,
                                const std::vector<platform::MovieEventArgument>& arguments) {
    switch (dispatchId) {
        case kReadyStateChange:
        case kProgress:
            // Loading progress means nothing to the widget.
            return 0;
        case kScriptCommand:
            // Arguments arrive last first: the command is the second, its parameter the first.
            if (arguments.size() == 2 && arguments[0].is_text && arguments[1].is_text &&
                mWidget->mListener != nullptr) {
                mWidget->mListener->FlashCommand(mWidget->mId, arguments[1].text, arguments[0].text);
            }
            return 0;
        default:
            return kUnknownEvent;
    }
}

FlashWidget::FlashWidget(int id, FlashListener* listener, std::unique_ptr<platform::MoviePlayer> player)
    : mId(id),
      mListener(listener),
      mPlayer(player != nullptr ? std::move(player) : platform::create_movie_player()) {
    mSite = std::make_unique<ControlSite>(this);
    mPlayer->set_site(mSite.get());
    mPlayer->set_transparent(true);
    mSink = std::make_unique<FlashSink>(this);
    mSink->Advise(mPlayer.get());
}

FlashWidget::~FlashWidget() {
    delete mOffscreen;
    mSink.reset();
    mPlayer->set_site(nullptr);
    mPlayer.reset();
    mSite.reset();
}

LyraAppBase* FlashWidget::App() const {
    return mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gApplication;
}

bool FlashWidget::PlayMovie(const std::string& fileName) {
    // The player reports nothing useful when nothing loads; the state machine sees the end.
    mPlayer->load(GetFullPath(fileName));
    if (mPauseCount == 0 && !mPlayer->play()) return false;
    if (mManager != nullptr && mMouseOver) MouseMove(mManager->mLastMouseX - mX, mManager->mLastMouseY - mY);
    mState = STATE_PLAYING;
    return true;
}

void FlashWidget::Pause() {
    ++mPauseCount;
    if (mState == STATE_ENDED) return;
    mState = STATE_STOPPED;
    if (mPauseCount == 1) mPlayer->stop();
}

void FlashWidget::Resume() {
    // A Resume without its Pause must not count below zero.
    if (mPauseCount == 0) return;
    --mPauseCount;
    if (mPauseCount == 0 && mState != STATE_ENDED) {
        mState = STATE_PLAYING;
        mPlayer->play();
    }
}

void FlashWidget::Update() {
    // The base update count is not advanced: the movie has its own clock.
    LyraAppBase* app = App();
    if (mAutoPause && app != nullptr) {
        if (!app->mActive) {
            if (!mPausedForInactivity) {
                Pause();
                mPausedForInactivity = true;
            }
            return;
        }
        if (mPausedForInactivity) {
            Resume();
            mPausedForInactivity = false;
        }
    }
    if (mState == STATE_PLAYING && !mPlayer->is_playing()) {
        mState = STATE_ENDED;
        if (mListener != nullptr && mPauseCount == 0) mListener->MovieEnded(mId);
    }
    if (mMovieDirty) Invalidate();
}

void FlashWidget::InvalidateRect(const platform::MovieRect* rect) {
    if (rect == nullptr) {
        mDirtyRect = GetRect();
        mMovieDirty = true;
        return;
    }
    const Rect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    mDirtyRect = mMovieDirty ? mDirtyRect.Union(area) : area;
    mMovieDirty = true;
}

void FlashWidget::SystemColorsChanged() {
    InvalidateRect(nullptr);
    Invalidate();
}

void FlashWidget::DrawBackground(Graphics* graphics) {
    if (mBackgroundColor.mAlpha != 0) {
        graphics->SetColor(mBackgroundColor);
        graphics->FillRect(0, 0, mWidth, mHeight);
    }
    if (mBackgroundImage == nullptr) return;
    if (mBackgroundSrcRect.mWidth != 0 && mBackgroundSrcRect.mHeight != 0) {
        graphics->DrawImage(mBackgroundImage, 0, 0, mBackgroundSrcRect);
    } else {
        graphics->DrawImage(mBackgroundImage, 0, 0);
    }
}

void FlashWidget::Draw(Graphics* graphics) {
    // Before the first Resize there is no picture to draw.
    if (mOffscreen == nullptr) return;
    if (mMovieDirty) {
        Graphics offscreen(mOffscreen);
        DrawBackground(&offscreen);
        std::uint32_t* pixels = mOffscreen->GetBits();
        // Without pixels to render into, nothing is drawn and the widget stays dirty.
        if (pixels == nullptr) return;
        // The marks are in the parent's coordinates, as the player was placed; moved by the
        // widget's own place they are the picture's, at any depth in the tree.
        const platform::MovieRect clip{mDirtyRect.mX - mX, mDirtyRect.mY - mY,
                                       mDirtyRect.mX - mX + mDirtyRect.mWidth,
                                       mDirtyRect.mY - mY + mDirtyRect.mHeight};
        if (!mPlayer->draw(pixels, mOffscreen->GetWidth(), mOffscreen->GetHeight(), mOffscreen->GetWidth(),
                           clip)) {
            return;
        }
        mOffscreen->OnPixelsChanged();
        mMovieDirty = false;
    }
    graphics->DrawImage(mOffscreen, 0, 0);
}

void FlashWidget::CreateOffscreen() {
    delete mOffscreen;
    LyraAppBase* app = App();
    mOffscreen = new DDImage(app != nullptr ? app->mDDInterface.get() : nullptr);
    mOffscreen->Create(mWidth, mHeight);
    mOffscreen->SetImageMode(false, false);
}

void FlashWidget::Resize(int x, int y, int width, int height) {
    Widget::Resize(x, y, width, height);
    mDirtyRect = Rect(x, y, width, height);
    CreateOffscreen();
    const platform::MovieRect place{x, y, x + width, y + height};
    mPlayer->set_object_rects(place, place);
}

void FlashWidget::Forward(std::uint32_t message, std::uintptr_t wparam, int x, int y) {
    const Point absolute = GetAbsolutePosition();
    const int windowX = x + absolute.mX;
    const int windowY = y + absolute.mY;
    const auto lparam = static_cast<std::intptr_t>((static_cast<std::uint32_t>(windowX) & 0xFFFF) |
                                                   ((static_cast<std::uint32_t>(windowY) & 0xFFFF) << 16));
    mPlayer->window_message(message, wparam, lparam);
}

void FlashWidget::UpdateCursor() {
    LyraAppBase* app = App();
    const platform::CursorId cursor = mPlayer->cursor();
    if (cursor == 0) {
        mCursorMirrored = false;
        if (app != nullptr) {
            app->mOverrideCursor = 0;
            app->SetCursorKind(0);
        }
        return;
    }
    mCursorMirrored = true;
    if (app != nullptr) {
        app->mOverrideCursor = cursor;
        app->SetCursorKind(1);
    }
}

void FlashWidget::MouseMove(int x, int y) {
    Forward(platform::wm::kMouseMove, 0, x, y);
    if (mMouseOver) UpdateCursor();
}

void FlashWidget::MouseDown(int x, int y, int button, int) {
    // Only the left button reaches the movie.
    if (button != 0) return;
    Forward(platform::wm::kLeftButtonDown, platform::kMkLeftButton, x, y);
    UpdateCursor();
}

void FlashWidget::MouseUp(int x, int y, int button, int) {
    if (button != 0) return;
    Forward(platform::wm::kLeftButtonUp, 0, x, y);
    UpdateCursor();
}

void FlashWidget::MouseDrag(int x, int y) {
    if (mManager == nullptr || !mManager->IsLeftButtonDown()) return;
    Forward(platform::wm::kMouseMove, platform::kMkLeftButton, x, y);
    UpdateCursor();
}

void FlashWidget::MouseLeave() {
    MouseMove(-1, -1);
    if (LyraAppBase* app = App()) {
        app->mOverrideCursor = 0;
        app->SetCursorKind(0);
    }
}

}  // namespace Lyra
