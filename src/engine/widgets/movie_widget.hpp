// A movie played windowless inside a widget: the platform's movie player renders into an
// off-screen picture over the widget's background, which the widget blits like any image; the
// widget forwards its mouse input to the player, mirrors the player's cursor, pauses the movie
// while the application is inactive, notices the movie's end and passes script commands on to a
// listener. ControlSite takes the player's redraw requests, FlashSink its events.
#pragma once

#include <memory>
#include <string>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/widgets/widget.hpp"
#include "platform/movie_player.hpp"

namespace Lyra {

class DDImage;
class FlashWidget;
class Image;
class LyraAppBase;

class FlashListener {
public:
    virtual ~FlashListener() = default;
    virtual void MovieEnded(int id) { (void)id; }
    virtual void FlashCommand(int id, const std::string& command, const std::string& parameter) {
        (void)id;
        (void)command;
        (void)parameter;
    }
};

// The player's side of the widget for redrawing; counted among the widget's attached objects.
class ControlSite final : public platform::MovieSite {
public:
    explicit ControlSite(FlashWidget* widget);
    ~ControlSite() override;
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    void invalidate_rect(const platform::MovieRect* rect) override;

private:
    FlashWidget* mWidget;
};

// The player's events turned into listener calls; counted among the widget's attached objects.
class FlashSink final : public platform::MovieEventSink {
public:
    explicit FlashSink(FlashWidget* widget);
    ~FlashSink() override;
    FlashSink(const FlashSink&) = delete;
    FlashSink& operator=(const FlashSink&) = delete;

    // Connects to and disconnects from the player's events.
    void Advise(platform::MoviePlayer* player);
    void Unadvise();
    std::uint32_t invoke(std::int32_t dispatchId,
                         const std::vector<platform::MovieEventArgument>& arguments) override;

private:
    FlashWidget* mWidget;
    platform::MoviePlayer* mPlayer = nullptr;
    bool mAttached = false;
};

class FlashWidget : public Widget {
public:
    enum State { STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_ENDED = 2 };

    // The platform's player unless one is given.
    FlashWidget(int id, FlashListener* listener, std::unique_ptr<platform::MoviePlayer> player = nullptr);
    ~FlashWidget() override;

    void Update() override;
    void Draw(Graphics* graphics) override;
    void SystemColorsChanged() override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDrag(int x, int y) override;

    // Fills the off-screen picture with the background colour and image before the movie draws.
    virtual void DrawBackground(Graphics* graphics);

    // Loads the movie and starts it unless paused; false when starting failed.
    bool PlayMovie(const std::string& fileName);
    // Counted: as many Resume calls as Pause calls start the movie again.
    void Pause();
    void Resume();

    // The player's redraw requests: a rectangle in the parent's coordinates, or the whole widget.
    void InvalidateRect(const platform::MovieRect* rect);

    int mState = STATE_STOPPED;
    int mId = 0;
    FlashListener* mListener = nullptr;  // not owned
    std::unique_ptr<platform::MoviePlayer> mPlayer;
    std::unique_ptr<ControlSite> mSite;
    std::unique_ptr<FlashSink> mSink;
    int mAttachedObjectCount = 0;
    DDImage* mOffscreen = nullptr;  // owned; none until the first Resize
    int mPauseCount = 0;
    bool mPausedForInactivity = false;
    Rect mDirtyRect;
    bool mMovieDirty = true;  // the player has something new to render
    bool mCursorMirrored = false;
    bool mAutoPause = true;
    Image* mBackgroundImage = nullptr;  // not owned
    Rect mBackgroundSrcRect;
    Color mBackgroundColor{0, 0, 0, 0};

private:
    void CreateOffscreen();
    void UpdateCursor();
    void Forward(std::uint32_t message, std::uintptr_t wparam, int x, int y);
    LyraAppBase* App() const;
};

}  // namespace Lyra
