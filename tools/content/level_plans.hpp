// The campaign as the generator lays it out: three levels of four sub-levels, each sub-level with
// its own ways (polylines in the 772 x 580 playfield picture's pixels) and the rules that rise
// gently from the first sub-level to the last. Ids are fixed texts: saves and progress name them.
#pragma once

#include <string>
#include <vector>

#include "canvas.hpp"

namespace zarvok_content {

struct Pt {
    double x = 0;
    double y = 0;
};
using Polyline = std::vector<Pt>;

// The playfield picture is drawn at this offset on the 800 x 600 screen; design units are
// playfield pixels / 0.78125.
inline constexpr double kFieldWidth = 772;
inline constexpr double kFieldHeight = 580;
inline constexpr double kDesignScale = 0.78125;
inline constexpr int kShiftX = 14;
inline constexpr int kShiftY = 10;
// The shooter's rail (playfield y) and its limits (screen x).
inline constexpr double kPlatformY = 505;
inline constexpr double kPlatformLeft = 80;
inline constexpr double kPlatformRight = 720;
// The den at the end of each way: its ring of stones and the brightest of its glow fit in a square
// this wide (pixels), centred on the way's last point.
inline constexpr int kDenSize = 76;
// Coins a player catches for each extra life, on every sub-level (How to Play says so too).
inline constexpr int kCoinsForLife = 15;
// The store track's visible run, under the rail (playfield y).
inline constexpr double kContourY = 552;
// The ways run in this band (playfield y): above it the HUD sits, with room for the points that
// rise from a burst; below it the shooter slides.
inline constexpr double kWaysTop = 100;
inline constexpr double kWaysBottom = 445;

struct Theme {
    Rgb ground_top;
    Rgb ground_bottom;
    Rgb groove;
    Rgb accent;
    int pattern = 0;  // 0 meadow, 1 lagoon, 2 embers
    // The ball colours of the level, in the order a sub-level takes them.
    std::vector<std::string> palette;
};

struct SubLevelPlan {
    std::string id;
    std::string name;
    std::vector<Polyline> ways;
    std::vector<std::string> colors;
    int storage = 4;
    // The chains' forward speed on each way, design units per second.
    std::vector<double> speed_forward;
    int mission_balls = 60;
    int sequences_size = 30;
    int uniformity = 2;
    double bonus_scale = 1.0;
    double record_time = 180;
    unsigned record_score = 3000;
};

struct LevelPlan {
    std::string folder;
    std::string id;
    std::string name;
    Theme theme;
    std::vector<SubLevelPlan> sub_levels;
};

std::vector<LevelPlan> campaign();
// The store track under the shooter's rail, in playfield pixels, closed (first and last points
// either side of the bottom centre).
Polyline contour_track();

// Shapes, sampled every few pixels.
Polyline serpentine(double x0, double x1, double y0, double gap, int rows, double wave = 0, double period = 180);
Polyline columns(double x0, double gap, int count, double y0, double y1);
Polyline spiral(double cx, double cy, double r0, double r1, double turns, bool mirrored);
Polyline mirrored(const Polyline& line);
double length_of(const Polyline& line);

}  // namespace zarvok_content
