// The campaign's ways and rules.
#include "level_plans.hpp"

#include <cmath>
#include <cstdio>

namespace zarvok_content {

namespace {

constexpr double kStep = 8.0;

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
                 Theme{hex(0x8CC63F), hex(0x4E8A2A), hex(0x6B4A2B), hex(0xF4D35E), 0}, {}};
    levels[1] = {"level02", guid(1, 15), "Coral Lagoon",
                 Theme{hex(0x4FC3E8), hex(0x1B6FA8), hex(0xE8D6A0), hex(0xFF8A65), 1}, {}};
    levels[2] = {"level03", guid(2, 15), "Ember Caves",
                 Theme{hex(0x8A5A44), hex(0x3B2420), hex(0x1E1412), hex(0xFFB347), 2}, {}};

    const double W = kFieldWidth;
    std::vector<std::vector<std::pair<std::string, std::vector<Polyline>>>> shapes = {
        {{"Winding Path", {serpentine(8, W - 40, 50, 116, 4)}},
         {"Horseshoe", {[&] {
              Polyline p{{8, 40}};
              line_to(p, {120, 40});
              arc_to(p, 120, 160, 120, -M_PI / 2, 0);
              line_to(p, {240, 300});
              arc_to(p, 386, 300, 146, M_PI, 0);
              line_to(p, {532, 160});
              arc_to(p, 652, 160, 120, M_PI, 3 * M_PI / 2);
              line_to(p, {W - 8, 40});
              return p;
          }()}},
         {"Snail Shell", {spiral(386, 235, 215, 62, 1.6, false)}},
         {"Twin Brooks", {serpentine(8, W / 2 - 14, 60, 120, 4), mirrored(serpentine(8, W / 2 - 14, 60, 120, 4))}}},
        {{"Rolling Waves", {serpentine(8, W - 40, 50, 120, 4, 26, 170)}},
         {"Kelp Forest", {columns(70, 126, 6, 8, 430)}},
         {"Whirlpools", {spiral(200, 240, 180, 62, 1.3, false), spiral(200, 240, 180, 62, 1.3, true)}},
         {"Tide Pools", {serpentine(8, W / 2 - 14, 60, 118, 4, 18, 150),
                         mirrored(serpentine(8, W / 2 - 14, 60, 118, 4, 18, 150))}}},
        {{"Lava Coil", {spiral(386, 235, 222, 50, 1.85, false)}},
         {"Switchbacks", {serpentine(8, W - 40, 40, 96, 5, 14, 140)}},
         {"Twin Chimneys", {serpentine(8, W / 2 - 14, 45, 96, 5, 12, 130),
                            mirrored(serpentine(8, W / 2 - 14, 45, 96, 5, 12, 130))}},
         {"Dragon Eyes", {spiral(196, 245, 188, 70, 1.3, false), spiral(196, 245, 188, 70, 1.3, true)}}},
    };
    for (int l = 0; l < 3; ++l) {
        for (int s = 0; s < 4; ++s) {
            const int n = l * 4 + s;  // 0 .. 11: difficulty rises with it
            SubLevelPlan plan;
            plan.id = guid(l, s);
            plan.name = shapes[l][s].first;
            plan.ways = shapes[l][s].second;
            plan.colors = 4 + n / 4;                  // 4 .. 6
            plan.speed_forward = 40 + n * 1.5;        // design units per second
            plan.mission_balls = 60 + n * 6;
            plan.sequences_size = 28 + n * 2;
            plan.uniformity = n < 6 ? 3 : 2;
            plan.bonus_scale = 1.0 + n * 0.08;
            if (plan.ways.size() > 1) {
                // Two chains at once: each rolls slower, and fewer balls finish the mission.
                plan.speed_forward *= 0.7;
                plan.mission_balls = plan.mission_balls * 7 / 10;
            }
            plan.record_time = 150 + n * 15;
            plan.record_score = static_cast<unsigned>(7000 + n * 500);
            levels[static_cast<std::size_t>(l)].sub_levels.push_back(plan);
        }
    }
    return levels;
}

}  // namespace zarvok_content
