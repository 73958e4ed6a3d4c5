// Writes the campaign: the level catalogue (one folder per level with its description and
// sub-level files), the graphics settings and frame file of every sub-level, the way and contour
// files as object streams, and records.xml with a beatable par for every sub-level.
#include "levels_writer.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/streams/object_stream.hpp"
#include "level_plans.hpp"

namespace zarvok_content {

namespace {

// Balls of a chain draw above the background and below the shooter (2000) and flying balls.
constexpr int kWayLayer = 1000;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Joins the three values with semicolons in the fixed order start speed, top speed, acceleration:
// triple(0, 90, 300) gives "0;90;300".
std::string triple(double speed, double max, double accel) {
    return number(speed) + ";" + number(max) + ";" + number(accel);
}

// Takes playfield pixels to design units, so 400 becomes 512. Way points and marks pass through
// here as they are written; everything before that stays in pixels.
double design(double field) { return field / kDesignScale; }

// A place on a polyline: segment i runs from point i to point i + 1. The default segment of -1
// stands for no place, and that is what the store track's file carries.
struct Mark {
    int segment = -1;
    Pt point;
};

// The place `distance` along the line from its start (negative: from its end).
Mark mark_at(const Polyline& line, double distance) {
    if (distance < 0) distance += length_of(line);
    // Walks the segments, taking each one's length off the distance until the rest fits. With
    // points at x = 0, 8 and 16 on one row, a distance of 12 leaves 4 after the first segment, so
    // the result is segment 1, halfway along, x = 12.
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double d = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        if (distance <= d) {
            // Two equal neighbouring points give a zero length; the test avoids dividing zero by
            // zero.
            const double t = d > 0 ? distance / d : 0;
            return {static_cast<int>(i - 1), {line[i - 1].x + (line[i].x - line[i - 1].x) * t,
                                              line[i - 1].y + (line[i].y - line[i - 1].y) * t}};
        }
        distance -= d;
    }
    // Reached when the distance is longer than the line, or rounding leaves a remainder: the end
    // point on the last segment. The line needs at least two points for that index to be valid.
    return {static_cast<int>(line.size() - 2), line.back()};
}

// The values go out without names, so the order is the format: segment first, then x and y in
// design units.
void write_mark(tolva::io::OStream& s, const Mark& m) {
    s.write_i32(m.segment);
    s.write_f32(static_cast<float>(design(m.point.x)));
    s.write_f32(static_cast<float>(design(m.point.y)));
}

// Encodes one line: point count, points, then three marks. With feeder set, each point gets the
// chains' layer; otherwise points above y = 551 get -1.
void write_way_desc(tolva::io::OStream& s, const Polyline& line, bool feeder) {
    s.write_u8(0);
    s.write_u32(static_cast<tolva::io::u32>(line.size()));
    for (const Pt& p : line) {
        s.write_u8(0);
        s.write_f32(static_cast<float>(design(p.x)));
        s.write_f32(static_cast<float>(design(p.y)));
        // Only the store track's run under the rail is seen; its loop above the playfield is not.
        s.write_f32(feeder || p.y >= kContourY - 1 ? static_cast<float>(kWayLayer) : -1.0f);
        s.write_u8(1);
        s.write_i32(-1);
    }
    if (feeder) {
        // Chains appear just inside the tunnel mouth; the creature waits a little before the hole.
        write_mark(s, mark_at(line, 4));
        write_mark(s, mark_at(line, -26));
        write_mark(s, mark_at(line, -26));
    } else {
        // Three empty marks keep the record's layout the same as a feeder way's.
        for (int i = 0; i < 3; ++i) write_mark(s, Mark{});
    }
}

std::string stream_file(const std::vector<Polyline>& lines, bool feeder) {
    // Declared before the stream that points to it, so that it is destroyed after it.
    std::stringbuf buffer;
    tolva::io::OStream s(&buffer);
    s.write_header();
    s.write_u8(0);
    // Only the feeder form carries a count of lines. The other form has none, so its caller passes
    // exactly one line.
    if (feeder) s.write_u32(static_cast<tolva::io::u32>(lines.size()));
    for (const Polyline& line : lines) write_way_desc(s, line, feeder);
    if (!s.ok()) throw std::runtime_error("cannot encode a way file");
    return buffer.str();
}

// Gathers the rules into one attribute list, writes them, then writes the graphics settings and
// the way file they refer to. File names count sub-levels from 1, while s counts from 0.
void write_sub_level(const Output& out, const LevelPlan& level, const SubLevelPlan& plan, int l, int s) {
    const std::string stem = level.folder + "_" + std::to_string(s + 1);
    const std::string gfx = "graphics_" + stem + ".xml";
    const std::string way_file = "levels-xml/ways/" + stem + ".way";

    XmlAttributes a = {{"root/sub-level", "id", plan.id}, {"root/sub-level", "graphics_settings", gfx}};
    const std::string set = "root/sub-level/settings";
    auto put = [&a](const std::string& node, const std::string& key, const std::string& value) {
        a.emplace_back(node, key, value);
    };
    put(set, "storage", std::to_string(plan.storage));
    // The bonus range slides down with the level: 9 to 15 on the first, 7 to 13 on the third.
    put(set, "num_balls_for_bonus_min", number(9 - l));
    put(set, "num_balls_for_bonus_max", number(15 - l));
    put(set, "num_balls_for_coin_min", "5");
    put(set, "num_balls_for_coin_max", "9");
    put(set, "num_conis_for_life", std::to_string(kCoinsForLife));
    put(set, "num_balls_for_complete_level", std::to_string(plan.mission_balls));
    put(set, "time_block_shoot", "0.8");
    put(set, "num_ways", std::to_string(plan.ways.size()));
    std::string colors;
    // A space goes in front of each colour but the first, giving "red green blue yellow".
    for (const std::string& c : plan.colors) colors += (colors.empty() ? "" : " ") + c;
    put(set + "/sequence", "colors", colors);
    // Multiplies each weight below and is not capped: it runs from 1.0 on the first sub-level to
    // 1.88 on the last, so wild_ball ends above 1.
    const double k = plan.bonus_scale;
    const std::vector<std::pair<const char*, double>> bonuses = {
        {"wild_ball", 1.0}, {"slowing", 1.0}, {"go_back", 0.8}, {"stop", 0.6},   {"bomb", 0.8},
        {"lightning", 0.7}, {"color_bomb", 0.5}, {"pull_in", 0.5}, {"intensifier", 0.4}, {"progress", 0.3},
        {"jewel", 0.4},     {"coin", 0.6},      {"letter", 0.6},   {"aiming_hit", 0.5}, {"sequence_acceleration", 0.2}};
    for (const auto& [name, weight] : bonuses) put(set + "/bonus-manager/probability", name, number(weight * k));
    put(set + "/contour_settings", "speed", triple(0, 90, 300));
    // The index ties three things together: the node's number, the entry in speed_forward and the
    // way's position in the way file. The plan must hold one speed per way.
    for (std::size_t w = 0; w < plan.ways.size(); ++w) {
        const std::string ws = set + "/way" + std::to_string(w) + "_settings";
        // Two ways share the work: each brings shorter chains.
        const int size = plan.ways.size() > 1 ? plan.sequences_size * 2 / 3 : plan.sequences_size;
        // The two-thirds share is rounded down: a size of 34 becomes 22 on each of two ways, 44 in
        // all.
        put(ws, "sequences_size", std::to_string(size));
        put(ws, "sequences_uniformity", std::to_string(plan.uniformity));
        put(ws, "sequences_dtime", "24");
        put(ws, "bonus_increment_for_seqs", "0.5");
        put(ws, "path_roll_out", "300");
        put(ws, "path_for_next_sequence", "420");
        const std::string sp = ws + "/speeds_sequences";
        // Starts at its top speed, unlike the other triples, which start from 0.
        put(sp, "speed_roll_out", triple(260, 260, 400));
        put(sp, "speed_roll_in", triple(0, 480, 640));
        // The plan's speed is already in design units per second, so it must not go through
        // design() again.
        put(sp, "speed_forward", triple(0, plan.speed_forward[w], 256));
        put(sp, "speed_backward", triple(0, 96, -320));
        put(sp, "speed_go_back", triple(0, 110, -380));
        put(sp, "speed_bonus_slowing", triple(0, plan.speed_forward[w] * 0.4, 256));
        put(sp, "speed_bonus_go_back", triple(0, 80, -420));
        put(sp, "speed_zarvok_region", triple(0, 160, 320));
        put(sp, "roll_out_braking", "-300");
    }
    out.write_xml("data/levels-xml/" + level.folder + "/" + stem + ".xml", a);

    const std::string g = "root/sub-level/settings";
    out.write_xml("data/levels-xml/graphicssettings/" + gfx,
                  {{g, "background-image", stem + ".png"},
                   {g, "desktop_lx", "800"},
                   {g, "desktop_ly", "600"},
                   {g + "/frame", "file", "frame.xml"},
                   {g + "/way", "file", way_file},
                   {g + "/contour", "file", "levels-xml/ways/contour.way"},
                   {g + "/platform", "position_y", number(kPlatformY)},
                   {g + "/platform", "limit_left", number(kPlatformLeft)},
                   {g + "/platform", "limit_right", number(kPlatformRight)}});
    // The settings name this path without "data/", so the prefix is added only here. Ways keep the
    // plan's order.
    out.write("data/" + way_file, stream_file(plan.ways, true));
    (void)l;
}

}  // namespace

// Takes the campaign once and writes it level by level. Records gather across all levels and are
// written after the loop.
void write_levels(Output& out) {
    const std::vector<LevelPlan> levels = campaign();
    XmlAttributes records;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const LevelPlan& level = levels[l];
        XmlAttributes description = {{"root/level", "id", level.id}};
        for (std::size_t s = 0; s < level.sub_levels.size(); ++s) {
            const SubLevelPlan& plan = level.sub_levels[s];
            // The name must match the file write_sub_level saves in the same folder: key
            // sub-level0-file holds level01_1.xml.
            description.emplace_back("root/level/sub-levels", "sub-level" + std::to_string(s) + "-file",
                                     level.folder + "_" + std::to_string(s + 1) + ".xml");
            write_sub_level(out, level, plan, static_cast<int>(l), static_cast<int>(s));
            const std::string node = "records/sub_level_" + std::to_string(l) + "_" + std::to_string(s);
            // Runs from 0 to 11, as in campaign(), which relies on four sub-levels per level.
            const unsigned n = static_cast<unsigned>(l * 4 + s);
            // Whole-number division raises the pars in steps: chain_num goes from 4 to 9, and
            // words_num stays 0 until n reaches 6.
            const std::vector<std::pair<const char*, unsigned>> values = {
                {"chain_num", 4 + n / 2}, {"combo_num", 2 + n / 3}, {"indirect_num", 1 + n / 4},
                {"sniper_num", 1 + n / 4}, {"coins_num", 4 + n / 2}, {"words_num", n / 6},
                {"chain_max", 3 + n / 4}, {"combo_max", 2 + n / 6}, {"indirect_max", 1 + n / 6},
                {"score", plan.record_score}, {"lifes_expend", 2}};
            records.emplace_back(node, "name", n % 3 == 0 ? "ada" : n % 3 == 1 ? "milo" : "june");
            for (const auto& [key, value] : values) records.emplace_back(node, key, std::to_string(value));
            // Kept out of the list above because it is a double: number() writes "150" where
            // std::to_string would write "150.000000".
            records.emplace_back(node, "time_expend", number(plan.record_time));
        }
        out.write_xml("data/levels-xml/" + level.folder + "/level_description.xml", description);
    }
    out.write_xml("data/records.xml", records);
    // The frame round the playfield; its pieces are pictures under data/gui/sprites/.
    out.write_xml("data/levels-xml/graphicssettings/frame.xml",
                  {{"root/sub-level/sprites/sprite0", "id", "frame_top"},
                   {"root/sub-level/sprites/sprite0", "level", "9000"},
                   {"root/sub-level/sprites/sprite0", "position", "0;0"},
                   {"root/sub-level/sprites/sprite1", "id", "frame_bottom"},
                   {"root/sub-level/sprites/sprite1", "level", "9000"},
                   {"root/sub-level/sprites/sprite1", "position", "0;590"},
                   {"root/sub-level/sprites/sprite2", "id", "frame_left"},
                   {"root/sub-level/sprites/sprite2", "level", "9000"},
                   {"root/sub-level/sprites/sprite2", "position", "0;10"},
                   {"root/sub-level/sprites/sprite3", "id", "frame_right"},
                   {"root/sub-level/sprites/sprite3", "level", "9000"},
                   {"root/sub-level/sprites/sprite3", "position", "786;10"}});
    // Written once, since every sub-level's graphics settings name this same file.
    out.write("data/levels-xml/ways/contour.way", stream_file({contour_track()}, false));
}

}  // namespace zarvok_content
