// The campaign's ways and rules.
#include "level_plans.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvok_content {

namespace {

constexpr double kStep = 8.0;
// How an idle player's wait for the first lost life follows from a way: the chain rolls out the
// first stretch quickly, then needs this much longer than length over top speed, as it starts
// from rest and its head is a chain's length ahead (measured on the first sub-level).
constexpr double kRollOut = 234;
constexpr double kIdleLossPerLength = 1.19;

void line_to(Polyline& p, Pt to) {
    if (p.empty()) {
        p.push_back(to);
        return;
    }
    const Pt from = p.back();
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    const int n = std::max(1, static_cast<int>(std::ceil(d / kStep)));
    for (int i = 1; i <= n; ++i) p.push_back({from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n});
}

void arc_to(Polyline& p, double cx, double cy, double r, double a0, double a1) {
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) * r / kStep)));
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        const Pt q{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (!p.empty() && std::hypot(q.x - p.back().x, q.y - p.back().y) < 0.5) continue;
        p.push_back(q);
    }
}

std::string guid(int level, int sub) {
    char text[64];
    std::snprintf(text, sizeof text, "{7A3C%04X-5E21-4B0D-9F6A-%012X}", level * 16 + sub + 1, 0xC0FFEE00 + level * 16 + sub);
    return text;
}

}  // namespace

double length_of(const Polyline& line) {
    double total = 0;
    for (std::size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return total;
}

Polyline serpentine(double x0, double x1, double y0, double gap, int rows, double wave, double period) {
    Polyline p;
    const double r = gap / 2;
    for (int row = 0; row < rows; ++row) {
        const double y = y0 + row * gap;
        const bool right = row % 2 == 0;
        const double from = right ? (row == 0 ? x0 : x0 + r) : x1 - r;
        const double to = right ? x1 - r : x0 + r;
        const int n = static_cast<int>(std::ceil(std::fabs(to - from) / kStep));
        for (int i = 0; i <= n; ++i) {
            const double x = from + (to - from) * i / n;
            // The wave fades in and out so the row meets its turns smoothly.
            const double fade = std::sin(M_PI * i / n);
            const Pt q{x, y + wave * fade * std::sin(2 * M_PI * (x - x0) / period)};
            if (!p.empty() && std::hypot(q.x - p.back().x, q.y - p.back().y) < 0.5) continue;
            p.push_back(q);
        }
        if (row + 1 < rows) {
            if (right) arc_to(p, x1 - r, y + r, r, -M_PI / 2, M_PI / 2);
            else arc_to(p, x0 + r, y + r, r, 3 * M_PI / 2, M_PI / 2);
        }
    }
    return p;
}

Polyline columns(double x0, double gap, int count, double y0, double y1) {
    Polyline p;
    const double r = gap / 2;
    p.push_back({x0, y0});
    for (int c = 0; c < count; ++c) {
        const double x = x0 + c * gap;
        const bool down = c % 2 == 0;
        const double end = down ? y1 - (c + 1 < count ? r : 0) : y0 + r;
        if (c > 0) line_to(p, {x, end});
        else line_to(p, {x, end});
        if (c + 1 < count) {
            if (down) arc_to(p, x + r, end, r, M_PI, 0);
            else arc_to(p, x + r, end, r, M_PI, 2 * M_PI);
        }
    }
    return p;
}

Polyline spiral(double cx, double cy, double r0, double r1, double turns, bool is_mirrored) {
    Polyline p;
    // Enters from the left edge along the spiral's top tangent, then winds clockwise inward.
    p.push_back({8, cy - r0});
    line_to(p, {cx, cy - r0});
    const double total = turns * 2 * M_PI;
    double a = 0;
    while (a < total) {
        const double r = r0 + (r1 - r0) * a / total;
        const double step = kStep / r;
        a = std::min(total, a + step);
        const double rr = r0 + (r1 - r0) * a / total;
        p.push_back({cx + rr * std::cos(a - M_PI / 2), cy + rr * std::sin(a - M_PI / 2)});
    }
    return is_mirrored ? mirrored(p) : p;
}

Polyline mirrored(const Polyline& line) {
    Polyline m;
    for (const Pt& q : line) m.push_back({kFieldWidth - q.x, q.y});
    return m;
}

Polyline contour_track() {
    // The lower run lies under the shooter's rail, where the shooter takes its balls; the loop
    // closes above the playfield, out of sight, so a shot that meets nothing flies off the top
    // and rolls back round into the store.
    const double bottom = kContourY;
    const double top = -40;
    const double r = 24;
    Polyline p;
    p.push_back({kFieldWidth / 2 - 12, bottom});
    line_to(p, {r, bottom});
    arc_to(p, r, bottom - r, r, M_PI / 2, M_PI);
    line_to(p, {0, top + r});
    arc_to(p, r, top + r, r, M_PI, 3 * M_PI / 2);
    line_to(p, {kFieldWidth - r, top});
    arc_to(p, kFieldWidth - r, top + r, r, 3 * M_PI / 2, 2 * M_PI);
    line_to(p, {kFieldWidth, bottom - r});
    arc_to(p, kFieldWidth - r, bottom - r, r, 0, M_PI / 2);
    line_to(p, {kFieldWidth / 2 + 12, bottom});
    return p;
}

std::vector<LevelPlan> campaign() {
    std::vector<LevelPlan> levels(3);
    levels[0] = {"level01", guid(0, 15), "Sunny Meadow",
                 Theme{hex(0x8CC63F), hex(0x4E8A2A), hex(0x6B4A2B), hex(0xF4D35E), 0, {"red", "green", "blue", "yellow"}},
                 {}};
    levels[1] = {"level02", guid(1, 15), "Coral Lagoon",
                 Theme{hex(0x4FC3E8), hex(0x1B6FA8), hex(0xE8D6A0), hex(0xFF8A65), 1,
                       {"blue", "white", "purple", "yellow", "green"}},
                 {}};
    levels[2] = {"level03", guid(2, 15), "Ember Caves",
                 // A sandstone track: black, grey and white balls all stand out on it.
                 Theme{hex(0x8A5A44), hex(0x3B2420), hex(0xB98A55), hex(0xFFB347), 2,
                       {"red", "yellow", "black", "grey", "purple", "white"}},
                 {}};

    const double W = kFieldWidth;
    const double top = kWaysTop;
    const double middle = (kWaysTop + kWaysBottom) / 2;
    const double half_height = (kWaysBottom - kWaysTop) / 2;
    std::vector<std::vector<std::pair<std::string, std::vector<Polyline>>>> shapes = {
        {{"Winding Path", {serpentine(8, W - 40, top + 10, 110, 4)}},
         {"Horseshoe", {[&] {
              Polyline p{{8, top + 10}};
              line_to(p, {150, top + 10});
              arc_to(p, 150, top + 110, 100, -M_PI / 2, 0);
              line_to(p, {250, 300});
              arc_to(p, 386, 300, 136, M_PI, 0);
              line_to(p, {522, top + 110});
              arc_to(p, 622, top + 110, 100, M_PI, 3 * M_PI / 2);
              line_to(p, {W - 60, top + 10});
              arc_to(p, W - 60, top + 60, 50, -M_PI / 2, M_PI / 2);
              line_to(p, {W - 150, top + 110});
              return p;
          }()}},
         {"Snail Shell", {spiral(386, middle, half_height, 55, 1.7, false)}},
         {"Twin Brooks", {serpentine(8, W / 2 - 14, top + 10, 110, 4), mirrored(serpentine(8, W / 2 - 14, top + 10, 110, 4))}}},
        {{"Rolling Waves", {serpentine(8, W - 40, top + 20, 106, 4, 18, 170)}},
         {"Kelp Forest", {columns(70, 126, 6, top, kWaysBottom - 5)}},
         {"Whirlpools", {spiral(200, middle, half_height - 5, 55, 1.3, false), spiral(200, middle, half_height - 5, 55, 1.3, true)}},
         {"Tide Pools", {serpentine(8, W / 2 - 14, top + 18, 107, 4, 14, 150),
                         mirrored(serpentine(8, W / 2 - 14, top + 18, 107, 4, 14, 150))}}},
        {{"Lava Coil", {spiral(386, middle, half_height, 45, 2.0, false)}},
         {"Switchbacks", {serpentine(8, W - 40, top + 11, 84, 5, 10, 140)}},
         {"Twin Chimneys", {serpentine(8, W / 2 - 14, top + 8, 84, 5, 8, 130),
                            mirrored(serpentine(8, W / 2 - 14, top + 8, 84, 5, 8, 130))}},
         {"Dragon Eyes", {spiral(196, middle, half_height - 5, 62, 1.3, false), spiral(196, middle, half_height - 5, 62, 1.3, true)}}},
    };
    // Tuned on the content tests' players: the balls a sub-level's mission asks for, so that the
    // aiming player needs a few more shots on each sub-level than on the one before, and how
    // much longer than the plain length-over-speed estimate an idle player lasts on the shape
    // (turns and spirals hold a chain back differently).
    struct Tuning {
        int mission_balls;
        double pace;
    };
    const Tuning tuning[12] = {{51, 1.01}, {33, 0.88}, {49, 0.91}, {104, 0.90}, {78, 1.16}, {59, 1.09},
                               {72, 0.90}, {83, 1.04}, {65, 1.22}, {66, 1.35}, {70, 1.42}, {99, 1.11}};
    for (int l = 0; l < 3; ++l) {
        for (int s = 0; s < 4; ++s) {
            const int n = l * 4 + s;  // 0 .. 11: difficulty rises with it
            SubLevelPlan plan;
            plan.id = guid(l, s);
            plan.name = shapes[l][s].first;
            plan.ways = shapes[l][s].second;
            const std::vector<std::string>& palette = levels[static_cast<std::size_t>(l)].theme.palette;
            const std::size_t colors = std::min(palette.size(), static_cast<std::size_t>(n < 4 ? 4 : n < 9 ? 5 : 6));
            plan.colors.assign(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(colors));
            plan.mission_balls = tuning[n].mission_balls;
            plan.sequences_size = 28 + n * 2;
            plan.uniformity = n < 6 ? 3 : 2;
            plan.bonus_scale = 1.0 + n * 0.08;
            // An idle player loses a life 8 % sooner on each sub-level than on the one before:
            // each way's speed follows from its length.
            const double idle_seconds = 110 * std::pow(0.92, n);
            for (const Polyline& way : plan.ways)
                plan.speed_forward.push_back(tuning[n].pace * kIdleLossPerLength * (length_of(way) - kRollOut) / idle_seconds /
                                             kDesignScale);
            plan.record_time = 150 + n * 15;
            plan.record_score = static_cast<unsigned>(6000 + n * 400);
            levels[static_cast<std::size_t>(l)].sub_levels.push_back(plan);
        }
    }
    return levels;
}

}  // namespace zarvok_content
