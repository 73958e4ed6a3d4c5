// The movie widget over a scripted player and over the platform's null player: counted pauses,
// the movie's end, pausing while the application is inactive, script commands, mouse forwarding
// in window coordinates, the mirrored cursor, and rendering only what the player marked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/app_fixture.hpp"
#include "engine/widgets/movie_widget.hpp"
#include "platform/headless/headless_window_system.hpp"
#include "platform/messages.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::FlashWidget;
using platform::MovieEventArgument;
using platform::MovieRect;

// Plays while told to, notes the calls that matter, and paints what it is asked to draw.
class ScriptedPlayer : public platform::MoviePlayer {
public:
    // The log is held by reference, so the vector must outlive the player; the fixture does this
    // by declaring `calls` before the widget that owns the player.
    explicit ScriptedPlayer(std::vector<std::string>& log) : mLog(log) {}
    // The site and the sink are only kept, so that a test can call back through them as a running
    // movie would.
    void set_site(platform::MovieSite* site) override { mSite = site; }
    void advise(platform::MovieEventSink* sink) override { mSink = sink; }
    void unadvise() override { mSink = nullptr; }
    void set_transparent(bool transparent) override {
        mLog.push_back(transparent ? "transparent" : "opaque");
    }
    bool load(const std::string&) override {
        mLog.push_back("load");
        return true;
    }
    // The attempt is noted even when it fails, and `playing` follows `playSucceeds`, so a refused
    // start also leaves is_playing() false.
    bool play() override {
        mLog.push_back("play");
        playing = playSucceeds;
        return playSucceeds;
    }
    void stop() override {
        mLog.push_back("stop");
        playing = false;
    }
    bool is_playing() const override { return playing; }
    // Only the position is noted; the second rectangle is ignored.
    void set_object_rects(const MovieRect& position, const MovieRect&) override {
        mLog.push_back("rects " + std::to_string(position.left) + "," + std::to_string(position.top) + "," +
                       std::to_string(position.right) + "," + std::to_string(position.bottom));
    }
    // Both halves of lparam are read as signed 16-bit values, x in the low word and y in the high
    // one, so a point left of or above the origin is logged as negative.
    void window_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override {
        mLog.push_back("msg " + std::to_string(message) + " " + std::to_string(wparam) + " " +
                       std::to_string(platform::low_word_signed(lparam)) + "," +
                       std::to_string(platform::high_word_signed(lparam)));
    }
    // The clip is noted as it was given, before the loops bound it to the bitmap, so a test sees
    // what the widget asked for. Right and bottom are exclusive: the clip 2,2,12,11 paints x 2 to
    // 11 and y 2 to 10. The pitch counts pixels, not bytes, since it indexes 32-bit values.
    bool draw(std::uint32_t* pixels, int width, int height, int pitch, const MovieRect& clip) override {
        mLog.push_back("draw " + std::to_string(clip.left) + "," + std::to_string(clip.top) + "," +
                       std::to_string(clip.right) + "," + std::to_string(clip.bottom));
        for (int y = std::max(clip.top, 0); y < std::min(clip.bottom, height); ++y) {
            for (int x = std::max(clip.left, 0); x < std::min(clip.right, width); ++x)
                pixels[y * pitch + x] = 0xFF00FF00;
        }
        return true;
    }
    platform::CursorId cursor() const override { return cursorId; }

    platform::MovieSite* mSite = nullptr;
    platform::MovieEventSink* mSink = nullptr;
    bool playing = false;
    bool playSucceeds = true;
    platform::CursorId cursorId = 0;

private:
    std::vector<std::string>& mLog;
};

// Within one step per channel: blending an opaque pixel may lose one.
::testing::AssertionResult Near(std::uint32_t pixel, std::uint32_t expected) {
    // The shifts cover the three colour channels and leave out the top byte, so alpha is never
    // compared. 0x00FE00 passes for 0x00FF00, while 0x00FD00 fails.
    for (const int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 1 || b - a > 1)
            return ::testing::AssertionFailure() << std::hex << pixel << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

class NotingMovie : public Lyra::FlashListener {
public:
    void MovieEnded(int id) override { log.push_back("ended " + std::to_string(id)); }
    void FlashCommand(int id, const std::string& command, const std::string& parameter) override {
        log.push_back("command " + std::to_string(id) + " " + command + "(" + parameter + ")");
    }
    std::vector<std::string> log;
};

// Puts the movie inside a parent that is itself offset, so that parent, widget and window
// coordinates all differ and a mix-up between them shows in the logged numbers. The fixture owns
// both widgets; the manager only refers to them.
class MovieTest : public ::testing::Test {
protected:
    MovieTest() {
        auto owned = std::make_unique<ScriptedPlayer>(calls);
        // The raw pointer is taken before ownership moves into the widget, and is valid only as
        // long as `movie` lives.
        player = owned.get();
        movie = std::make_unique<FlashWidget>(4, &listener, std::move(owned));
        app = std::make_unique<app_test::TestApp>();
        app->SetWindowSystem(std::make_unique<platform::HeadlessWindowSystem>());
        manager = app->mWidgetManager.get();
        manager->SetLogicalArea(Lyra::Rect(0, 0, 800, 600), Lyra::Rect(0, 0, 800, 600));
        parent.Resize(100, 50, 400, 300);
        manager->AddWidget(&parent);
        parent.AddWidget(movie.get());
        movie->Resize(10, 20, 64, 32);  // on screen at (110, 70)
        // Drops whatever the construction and the resizing logged, so each test's expected list
        // starts with its own calls.
        calls.clear();
    }
    ~MovieTest() override {
        // The widgets are detached here, while all members still exist. `parent` is declared last
        // and so is destroyed first; without this the manager, which lives in `app`, would be left
        // with a pointer to it.
        manager->RemoveAllWidgets(false, true);
        movie.reset();
    }

    std::vector<std::string> calls;
    ScriptedPlayer* player = nullptr;
    NotingMovie listener;
    std::unique_ptr<FlashWidget> movie;
    std::unique_ptr<app_test::TestApp> app;
    Lyra::WidgetManager* manager = nullptr;
    Lyra::Widget parent;
};

TEST_F(MovieTest, PausesAreCountedAndAnEndedMovieStaysEnded) {
    EXPECT_TRUE(movie->PlayMovie("intro.swf"));
    EXPECT_EQ(movie->mState, FlashWidget::STATE_PLAYING);
    // The count goes 1, 2, 1 and, with the second Resume below, 0. Only the steps from 0 to 1 and
    // from 1 to 0 reach the player, hence a single "stop" and a single second "play" in the log.
    movie->Pause();
    movie->Pause();
    movie->Resume();
    EXPECT_EQ(movie->mState, FlashWidget::STATE_STOPPED);
    movie->Resume();
    EXPECT_EQ(movie->mState, FlashWidget::STATE_PLAYING);
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "play", "stop", "play"}));
    // The player sends no event at its end; the widget finds out by asking is_playing() during the
    // next update.
    player->playing = false;
    manager->UpdateFrame();
    EXPECT_EQ(movie->mState, FlashWidget::STATE_ENDED);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"ended 4"}));
    calls.clear();
    // Once ended, a balanced Pause and Resume must neither restart the movie nor call the player
    // at all.
    movie->Pause();
    movie->Resume();
    EXPECT_EQ(movie->mState, FlashWidget::STATE_ENDED);
    EXPECT_TRUE(calls.empty());
    movie->Resume();  // one Resume too many changes nothing
    EXPECT_EQ(movie->mPauseCount, 0);
}

TEST_F(MovieTest, AMovieGivenWhilePausedIsLoadedButNotStartedAndEndsSilently) {
    movie->Pause();
    calls.clear();
    // Loading succeeds, so the result is true although play() was not called.
    EXPECT_TRUE(movie->PlayMovie("intro.swf"));
    EXPECT_EQ(calls, (std::vector<std::string>{"load"}));
    manager->UpdateFrame();
    EXPECT_EQ(movie->mState, FlashWidget::STATE_ENDED);
    EXPECT_TRUE(listener.log.empty());
    // With the pause released, PlayMovie tries to start the movie again, and the player's refusal
    // becomes its result.
    player->playSucceeds = false;
    movie->Resume();
    EXPECT_FALSE(movie->PlayMovie("other.swf"));
}

TEST_F(MovieTest, WhileTheApplicationIsInactiveTheWidgetHoldsOnePauseOfItsOwn) {
    movie->PlayMovie("intro.swf");
    app->mActive = false;
    // Two updates while inactive still add only one pause; a pause for each update would need as
    // many resumes and leave the movie stopped after activation.
    manager->UpdateFrame();
    manager->UpdateFrame();
    EXPECT_EQ(movie->mPauseCount, 1);
    EXPECT_TRUE(movie->mPausedForInactivity);
    // A paused player is not playing either, so an inactive update must not take this for the
    // movie's end, or STATE_ENDED would replace STATE_STOPPED.
    player->playing = false;
    manager->UpdateFrame();  // nothing else happens while inactive
    EXPECT_EQ(movie->mState, FlashWidget::STATE_STOPPED);
    app->mActive = true;
    manager->UpdateFrame();
    EXPECT_EQ(movie->mPauseCount, 0);
    EXPECT_EQ(movie->mState, FlashWidget::STATE_PLAYING);
}

TEST_F(MovieTest, OnlyAScriptCommandWithTwoTextArgumentsReachesTheListener) {
    ASSERT_NE(player->mSink, nullptr);
    EXPECT_EQ(movie->mAttachedObjectCount, 2);
    const MovieEventArgument text{true, "volume"};
    const MovieEventArgument param{true, "50"};
    const MovieEventArgument number{false, ""};
    using Sink = platform::MovieEventSink;
    // Arguments arrive last first: {param, text} is the command "volume" with the parameter "50".
    // One argument, or one that is not text, is accepted with result 0 but not passed on; only an
    // id the sink does not know gives kUnknownEvent.
    const struct {
        std::int32_t id;
        std::vector<MovieEventArgument> arguments;
        std::uint32_t result;
    } cases[] = {
        {Sink::kScriptCommand, {param, text}, 0},
        {Sink::kScriptCommand, {text}, 0},
        {Sink::kScriptCommand, {number, text}, 0},
        {Sink::kReadyStateChange, {}, 0},
        {Sink::kProgress, {param}, 0},
        {12345, {}, Sink::kUnknownEvent},
    };
    for (const auto& c : cases) EXPECT_EQ(player->mSink->invoke(c.id, c.arguments), c.result) << c.id;
    EXPECT_EQ(listener.log, (std::vector<std::string>{"command 4 volume(50)"}));
}

TEST_F(MovieTest, TheLeftButtonAndMovesReachThePlayerInWindowCoordinates) {
    // The point is (5, 5) within the widget, yet the player must be given 115,75. A press or
    // release where the mouse already is adds no move of its own, so the log has one move before
    // the press. The number after the message is 1 while the left button is held.
    manager->MouseMove(115, 75);
    manager->MouseDown(115, 75, 1);
    manager->MouseMove(120, 80);
    manager->MouseUp(120, 80, 1);
    manager->MouseDown(115, 75, -1);  // the right button is not forwarded
    manager->MouseUp(115, 75, -1);
    const std::string move = std::to_string(platform::wm::kMouseMove);
    const std::string down = std::to_string(platform::wm::kLeftButtonDown);
    const std::string up = std::to_string(platform::wm::kLeftButtonUp);
    // The right press brings only the move to its point.
    EXPECT_EQ(calls, (std::vector<std::string>{"msg " + move + " 0 115,75", "msg " + down + " 1 115,75",
                                               "msg " + move + " 1 120,80", "msg " + up + " 0 120,80",
                                               "msg " + move + " 0 115,75"}));
}

TEST_F(MovieTest, ThePlayersCursorIsMirroredAndDroppedWhenTheMouseLeaves) {
    // A cursor id other than 0 is taken over by the application as its override; 0 means the
    // player has no wish, and the mirroring ends.
    player->cursorId = 77;
    manager->MouseMove(115, 75);
    EXPECT_TRUE(movie->mCursorMirrored);
    EXPECT_EQ(app->mOverrideCursor, 77u);
    EXPECT_EQ(app->GetCursorKind(), 1);
    player->cursorId = 0;
    manager->MouseMove(116, 75);
    EXPECT_FALSE(movie->mCursorMirrored);
    player->cursorId = 77;
    // The move goes to a new point each time, because the cursor is looked at when a move is
    // handled.
    manager->MouseMove(117, 75);
    calls.clear();
    manager->MouseMove(500, 500);
    EXPECT_EQ(app->mOverrideCursor, 0u);
    EXPECT_EQ(app->GetCursorKind(), 0);
    // The widget's corner is at (110, 70) on screen, so 109,69 is one pixel outside it: the player
    // is told that the mouse has left, not where it really went.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"msg " + std::to_string(platform::wm::kMouseMove) + " 0 109,69"}));
}

TEST_F(MovieTest, OnlyTheMarkedAreaIsRenderedOverTheBackground) {
    movie->mBackgroundColor = Lyra::Color(255, 0, 0);
    Canvas canvas(64, 32);
    Lyra::Graphics graphics(&canvas.mImage);
    movie->Draw(&graphics);  // the first draw renders the whole widget
    EXPECT_EQ(calls, (std::vector<std::string>{"draw 0,0,64,32"}));
    EXPECT_TRUE(Near(canvas.Pixel(5, 5), 0x00FF00u));
    calls.clear();
    movie->Draw(&graphics);  // nothing new: the picture is blitted again
    EXPECT_TRUE(calls.empty());
    // Two marks in parent coordinates join into one area.
    const MovieRect first{12, 22, 14, 24};
    const MovieRect second{20, 30, 22, 31};
    player->mSite->invalidate_rect(&first);
    player->mSite->invalidate_rect(&second);
    // The union runs from (12, 22) to (22, 31), which gives width 10 and height 9. It stays in
    // parent coordinates until it is drawn.
    EXPECT_EQ(movie->mDirtyRect, Lyra::Rect(12, 22, 10, 9));
    // Changing the background between the two draws shows what was rendered anew: pixel (5, 5)
    // lies in the clip and is green again, while (20, 20), green after the first draw, must now be
    // blue.
    movie->mBackgroundColor = Lyra::Color(0, 0, 255);
    manager->UpdateFrame();
    EXPECT_TRUE(movie->mDirty);
    Canvas again(64, 32);
    Lyra::Graphics againGraphics(&again.mImage);
    movie->Draw(&againGraphics);
    // The clip is the mark less the widget's place in its parent (10, 20).
    EXPECT_EQ(calls.back(), "draw 2,2,12,11");
    EXPECT_TRUE(Near(again.Pixel(5, 5), 0x00FF00u));
    EXPECT_TRUE(Near(again.Pixel(20, 20), 0x0000FFu));  // the new background outside the mark
}

TEST(NullMovie, EveryMovieEndsAtTheFirstUpdate) {
    // There is no application here, so updating and drawing must work without one.
    Lyra::WidgetManager manager(nullptr);
    NotingMovie listener;
    // No player is passed in, so the widget falls back on the platform's own.
    FlashWidget movie(9, &listener);
    Canvas canvas(8, 8);
    Lyra::Graphics graphics(&canvas.mImage);
    movie.Draw(&graphics);  // before the first Resize there is nothing to draw
    manager.AddWidget(&movie);
    movie.Resize(0, 0, 8, 8);
    movie.mBackgroundColor = Lyra::Color(1, 2, 3);
    // Even a file that cannot be shown counts as started, and its end is reported one update
    // later, so code that waits for MovieEnded still goes on.
    EXPECT_TRUE(movie.PlayMovie("missing.swf"));
    manager.UpdateFrame();
    EXPECT_EQ(movie.mState, FlashWidget::STATE_ENDED);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"ended 9"}));
    movie.Draw(&graphics);
    EXPECT_TRUE(Near(canvas.Pixel(3, 3), 0x010203u));  // only the background shows
    // `movie` is destroyed before `manager`, being declared after it, so it has to leave the tree
    // first.
    manager.RemoveWidget(&movie);
}

}  // namespace
}  // namespace widget_test
