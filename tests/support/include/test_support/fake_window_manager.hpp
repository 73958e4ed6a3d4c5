// A stand-in window manager on the virtual display, for the full-screen tests: it announces
// itself with the desktop's window-manager hints (a check window, full screen among what it
// supports) and then either carries full-screen requests out, moving and sizing the window over
// the screen and naming it full screen in its state, or ignores them, as a manager that refuses full screen does. Either way it gives
// the keyboard to each window that shows, and carries out a request to minimise a window by
// unmapping it. It runs on its own connection in
// its own thread and takes its hints away when it ends.
#pragma once

#include <memory>

namespace test_support {

class FakeWindowManager {
public:
    enum class Answer { grant, ignore };

    explicit FakeWindowManager(Answer answer);
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    // False when the display could not be opened.
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
