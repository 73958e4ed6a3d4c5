// The medals' goals and their wording.
#include "medal_goals.hpp"

namespace zarvok_content {

const MedalGoal& medal_goal(int medal) {
    // Play time counts in seconds; its goal is said in minutes. A quick stage is one finished
    // within the grade's time, which the goal names; the count asks how many in one game.
    // The game counts most medals only as they reach a goal. Of a burst it keeps the size of the
    // biggest that met one, so the bursts short of the first goal are never counted; of the counts
    // of one stage or one zarvok it keeps the count that met a goal, which two jewels at once can
    // carry one past it, so the room names the highest goal that count reaches. Before the first
    // goal both keep 0, which is no count of the player's. Chains, combos and the runs of stages,
    // zarvoks and bonuses are kept at every length: the player's best, 0 while there was none.
    // Counts of shots, jewels and zarvoks start again with each stage, and knocks with each zarvok.
    static const char* const kGoalMet = "(highest goal met: %goal%)";
    static const char* const kBest = "(your best: %count%)";
    constexpr bool kFromGoal = true, kAlways = false, kHighestOnly = true;
    // One burst: an ordinary good shot bursts 4, a lucky one 6; chains seldom hold longer runs. A
    // burst earns only the highest goal it reaches.
    static const MedalGoal goals[24] = {
        {{4, 5, 6}, {1, 2, 3}, "Clear # red ball{s} in one burst", "(biggest red burst: %count%)", kFromGoal, kHighestOnly},
        {{4, 5, 6}, {1, 2, 3}, "Clear # grey ball{s} in one burst", "(biggest grey burst: %count%)", kFromGoal, kHighestOnly},
        {{4, 5, 6}, {1, 2, 3}, "Clear # white ball{s} in one burst", "(biggest white burst: %count%)", kFromGoal, kHighestOnly},
        {{3, 5, 8}, {1, 2, 3}, "Make a chain of # burst{s}", kBest, kAlways},
        {{3, 10, 25}, {1, 2, 3}, "Knock one zarvok # time{s} with red", kGoalMet, kFromGoal},
        {{3, 10, 25}, {1, 2, 3}, "Knock one zarvok # time{s} with grey", kGoalMet, kFromGoal},
        {{3, 10, 25}, {1, 2, 3}, "Knock one zarvok # time{s} with white", kGoalMet, kFromGoal},
        {{3, 10, 25}, {1, 2, 3}, "Make # grey sniper shot{s} in one stage", kGoalMet, kFromGoal},
        {{3, 10, 25}, {1, 2, 3}, "Make # red sniper shot{s} in one stage", kGoalMet, kFromGoal},
        {{3, 10, 25}, {1, 2, 3}, "Make # white sniper shot{s} in one stage", kGoalMet, kFromGoal},
        {{3, 10, 25}, {1, 2, 3}, "Make # bank shot{s} in one stage", kGoalMet, kFromGoal},
        {{3, 5, 8}, {1, 2, 3}, "Make a combo of #", kBest, kAlways},
        {{3, 10, 25}, {1, 2, 3}, "Find # jewel{s} in one stage", kGoalMet, kFromGoal},
        {{2, 3, 4}, {1, 2, 3}, "Destroy # zarvok{s} in one stage", kGoalMet, kFromGoal},
        {{3, 6, 10}, {1, 2, 3}, "Destroy # zarvok{s} in a row", kBest, kAlways},
        {{1, 3, 5}, {1, 2, 3}, "Send # zarvok{s} back home in one stage", kGoalMet, kFromGoal},
        {{1, 2, 3}, {900, 1800, 3600}, "Play for # minute{s} at a time", "(longest: %time% min, now: %curtime% min)", kAlways},
        {{3, 6, 12}, {1, 2, 3}, "Complete # stage{s} in a row", kBest, kAlways},
        {{5, 10, 20}, {1, 2, 3}, "Catch # bonus{es} in a row", kBest, kAlways},
        {{2, 4, 8}, {90, 120, 150}, "Finish # stage{s} within @ seconds each", "(your most in one game: %count%)", kAlways},
        {{1, 2, 3}, {1, 2, 3}, "Finish the whole game", "", kAlways},
        {{1, 2, 3}, {1, 2, 3}, "Finish the game without continues", "", kAlways},
        {{1, 2, 3}, {1, 2, 3}, "Finish the game without losing a life", "", kAlways},
        {{1, 2, 3}, {1, 2, 3}, "Reach place # of the best results", "(there now: %name%)", kAlways}};
    return goals[medal];
}

namespace {

// The counts that earn a grade, in words. Where a value earns only the highest goal it reaches, a
// grade below the top is earned only short of the next goal ("exactly 5", "4 to 6"), and the top
// one by any count from its goal on ("6 or more"); elsewhere a count earns every goal it meets on
// its way up, and the goal alone says it.
std::string counts_earning(const MedalGoal& g, int grade, int number) {
    const std::string from = std::to_string(number);
    if (!g.highest_goal_only) return from;
    if (grade == 2) return from + " or more";
    const int last = g.value[grade + 1] - 1;
    return last == number ? "exactly " + from : from + " to " + std::to_string(last);
}

}  // namespace

std::string medal_goal_text(int medal, int grade) {
    const MedalGoal& g = medal_goal(medal);
    // Play time is counted in seconds and said in minutes; the prize places count from 1.
    const int number = medal == 16 ? g.time_s[grade] / 60 : medal == 23 ? grade + 1 : g.value[grade];
    const std::string counts = counts_earning(g, grade, number);
    std::string text = g.goal;
    const std::size_t at = text.find('#');
    if (at != std::string::npos) text.replace(at, 1, counts);
    // A goal with a time of its own names it in seconds.
    const std::size_t time_at = text.find('@');
    if (time_at != std::string::npos) text.replace(time_at, 1, std::to_string(g.time_s[grade]));
    // The plural ending in braces agrees with the number: "1 zarvok", "3 zarvoks", "1 or more balls".
    const bool one = counts == "1" || counts == "exactly 1";
    const std::size_t open = text.find('{'), close = text.find('}');
    if (open != std::string::npos && close != std::string::npos) {
        text.replace(open, close - open + 1, one ? "" : text.substr(open + 1, close - open - 1));
    }
    return text;
}

namespace {

std::string record_beside(int medal, bool record) {
    const std::string best = medal_goal(medal).best;
    return record && !best.empty() ? " " + best : "";
}

}  // namespace

std::string medal_text_to_earn(int medal, int grade, bool record) {
    return medal_goal_text(medal, grade) + " to earn this" + record_beside(medal, record);
}

std::string medal_text_earned(int medal, int grade, bool record) {
    return "Earned: " + medal_goal_text(medal, grade) + record_beside(medal, record);
}

}  // namespace zarvok_content
