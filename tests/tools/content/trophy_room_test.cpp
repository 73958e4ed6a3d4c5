// The trophy room as a player reads it: every grade's text names its goal with the norm's own
// number beside what the game kept of the player's count, the prize places name who holds each
// place now, the empty room shows each medal's own picture, faded, each grade wears the metal of
// how hard it is to win, and a hovered tile's tooltip hides as little of the other tiles as any
// place beside it can.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <optional>
#include <set>

#include "base/files/text_convert.hpp"
#include "content/skin_builder.hpp"
#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "engine/graphics/font.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/medals/medals.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/gui/tooltip_placement.hpp"
#include "skin_fixture.hpp"
#include "widest_records.hpp"

namespace content_test {
namespace {

class TrophyRoomTest : public InProgramSkins {};

const char* const kCountedMedals[] = {"consume_red", "consume_grey", "consume_white", "chain", "knock_zarvok_red",
                                      "knock_zarvok_grey", "knock_zarvok_white", "sniper_shot_grey", "sniper_shot_red",
                                      "sniper_shot_white", "indirect", "combo", "jewels", "zarvoks_destroying_sublevel",
                                      "zarvoks_destroying_global", "zarvoks_back_home", "completing_sublevels",
                                      "catching_bonuses", "quick_complete_sublevels"};

// What each counted medal's text says the number beside its goal is: the player's best where the
// game keeps it at every count, of a burst the biggest counted, else the highest goal met; which of
// them the game keeps only from their first goal on, and so have a text without it until then; and
// where the game counts it: in one burst, in one stage (its counts start again with each), on one
// zarvok, in a row of stages, or in one game within the grade's own time.
struct Wording {
    const char* medal;
    const wchar_t* kept;
    bool kept_from_first_goal;
    const wchar_t* where;
};
const Wording kWordings[] = {
    {"consume_red", L"(biggest red burst: %count%)", true, L" in one burst"},
    {"consume_grey", L"(biggest grey burst: %count%)", true, L" in one burst"},
    {"consume_white", L"(biggest white burst: %count%)", true, L" in one burst"},
    {"chain", L"(your best: %count%)", false, L"a chain of "},
    {"knock_zarvok_red", L"(highest goal met: %goal%)", true, L"Knock one zarvok "},
    {"knock_zarvok_grey", L"(highest goal met: %goal%)", true, L"Knock one zarvok "},
    {"knock_zarvok_white", L"(highest goal met: %goal%)", true, L"Knock one zarvok "},
    {"sniper_shot_grey", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"sniper_shot_red", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"sniper_shot_white", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"indirect", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"combo", L"(your best: %count%)", false, L"a combo of "},
    {"jewels", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"zarvoks_destroying_sublevel", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"zarvoks_destroying_global", L"(your best: %count%)", false, L" in a row"},
    {"zarvoks_back_home", L"(highest goal met: %goal%)", true, L" in one stage"},
    {"completing_sublevels", L"(your best: %count%)", false, L" in a row"},
    {"catching_bonuses", L"(your best: %count%)", false, L" in a row"},
    {"quick_complete_sublevels", L"(your most in one game: %count%)", false, L" seconds each"},
};

TEST_F(TrophyRoomTest, EveryGradeNamesItsGoalWhereTheGameCountsItAndWhatTheNumberBesideItIs) {
    for (const Wording& w : kWordings) {
        const std::string node = std::string("menu/trophy-room/medals/") + w.medal;
        const auto goals = tolva::orx::gui::parse_value_norm(skin->get_string(node + "/norm", "value"));
        const auto times = tolva::orx::gui::parse_time_norm(skin->get_string(node + "/norm", "time"));
        ASSERT_TRUE(goals && times) << w.medal;
        for (int grade = 0; grade < 3; ++grade) {
            const auto g = static_cast<std::size_t>(grade);
            for (const char* which : {"/@not_exist", "/@exist", "/@not_exist_unmet", "/@exist_unmet"}) {
                const std::string key = node + std::to_string(grade) + which;
                const bool unmet = std::string(which).ends_with("_unmet");
                // Only a record kept from the first goal on has a text for before it.
                EXPECT_EQ(skin->text_exists(key), !unmet || w.kept_from_first_goal) << key;
                if (!skin->text_exists(key)) continue;
                const std::wstring text = skin->text(key);
                EXPECT_NE(text.find(L" " + std::to_wstring((*goals)[g]) + L" "), std::wstring::npos)
                    << key << ": the goal " << (*goals)[g] << " is not named: " << tolva::narrow(text);
                if (unmet) {
                    EXPECT_EQ(text.find(L'('), std::wstring::npos) << key << ": " << tolva::narrow(text);
                } else {
                    EXPECT_NE(text.find(w.kept), std::wstring::npos) << key << ": " << tolva::narrow(text);
                }
                EXPECT_NE(text.find(w.where), std::wstring::npos) << key << ": " << tolva::narrow(text);
            }
        }
    }
    // Each quick grade names its own time.
    const std::string quick = "menu/trophy-room/medals/quick_complete_sublevels";
    const auto times = tolva::orx::gui::parse_time_norm(skin->get_string(quick + "/norm", "time"));
    ASSERT_TRUE(times);
    for (int grade = 0; grade < 3; ++grade) {
        const std::wstring time = L" " + std::to_wstring(static_cast<int>((*times)[static_cast<std::size_t>(grade)])) + L" seconds each";
        EXPECT_NE(skin->text(quick + std::to_string(grade) + "/@not_exist").find(time), std::wstring::npos) << grade;
    }
}

// What a player reads at each count the game keeps, 0 and more: a chain's best at any length; of
// a burst, nothing before one met a goal, then the biggest counted; of a count kept only at its
// goals, nothing before the first, then the highest goal met, also where two jewels at once carried
// the kept count past it; and of the quick stages the most of that grade's time in one game.
TEST_F(TrophyRoomTest, ATilesTooltipCallsTheCountByWhatTheGameKept) {
    namespace gui = tolva::orx::gui;
    namespace medal = tolva::orx::logic::medal;
    const struct {
        int medal;
        std::uint32_t kept;
        int grade;
        bool won;
        const wchar_t* text;
    } cases[] = {
        {gui::medal_index::chain, 0, 0, false, L"Make a chain of 3 bursts to earn this (your best: 0)"},
        {gui::medal_index::chain, 2, 0, false, L"Make a chain of 3 bursts to earn this (your best: 2)"},
        {medal::consume_white, 0, 0, false, L"Clear exactly 4 white balls in one burst to earn this"},
        {medal::consume_red, 5, 2, false, L"Clear 6 or more red balls in one burst to earn this (biggest red burst: 5)"},
        {medal::consume_red, 6, 1, false, L"Clear exactly 5 red balls in one burst to earn this (biggest red burst: 6)"},
        {medal::consume_red, 5, 0, true, L"Earned: Clear exactly 4 red balls in one burst (biggest red burst: 5)"},
        {medal::zarvoks_back_home, 0, 0, false, L"Send 1 zarvok back home in one stage to earn this"},
        {medal::jewels, 3, 1, false, L"Find 10 jewels in one stage to earn this (highest goal met: 3)"},
        {medal::jewels, 4, 1, false, L"Find 10 jewels in one stage to earn this (highest goal met: 3)"},
        {medal::knock_zarvok_red, 10, 1, true, L"Earned: Knock one zarvok 10 times with red (highest goal met: 10)"},
        // Earned by a player whose file is older than the kept counts.
        {medal::knock_zarvok_red, 0, 0, true, L"Earned: Knock one zarvok 3 times with red"},
    };
    for (const auto& c : cases) {
        tolva::orx::core::CampaignPlayer player;
        player.raise_medal_best(static_cast<unsigned>(c.medal), c.kept);
        EXPECT_EQ(gui::medal_tooltip_text(player, 0.0f, {}, c.medal, c.grade, c.won), c.text) << c.medal << " at " << c.kept;
    }
    tolva::orx::core::CampaignPlayer quick;
    quick.raise_quick_best(1, 3);
    EXPECT_EQ(gui::medal_tooltip_text(quick, 0.0f, {}, gui::medal_index::quick_complete_sublevels, 1, false),
              L"Finish 4 stages within 120 seconds each to earn this (your most in one game: 3)");
}

// What a grade's words ask of a count: "exactly N", "N to M", "N or more", or a bare "N", which a
// player reads as N or more, since doing more did what was asked. The goal's number is the first
// one in the text; nullopt where the text names none.
struct Asked {
    std::uint64_t least, most;
    bool takes(std::uint64_t count) const { return count >= least && count <= most; }
};
std::optional<Asked> asked_by(const std::wstring& text) {
    const std::size_t at = text.find_first_of(L"0123456789");
    if (at == std::wstring::npos) return std::nullopt;
    std::size_t end = at;
    const auto number_from = [&text](std::size_t from, std::size_t& past) {
        past = text.find_first_not_of(L"0123456789", from);
        if (past == std::wstring::npos) past = text.size();
        return std::stoull(text.substr(from, past - from));
    };
    const std::uint64_t n = number_from(at, end);
    const std::wstring rest = text.substr(end);
    if (at >= 8 && text.compare(at - 8, 8, L"exactly ") == 0) return Asked{n, n};
    if (rest.starts_with(L" or more")) return Asked{n, std::numeric_limits<std::uint64_t>::max()};
    if (rest.starts_with(L" to ") && rest.size() > 4 && std::iswdigit(rest[4])) {
        std::size_t past = 0;
        return Asked{n, number_from(end + 4, past)};
    }
    return Asked{n, std::numeric_limits<std::uint64_t>::max()};
}

// For every medal counted against its goals and each of its grades, with every count the game can
// keep (0, each count up to past the gold goal, and far past it), a player whose count is that and
// who earned what that count earns reads a text whose goal takes the count exactly when the grade
// is earned, and that says "Earned" then: no grade reads as done by the count beside it while the
// count does not earn it. A burst earns only the highest goal it reaches (a burst of 6 earns the
// 6-ball grade, not the 4- or 5-ball one); any other count earns each goal it met on its way up.
// Play time is left out: it is counted in seconds and its goals said in minutes, and it only grows.
TEST_F(TrophyRoomTest, NoGradeReadsAsDoneByACountThatDoesNotEarnIt) {
    namespace gui = tolva::orx::gui;
    namespace medal = tolva::orx::logic::medal;
    int highest_only = 0;
    for (int m = 0; m <= gui::medal_index::quick_complete_sublevels; ++m) {
        if (m == gui::medal_index::play_time) continue;
        const std::string norm = std::string("menu/trophy-room/medals/") + gui::medal_name(m) + "/norm";
        const auto goals = gui::parse_value_norm(skin->get_string(norm, "value"));
        ASSERT_TRUE(goals) << gui::medal_name(m);
        const bool range = medal::earns_highest_goal_only(m);
        highest_only += range ? 1 : 0;
        std::vector<std::uint32_t> counts{1000, 99999, std::numeric_limits<std::uint32_t>::max()};
        for (std::uint32_t v = 0; v <= (*goals)[2] + 2; ++v) counts.push_back(v);
        for (const std::uint32_t count : counts) {
            for (int grade = 0; grade < gui::kMedalLevels; ++grade) {
                bool earned = false;
                if (range) {
                    earned = gui::medal_level_by_value(m, count, true) == grade;
                } else {
                    // Counted one at a time, a count met each goal at or below it.
                    for (std::uint32_t u = 0; u <= std::min(count, (*goals)[2]) && !earned; ++u)
                        earned = gui::medal_level_by_value(m, u, false) == grade;
                }
                tolva::orx::core::CampaignPlayer player;
                player.raise_medal_best(static_cast<unsigned>(m), count);
                player.raise_quick_best(static_cast<unsigned>(grade), count);
                const std::wstring text = gui::medal_tooltip_text(player, 0.0f, {}, m, grade, earned);
                const auto asked = asked_by(text);
                ASSERT_TRUE(asked) << tolva::narrow(text);
                EXPECT_EQ(asked->takes(count), earned)
                    << gui::medal_name(m) << " grade " << grade << " with a count of " << count << " is "
                    << (earned ? "earned" : "not earned") << ", yet reads: " << tolva::narrow(text);
                EXPECT_EQ(text.starts_with(L"Earned: "), earned) << tolva::narrow(text);
            }
        }
    }
    EXPECT_EQ(highest_only, 3) << "the three burst medals earn only the highest goal a burst reaches";
}

// A goal of one agrees in number ("Send 1 zarvok back home"), and no text shows the braces its
// plural ending is written in.
TEST_F(TrophyRoomTest, AGoalOfOneIsSaidInTheSingular) {
    const std::string back_home = "menu/trophy-room/medals/zarvoks_back_home";
    EXPECT_EQ(skin->text(back_home + "0/@not_exist"),
              L"Send 1 zarvok back home in one stage to earn this (highest goal met: %goal%)");
    EXPECT_EQ(skin->text(back_home + "0/@exist"), L"Earned: Send 1 zarvok back home in one stage (highest goal met: %goal%)");
    EXPECT_EQ(skin->text(back_home + "0/@not_exist_unmet"), L"Send 1 zarvok back home in one stage to earn this");
    EXPECT_EQ(skin->text(back_home + "1/@not_exist"),
              L"Send 3 zarvoks back home in one stage to earn this (highest goal met: %goal%)");
    EXPECT_EQ(skin->text("menu/trophy-room/medals/catching_bonuses0/@not_exist"),
              L"Catch 5 bonuses in a row to earn this (your best: %count%)");
    for (const char* medal : kCountedMedals) {
        for (int grade = 0; grade < 3; ++grade) {
            for (const char* which : {"/@not_exist", "/@exist", "/@not_exist_unmet", "/@exist_unmet"}) {
                const std::string key = std::string("menu/trophy-room/medals/") + medal + std::to_string(grade) + which;
                if (!skin->text_exists(key)) continue;
                const std::wstring text = skin->text(key);
                EXPECT_EQ(text.find_first_of(L"{}@#"), std::wstring::npos) << tolva::narrow(text);
            }
        }
    }
}

// The places name their holders from the list the best results show: the default table while no
// game has entered it, and a player's own name (in any script) once a game did.
TEST_F(TrophyRoomTest, ThePlaceTilesNameWhoHoldsEachPlaceOfTheBestResults) {
    const struct {
        const char* entered;  // a name entered with 60000 points, or none
        std::vector<std::wstring> holders;
    } cases[] = {
        {nullptr, {L"Ada", L"Milo", L"June"}},
        {"Zo\xC3\xAB", {L"Zo\u00EB", L"Ada", L"Milo"}},
    };
    for (const auto& c : cases) {
        tolva::orx::core::Profiles profiles;
        tolva::orx::core::SingleSession session(profiles);
        ASSERT_TRUE(session.clear_results());
        if (c.entered != nullptr) {
            session.add_default_best_results();
            session.add_result({c.entered, std::make_shared<tolva::orx::core::ScoreLevelResult>(60000, tolva::orx::core::Stage(2, 3))});
        }
        for (int place = 0; place < 3; ++place) {
            for (int times_won : {0, 1}) {
                tolva::orx::gui::TrophyRoomMedalControl tile(nullptr, session, tolva::orx::gui::medal_index::prize_place, place,
                                                             times_won);
                const auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(tile.tooltip());
                ASSERT_NE(tooltip, nullptr);
                const std::wstring now = L"(there now: " + c.holders[static_cast<std::size_t>(place)] + L")";
                EXPECT_NE(tooltip->text().find(now), std::wstring::npos)
                    << "place " << place + 1 << (times_won ? " won: " : ": ") << tolva::narrow(tooltip->text());
            }
        }
    }
}

TEST_F(TrophyRoomTest, TheEmptyRoomShowsEachMedalsOwnPictureUnderItsTile) {
    std::unique_ptr<ImageLib::Image> background(ImageLib::LoadImageFile("data/images/gui/trophy-room-background.png", false));
    ASSERT_NE(background, nullptr);
    std::set<std::vector<std::uint32_t>> seen;
    int tiles = 0;
    for (const char* medal : kCountedMedals) {
        for (int grade = 0; grade < 3; ++grade) {
            const std::string tile = std::string("menu/trophy-room/medals/") + medal + "/level" + std::to_string(grade);
            const auto at = skin->position(tile);
            const auto size = skin->dimensions(tile);
            std::vector<std::uint32_t> under;
            for (int y = at.y; y < at.y + size.height; ++y)
                for (int x = at.x; x < at.x + size.width; ++x) under.push_back(background->GetBits()[y * background->GetWidth() + x]);
            EXPECT_TRUE(seen.insert(under).second) << tile << " shows the same as another tile";
            ++tiles;
        }
    }
    EXPECT_EQ(tiles, 57);
}

// A medal picture's metal, told by the colour of its disc's rim at the left and right, clear of
// the ribbons above, the stars below and the sign within. The metals' colours relative to their
// strongest channel: bronze orange-brown, silver grey, gold yellow.
enum class Metal { bronze, silver, gold };
const char* metal_name(Metal m) { return m == Metal::bronze ? "bronze" : m == Metal::silver ? "silver" : "gold"; }

Metal metal_of(const ImageLib::Image& medal) {
    // The 48-pixel pictures draw the disc round (24, 29), 15 pixels across its radius.
    constexpr double kCx = 24, kCy = 29;
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < medal.GetHeight(); ++y) {
        for (int x = 0; x < medal.GetWidth(); ++x) {
            const double dx = x + 0.5 - kCx, dy = y + 0.5 - kCy;
            const double from_centre = std::hypot(dx, dy);
            if (from_centre < 12.9 || from_centre > 14.2 || std::abs(dy) > std::abs(dx) * 0.58) continue;
            const std::uint32_t p = medal.GetBits()[y * medal.GetWidth() + x];
            r += p >> 16 & 0xFF;
            g += p >> 8 & 0xFF;
            b += p & 0xFF;
        }
    }
    const double top = std::max({r, g, b, 1.0});
    const struct {
        Metal metal;
        double g, b;
    } metals[] = {{Metal::bronze, 0.62, 0.24}, {Metal::silver, 1.0, 1.0}, {Metal::gold, 0.84, 0.0}};
    Metal nearest = Metal::silver;
    double best = std::numeric_limits<double>::max();
    for (const auto& m : metals) {
        const double d = std::hypot(g / top - m.g, b / top - m.b);
        if (d < best) best = d, nearest = m.metal;
    }
    return nearest;
}

// Every medal rises from bronze to gold as it gets harder. The best results' places number the
// other way (first place is level 0), and first place is the hardest to take: it wears gold.
TEST_F(TrophyRoomTest, EachGradeWearsTheMetalOfHowHardItIsToWin) {
    const struct {
        const char* medal;
        int level;
        Metal metal;
    } cases[] = {{"chain", 0, Metal::bronze},      {"chain", 1, Metal::silver},       {"chain", 2, Metal::gold},
                 {"prize_place", 0, Metal::gold}, {"prize_place", 1, Metal::silver}, {"prize_place", 2, Metal::bronze}};
    for (const auto& c : cases) {
        const std::string path = std::string("data/images/gui/game-medals-") + c.medal + std::to_string(c.level) + ".png";
        const std::unique_ptr<ImageLib::Image> medal(ImageLib::LoadImageFile(path, false));
        ASSERT_NE(medal, nullptr) << path << ": " << ImageLib::GetLastError();
        EXPECT_STREQ(metal_name(metal_of(*medal)), metal_name(c.metal)) << path;
    }
}

// With every number the room shows at its widest (five digits, a player name as long as the new
// player screen takes, in wide letters), each tile's tooltip, won or not, stays one line within
// the width the room's skin allows.
TEST_F(TrophyRoomTest, EveryTilesTooltipStaysOneLineWithItsWidestNumbers) {
    namespace gui = tolva::orx::gui;
    namespace core = tolva::orx::core;
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    app->mWidth = 800;
    app->mHeight = 600;
    const int max_width = skin->get_int(gui::kTrophyTooltipNode, "max_width", 0);
    ASSERT_GT(max_width, 0);
    const std::string widest_name = widest_player_name();
    core::Profiles profiles;
    core::SingleSession session(profiles);
    ASSERT_TRUE(keep_widest_records(profiles, session));

    tolva::lyra::TextTooltip one_line(gui::kTrophyTooltipNode, L"W");
    one_line.set_max_width(max_width);
    const int line_height = one_line.dimensions().height;
    for (int medal = 0; medal < gui::kMedalCount; ++medal) {
        const bool whole_game = medal >= gui::medal_index::game_complete && medal <= gui::medal_index::game_complete_without_lost_life;
        for (int grade = 0; grade < (whole_game ? 1 : gui::kMedalLevels); ++grade) {
            for (const int times_won : {0, 1}) {
                gui::TrophyRoomMedalControl tile(nullptr, session, medal, grade, times_won);
                const auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(tile.tooltip());
                ASSERT_NE(tooltip, nullptr);
                if (medal == gui::medal_index::prize_place) {
                    EXPECT_NE(tooltip->text().find(tolva::widen(widest_name)), std::wstring::npos) << tolva::narrow(tooltip->text());
                } else if (!whole_game) {
                    // A count kept only at its goals names the highest, its gold one, however far
                    // past it the kept count went.
                    const auto goals = gui::parse_value_norm(skin->get_string(
                        std::string("menu/trophy-room/medals/") + gui::medal_name(medal) + "/norm", "value"));
                    ASSERT_TRUE(goals);
                    const std::wstring gold_met = L"(highest goal met: " + std::to_wstring((*goals)[2]) + L")";
                    EXPECT_TRUE(tooltip->text().find(L"99999") != std::wstring::npos ||
                                tooltip->text().find(gold_met) != std::wstring::npos)
                        << tolva::narrow(tooltip->text());
                }
                EXPECT_EQ(tooltip->dimensions().height, line_height)
                    << gui::medal_tile_node(medal, grade) << " takes more than one line: " << tolva::narrow(tooltip->text());
            }
        }
    }
}

// Every count of wins the room can show, at the widest a player keeps, stands clear of every
// medal of the room (the box round its picture's painted pixels) and inside the screen, nearer its
// own medal than any other, so it reads as that medal's, and at least a digit's width from every
// other count, so two counts never read as one number. The place tiles show no count: a place is
// held or not.
TEST_F(TrophyRoomTest, EveryCountStandsByItsOwnMedalAndApartFromTheOthersAtTheWidestCountAPlayerKeeps) {
    using Rect = tolva::math::Rect<int>;
    namespace gui = tolva::orx::gui;
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    Lyra::Font* font = skin->find_font("menu/trophy-room/medals/num/font");
    ASSERT_NE(font, nullptr);
    // The widest of the counts with as many digits as the most a player keeps.
    const std::size_t digits = std::to_string(tolva::orx::core::CampaignPlayer::kMostMedalWins).size();
    std::wstring widest;
    for (wchar_t d = L'0'; d <= L'9'; ++d) {
        const std::wstring count(digits, d);
        if (font->StringWidth(count) > font->StringWidth(widest)) widest = count;
    }
    const auto overlap = [](const Rect& a, const Rect& b) {
        return std::min(a.right(), b.right()) > std::max(a.left(), b.left()) &&
               std::min(a.bottom(), b.bottom()) > std::max(a.top(), b.top());
    };
    // The empty columns and rows between two boxes: the larger is how far apart they read; the
    // square of the straight distance between them says which medal a count stands nearest.
    const auto gaps = [](const Rect& a, const Rect& b) {
        return std::pair{std::max({0, b.left() - a.right(), a.left() - b.right()}),
                         std::max({0, b.top() - a.bottom(), a.top() - b.bottom()})};
    };
    const auto apart = [&](const Rect& a, const Rect& b) {
        return std::max(gaps(a, b).first, gaps(a, b).second);
    };
    const auto distance2 = [&](const Rect& a, const Rect& b) {
        const auto [x, y] = gaps(a, b);
        return x * x + y * y;
    };
    const auto text = [](const Rect& r) {
        return "(" + std::to_string(r.left()) + "," + std::to_string(r.top()) + ")-(" +
               std::to_string(r.right()) + "," + std::to_string(r.bottom()) + ")";
    };
    const int digit = font->StringWidth(widest) / static_cast<int>(digits);
    struct Tile {
        std::string node;
        Rect medal, count;
    };
    std::vector<Tile> tiles;
    for (int medal = 0; medal <= gui::medal_index::prize_place; ++medal) {
        const bool whole_game = medal >= gui::medal_index::game_complete && medal <= gui::medal_index::game_complete_without_lost_life;
        for (int grade = 0; grade < (whole_game ? 1 : gui::kMedalLevels); ++grade) {
            const std::string node = gui::medal_tile_node(medal, grade);
            const tolva::math::Point2<int> at = skin->position(node);
            const std::string id = "menu/game/medals/" + gui::medal_name(medal) + std::to_string(grade);
            const std::string picture = "data/images/gui/" + zarvok_content::SkinBuilder::file_name(id) + ".png";
            std::unique_ptr<ImageLib::Image> image(ImageLib::LoadImageFile(picture, false));
            ASSERT_NE(image, nullptr) << picture;
            Rect painted(image->GetWidth(), image->GetHeight(), 0, 0);
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < image->GetWidth(); ++x)
                    if (image->GetBits()[y * image->GetWidth() + x] >> 24 != 0) painted.grow(x, y, x + 1, y + 1);
            ASSERT_LT(painted.left(), painted.right()) << picture << " paints nothing";
            Rect count = gui::TrophyRoomMedalControl::count_box(grade, widest);
            ASSERT_GT(count.width(), 0) << node;
            painted.set_position(painted.position() + at);
            count.set_position(count.position() + at);
            tiles.push_back({node, painted, medal == gui::medal_index::prize_place ? Rect() : count});
        }
    }
    ASSERT_EQ(tiles.size(), 66U);
    for (const Tile& tile : tiles) {
        if (tile.count.width() == 0) continue;
        const std::string where = tile.node + "'s count " + tolva::narrow(widest) + " at (" + std::to_string(tile.count.left()) +
                                  "," + std::to_string(tile.count.top()) + ")-(" + std::to_string(tile.count.right()) + "," +
                                  std::to_string(tile.count.bottom()) + ")";
        EXPECT_TRUE(tile.count.left() >= 0 && tile.count.top() >= 0 && tile.count.right() <= 800 && tile.count.bottom() <= 600)
            << where << " stands off the screen";
        for (const Tile& other : tiles) {
            EXPECT_FALSE(overlap(tile.count, other.medal))
                << where << " covers the medal of " << other.node << " at " << text(other.medal);
            if (&other == &tile) continue;
            EXPECT_LT(distance2(tile.count, tile.medal), distance2(tile.count, other.medal))
                << where << " stands no nearer its own medal at " << text(tile.medal) << " than the medal of "
                << other.node << " at " << text(other.medal);
            if (other.count.width() > 0) {
                EXPECT_GE(apart(tile.count, other.count), digit)
                    << where << " stands less than a digit's width (" << digit << ") from the count of "
                    << other.node << " at " << text(other.count);
            }
        }
    }
}

// Every tile hovered in the room as the screen builds it (every medal's grades, the three places,
// the OK button), empty and full: its tooltip stands inside the screen, beside its tile,
// and hides no other control where some place beside the tile hides none, else no more than the
// place that hides least. The places are all those the tooltip may take: kTooltipGap off a side
// of its tile, slid along it while half the tile (or of the tooltip, when shorter) lies next to
// it, tried pixel by pixel. What a place hides is the area of the other controls under it.
TEST_F(TrophyRoomTest, EveryTilesTooltipHidesAsLittleOfTheOtherTilesAsAnyPlaceBesideItCan) {
    using Rect = tolva::math::Rect<int>;
    namespace gui = tolva::orx::gui;
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    // The tooltip's text wraps at a third of the game's window.
    app->mWidth = 800;
    app->mHeight = 600;
    constexpr int kWidth = 800, kHeight = 600, kGap = tolva::lyra::kTooltipGap;
    tolva::orx::core::Profiles profiles;
    tolva::orx::core::SingleSession session(profiles);

    struct Tile {
        int medal, grade;
        Rect rect;
    };
    std::vector<Tile> tiles;
    for (int medal = 0; medal <= gui::medal_index::prize_place; ++medal) {
        const bool whole_game = medal >= gui::medal_index::game_complete && medal <= gui::medal_index::game_complete_without_lost_life;
        for (int grade = 0; grade < (whole_game ? 1 : gui::kMedalLevels); ++grade) {
            const std::string node = gui::medal_tile_node(medal, grade);
            tiles.push_back({medal, grade, Rect(skin->position(node), skin->dimensions(node))});
        }
    }
    ASSERT_EQ(tiles.size(), 66U);
    const std::string ok = "menu/trophy-room/ok";
    const Rect ok_rect(skin->position(ok), skin->dimensions("menu/buttons/" + skin->get_string(ok, "type")));

    const auto hidden = [](const Rect& place, const std::vector<Rect>& others) {
        long long area = 0;
        for (const Rect& other : others) {
            const long long w = std::min(place.right(), other.right()) - std::max(place.left(), other.left());
            const long long h = std::min(place.bottom(), other.bottom()) - std::max(place.top(), other.top());
            if (w > 0 && h > 0) area += w * h;
        }
        return area;
    };
    // The least area any place beside `owner` hides.
    const auto least_hidden = [&](tolva::math::Dimensions2<int> size, const Rect& owner, const std::vector<Rect>& others) {
        long long least = std::numeric_limits<long long>::max();
        const auto try_at = [&](int x, int y) {
            const Rect place({x, y}, size);
            if (x < kGap || y < kGap || place.right() > kWidth - kGap || place.bottom() > kHeight - kGap) return;
            least = std::min(least, hidden(place, others));
        };
        const int half_across = std::max(1, std::min(owner.width(), size.width) / 2);
        const int half_down = std::max(1, std::min(owner.height(), size.height) / 2);
        for (int x = owner.left() + half_across - size.width; x <= owner.right() - half_across; ++x) {
            try_at(x, owner.top() - kGap - size.height);
            try_at(x, owner.bottom() + kGap);
        }
        for (int y = owner.top() + half_down - size.height; y <= owner.bottom() - half_down; ++y) {
            try_at(owner.right() + kGap, y);
            try_at(owner.left() - kGap - size.width, y);
        }
        return least;
    };

    for (const int times_won : {0, 1}) {
        for (const Tile& tile : tiles) {
            gui::TrophyRoomMedalControl control(nullptr, session, tile.medal, tile.grade, times_won);
            const auto tooltip = control.tooltip();
            ASSERT_NE(tooltip, nullptr);
            std::vector<Rect> others{ok_rect};
            for (const Tile& other : tiles)
                if (&other != &tile) others.push_back(other.rect);
            const std::string what = gui::medal_tile_node(tile.medal, tile.grade) + (times_won ? " (won)" : "");
            const auto at = tolva::lyra::place_tooltip_beside(tooltip->dimensions(), tile.rect, {kWidth, kHeight}, others);
            ASSERT_TRUE(at.has_value()) << what;
            const Rect place(*at, tooltip->dimensions());
            EXPECT_TRUE(place.left() >= 0 && place.top() >= 0 && place.right() <= kWidth && place.bottom() <= kHeight)
                << what << " stands off the screen at (" << place.left() << "," << place.top() << ")";
            EXPECT_EQ(hidden(place, {tile.rect}), 0) << what << ": the tooltip lies on its own tile";
            // The room leaves a place that hides nothing beside every tile.
            EXPECT_EQ(hidden(place, others), 0) << what << ": the tooltip " << tooltip->dimensions().width << "x"
                                                << tooltip->dimensions().height << " at (" << place.left() << ","
                                                << place.top() << ") hides some of the other tiles";
            const long long least = least_hidden(tooltip->dimensions(), tile.rect, others);
            EXPECT_LE(hidden(place, others), least)
                << what << ": the tooltip " << tooltip->dimensions().width << "x" << tooltip->dimensions().height << " at ("
                << place.left() << "," << place.top() << ") hides " << hidden(place, others)
                << " pixels of the other controls, where a place beside the tile hides " << least;
        }
    }
}

}  // namespace
}  // namespace content_test
