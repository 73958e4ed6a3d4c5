// A stand-in window manager that holds the map requests of the display's top-level windows, as
// every window manager does, and loses some of them, as one that is still starting may: the first
// few it is told to lose, or every one. It carries out every other request it holds (a window's
// place and size) as asked, and announces nothing. It runs on its own connection in its own thread
// and lets the requests go to the X server again when it ends.
#pragma once

#include <memory>

namespace test_support {

class MapRequestWindowManager {
public:
    static constexpr int kEveryRequest = -1;

    // Loses the first `lost_map_requests` map requests (kEveryRequest: all of them) and maps the
    // windows of the later ones.
    explicit MapRequestWindowManager(int lost_map_requests);
    ~MapRequestWindowManager();
    MapRequestWindowManager(const MapRequestWindowManager&) = delete;
    MapRequestWindowManager& operator=(const MapRequestWindowManager&) = delete;

    // False when the display could not be opened or another window manager holds the requests.
    bool running() const;
    // How many map requests came so far, lost or carried out.
    int map_requests_seen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
