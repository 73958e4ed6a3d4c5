// A small sub-level built in the test: one straight feeder way, a contour, recorded events, and
// chains laid out ball by ball with the colours a test names.
#pragma once

#include <memory>
#include <vector>

#include "logic/ball.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"

namespace logic_test {

namespace logic = tolva::orx::logic;

// Medal thresholds a test can set per medal: three values each.
class FakeMedalRule : public logic::MedalRule {
public:
    std::vector<std::vector<unsigned int>> thresholds = std::vector<std::vector<unsigned int>>(24);
    int level(int medal, unsigned int value, bool at_least) const override {
        const auto& t = thresholds[static_cast<std::size_t>(medal)];
        if (t.size() != 3) return -1;
        if (!at_least) {
            for (int i = 0; i < 3; ++i) {
                if (t[static_cast<std::size_t>(i)] == value) return i;
            }
            return -1;
        }
        if (t[0] <= value && value < t[1]) return 0;
        if (value >= t[2]) return 2;
        if (value >= t[1]) return 1;
        return -1;
    }
};

// The store's track runs round the playfield: from the bottom left of the platform up the left
// side, across the top and down the right side, so a shot that hits nothing lands on it.
inline std::shared_ptr<logic::Way> store_track() {
    logic::WayDesc d;
    for (const logic::Point p : {logic::Point(330, 590), logic::Point(10, 590), logic::Point(10, 10),
                                 logic::Point(790, 10), logic::Point(790, 590), logic::Point(470, 590)}) {
        d.points.push_back(logic::WayPoint{p.x, p.y, 1, true, -1});
    }
    return std::make_shared<logic::Way>(d);
}

// An 800 by 600 playfield of three colours, a life for three coins, and the settings of one way:
// chains of 10 balls, uniformity 2 and a forward speed.
inline void fill_level(logic::Game& game) {
    logic::GameLevelSettings s;
    s.storage = 3;
    s.num_coins_for_life = 3;
    s.desktop_lx = 800;
    s.desktop_ly = 600;
    game.set_level_settings(s);
    game.set_level_colors({1, 2, 3});
    logic::WaySettings ws;
    ws.sequences_size = 10;
    ws.sequences_uniformity = 2;
    ws.speed_forward = logic::Motion(0, 50, 100);
    game.set_way_settings(0, ws);
}

struct LogicFixture {
    logic::Game game{1};
    std::vector<std::shared_ptr<logic::GameAction>> events;
    std::shared_ptr<FakeMedalRule> medals = std::make_shared<FakeMedalRule>();
    logic::Way* way = nullptr;

    // The way runs from (0, 100) to (800, 100), entry mark at x = 50, end mark at 750.
    explicit LogicFixture(logic::WayPos third_mark = logic::WayPos{}) {
        fill_level(game);
        game.set_mission(std::make_shared<logic::Mission>(30));
        logic::WayDesc d;
        d.points = {logic::WayPoint{0, 100, 2, true, -1}, logic::WayPoint{800, 100, 2, true, -1}};
        d.entry_mark = logic::WayPos{0, logic::Point(50, 100)};
        d.end_mark = logic::WayPos{0, logic::Point(750, 100)};
        d.third_mark = third_mark;
        game.add_way(std::make_shared<logic::Way>(d));
        game.set_contour(logic::Way::straight(logic::Point(100, 500), logic::Point(700, 500)));
        game.set_action_callback([this](const std::shared_ptr<logic::GameAction>& a) { events.push_back(a); });
        game.set_medal_rule(medals);
        game.set_platform_limits(550, 100, 700);
        way = game.ways()[0].get();
    }

    // A chain whose tail stands at x = tail_x, colours listed from tail to head.
    logic::Sequence& chain(float tail_x, const std::vector<int>& colors, logic::Motion motion = logic::Motion(),
                           logic::Way* on = nullptr) {
        logic::Way* w = on ? on : way;
        auto s = std::make_shared<logic::Sequence>(&game, w, motion);
        std::size_t next = 0;
        const logic::Point start = w->points()[0].point() + w->direction(0) * tail_x;
        s->add_balls(static_cast<int>(colors.size()), 1, logic::WayPos{0, start}, 1,
                     [&colors, &next] { return colors[next++ % colors.size()]; }, false);
        game.add_sequence(s);
        return *s;
    }

    std::vector<int> event_types() const {
        std::vector<int> types;
        for (const auto& e : events) types.push_back(e->type());
        return types;
    }

    template <class Payload>
    const Payload* last_payload(int type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if ((*it)->type() == type) return static_cast<const Payload*>((*it)->data().get());
        }
        return nullptr;
    }

    static std::vector<int> colors_of(const logic::Sequence& s) {
        std::vector<int> c;
        for (const auto& b : s.balls()) c.push_back(b->color());
        return c;
    }
};

}  // namespace logic_test
