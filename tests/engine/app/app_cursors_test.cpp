// The cursor kinds as system cursors or software-cursor pictures, the drawn hand cursors, and the
// cursor and loading threads: each starts once, the cursor thread moves the software cursor from
// the position the main thread stored, and an empty loading body is handled by the first update.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app_fixture.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image.hpp"

namespace app_test {
namespace {

using platform::StandardCursor;

// A small real picture: the application's cursor painter draws it.
Lyra::Image* FakeImage() {
    static Lyra::MemoryImage picture = [] {
        Lyra::MemoryImage made(nullptr);
        made.Create(2, 2);
        return made;
    }();
    return &picture;
}

class AppCursors : public AppTest {
protected:
    AppCursors() {
        app->Init();
        app->mMouseInWindow = true;
    }
    platform::CursorId Standard(StandardCursor shape) { return headless().standard_cursor(shape); }
    Lyra::Image* DisplayCursorImage() const { return app->mDDInterface->mCursorImage; }

    // Real time for other threads to act on what the fake clock told them.
    static bool Eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }
};

TEST_F(AppCursors, EachKindShowsItsCursor) {
    const platform::CursorId hand = app->mHandCursor;
    const platform::CursorId drag = app->mDragCursor;
    const struct {
        bool custom;
        int kind;
        bool image;
        platform::CursorId cursor;
        bool drawn;  // the display draws the kind's picture
    } cases[] = {
        {false, 0, false, Standard(StandardCursor::arrow), false},
        {false, 1, false, hand, false},
        {false, 2, false, drag, false},
        {false, 3, false, Standard(StandardCursor::ibeam), false},
        {false, 4, false, Standard(StandardCursor::no), false},
        {false, 5, false, Standard(StandardCursor::size_all), false},
        {false, 6, false, Standard(StandardCursor::size_nesw), false},
        {false, 7, false, Standard(StandardCursor::size_ns), false},
        {false, 8, false, Standard(StandardCursor::size_nwse), false},
        {false, 9, false, Standard(StandardCursor::size_we), false},
        {false, 10, false, Standard(StandardCursor::wait), false},
        // Without pictures, 11 and 12 hide the cursor; past 12 the arrow shows.
        {false, 11, false, 0, false},
        {false, 12, false, 0, false},
        {false, 13, false, Standard(StandardCursor::arrow), false},
        {false, -1, false, Standard(StandardCursor::arrow), false},
        // Custom cursors off: a picture is used only for kind 12.
        {false, 5, true, Standard(StandardCursor::size_all), false},
        {false, 12, true, 0, true},
        {true, 5, true, 0, true},
        {true, 0, false, Standard(StandardCursor::arrow), false},
    };
    for (const auto& c : cases) {
        app->mCursorImages.fill(nullptr);
        if (c.image) app->mCursorImages[static_cast<std::size_t>(c.kind)] = FakeImage();
        app->EnableCustomCursors(c.custom);
        app->SetCursorKind(c.kind);
        EXPECT_EQ(headless().current_cursor(), c.cursor) << "kind " << c.kind << " custom " << c.custom;
        EXPECT_EQ(DisplayCursorImage(), c.drawn ? FakeImage() : nullptr) << "kind " << c.kind;
        EXPECT_EQ(app->mSysCursorShown, !c.drawn) << "kind " << c.kind;
    }
}

TEST_F(AppCursors, AnOverrideCursorTakesThePlaceOfTheKindsCursor) {
    app->mOverrideCursor = 0x4242;
    app->SetCursorKind(3);
    EXPECT_EQ(headless().current_cursor(), 0x4242u);
}

TEST_F(AppCursors, LeavingTheWindowShowsTheArrowAndForcesAPresent) {
    app->EnableCustomCursors(true);
    app->SetCursorImage(0, FakeImage());
    ASSERT_EQ(DisplayCursorImage(), FakeImage());
    app->mForcePresent = false;
    app->mMouseInWindow = false;
    app->ApplyCursor();
    EXPECT_EQ(headless().current_cursor(), Standard(StandardCursor::arrow));
    EXPECT_EQ(DisplayCursorImage(), nullptr);
    EXPECT_TRUE(app->mForcePresent);
    // Kinds outside 0 to 12 take no picture.
    app->SetCursorImage(13, FakeImage());
    app->SetCursorImage(-1, FakeImage());
    EXPECT_EQ(app->mCursorImages[12], nullptr);
}

TEST_F(AppCursors, TheHandCursorsAreDrawnWithTheirHotSpots) {
    const auto hand = headless().created_cursor(app->mHandCursor);
    const auto drag = headless().created_cursor(app->mDragCursor);
    ASSERT_TRUE(hand.has_value());
    ASSERT_TRUE(drag.has_value());
    EXPECT_EQ(hand->hot_spot, (platform::Point{11, 4}));
    EXPECT_EQ(drag->hot_spot, (platform::Point{15, 10}));
    for (const auto* cursor : {&*hand, &*drag}) {
        EXPECT_EQ(cursor->picture.width, 32);
        EXPECT_EQ(cursor->picture.height, 32);
        EXPECT_EQ(cursor->picture.pixels.size(), 32u * 32u);
    }
    // The hot spot of the pointing hand is on its fingertip.
    EXPECT_NE(hand->picture.pixels[4 * 32 + 11], 0u);
}

TEST_F(AppCursors, EachThreadStartsOnce) {
    struct CountingApp : TestApp {
        void LoadingThreadBody() override { ++bodies; }
        std::atomic<int> bodies{0};
    };
    CountingApp counting;
    counting.StartLoadingThread();
    counting.StartLoadingThread();
    counting.WaitForLoadingThread();
    EXPECT_EQ(counting.bodies, 1);

    app->StartCursorThread();
    ASSERT_TRUE(app->mCursorThreadRunning);
    app->StartCursorThread();
    EXPECT_TRUE(app->mCursorThreadRunning);
    app->Shutdown();
    EXPECT_FALSE(app->mCursorThreadRunning);
}

TEST_F(AppCursors, TheCursorThreadMovesTheSoftwareCursorToTheStoredPosition) {
    Lyra::DDInterface& display = *app->mDDInterface;
    display.SetCursorImage(FakeImage());
    app->StartCursorThread();

    // Nothing presented lately: the thread draws the cursor itself.
    app->mEarliestNextDrawTime = clock.now_ms() - 1000;
    app->StoreMousePosition(30, 40);
    EXPECT_TRUE(Eventually([&] {
        clock.advance_ms(10);
        return display.mDrawnCursorX == 30 && display.mDrawnCursorY == 40;
    }));

    // A present is about to come: the thread only leaves the wanted position for it. Said before
    // the move, as a thread still on its way from the last step may already see the move.
    app->mEarliestNextDrawTime = clock.now_ms();
    app->StoreMousePosition(50, 60);
    EXPECT_TRUE(Eventually([&] {
        app->mEarliestNextDrawTime = clock.now_ms();
        clock.advance_ms(10);
        return display.mPendingCursorX == 50 && display.mPendingCursorY == 60;
    }));
    EXPECT_EQ(display.mDrawnCursorX, 30);
    app->Shutdown();
}

// With the system's pointer in use the thread has no picture to move: it sleeps instead of
// waking every 10 ms, and the first picture wakes it at once.
TEST_F(AppCursors, TheCursorThreadSleepsUntilAPictureIsShownAndThenFollowsThePointer) {
    Lyra::DDInterface& display = *app->mDDInterface;
    app->mCursorImages[0] = FakeImage();
    app->EnableCustomCursors(false);
    app->SetCursorKind(0);
    ASSERT_EQ(DisplayCursorImage(), nullptr);
    app->StartCursorThread();
    app->mEarliestNextDrawTime = clock.now_ms() - 1000;

    // A thread awake every 10 ms would have taken this position for the display by now.
    app->StoreMousePosition(30, 40);
    for (int i = 0; i < 20; ++i) {
        clock.advance_ms(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(display.mPendingCursorX, 0) << "the thread slept";

    // The picture's first frame shows it at the pointer, whatever the sleeping thread missed.
    app->EnableCustomCursors(true);
    ASSERT_EQ(DisplayCursorImage(), FakeImage());
    EXPECT_EQ(display.mPendingCursorX, 30);
    EXPECT_EQ(display.mPendingCursorY, 40);

    // The picture wakes the thread, which moves it there with no time passing, then on as before.
    EXPECT_TRUE(Eventually([&] { return display.mDrawnCursorX == 30 && display.mDrawnCursorY == 40; }));
    app->StoreMousePosition(50, 60);
    EXPECT_TRUE(Eventually([&] {
        clock.advance_ms(10);
        return display.mDrawnCursorX == 50 && display.mDrawnCursorY == 60;
    }));
    app->Shutdown();
    EXPECT_FALSE(app->mCursorThreadRunning);
}

// With the picture where the pointer rests the thread sleeps instead of waking every 10 ms; the
// pointer's next point, the real one or a playing demo's, wakes it and is wanted at the next frame
// with no time passing.
TEST_F(AppCursors, TheCursorThreadRestsWithThePointerAndTakesItsNextPointAtOnce) {
    Lyra::DDInterface& display = *app->mDDInterface;
    display.SetCursorImage(FakeImage());
    app->mEarliestNextDrawTime = clock.now_ms() - 1000;
    const struct {
        const char* name;
        bool demo;
        platform::Point rest, next;
    } cases[] = {{"the pointer", false, {30, 40}, {50, 60}}, {"a playing demo", true, {70, 80}, {90, 100}}};
    app->StartCursorThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->mPlayingDemo = c.demo;
        const auto store = [&](platform::Point point) {
            if (c.demo) {
                app->StoreDemoMousePosition(point.x, point.y);
            } else {
                app->StoreMousePosition(point.x, point.y);
            }
        };
        store(c.rest);
        ASSERT_TRUE(Eventually([&] {
            clock.advance_ms(10);
            return display.mDrawnCursorX == c.rest.x && display.mDrawnCursorY == c.rest.y && app->mCursorThreadResting;
        }));
        store(c.next);
        EXPECT_TRUE(
            Eventually([&] { return display.mPendingCursorX == c.next.x && display.mPendingCursorY == c.next.y; }));
        EXPECT_EQ(display.mDrawnCursorX, c.rest.x);
    }
    app->Shutdown();
}

TEST_F(AppCursors, AnEmptyLoadingBodyIsHandledByTheFirstUpdate) {
    EXPECT_EQ(app->GetLoadingProgress(), 0.0);
    app->StartLoadingThread();
    app->WaitForLoadingThread();
    EXPECT_TRUE(app->mLoadingFinished);
    EXPECT_FALSE(app->mLoadingHandled);
    EXPECT_EQ(app->GetLoadingProgress(), 0.0);
    EXPECT_TRUE(app->TryUpdate());
    EXPECT_EQ(app->loadingDoneAtUpdate, 0);
    EXPECT_EQ(app->mUpdateCount, 1);
    EXPECT_FALSE(app->mYieldToLoader);
    EXPECT_EQ(app->GetLoadingProgress(), 1.0);
}

TEST_F(AppCursors, LoadingProgressIsTheDoneShareOfTheTotal) {
    app->mLoadingStarted = true;
    const struct {
        int total, done;
        double progress;
    } cases[] = {{0, 5, 0.0}, {4, 1, 0.25}, {4, 4, 1.0}, {4, 9, 1.0}};
    for (const auto& c : cases) {
        app->mLoadingProgressTotal = c.total;
        app->mLoadingProgressDone = c.done;
        EXPECT_DOUBLE_EQ(app->GetLoadingProgress(), c.progress) << c.total << " " << c.done;
    }
    app->mLoadingStarted = false;
}

}  // namespace
}  // namespace app_test
