// The medals' goals and their wording.
#include "medal_goals.hpp"

namespace zarvok_content {

const MedalGoal& medal_goal(int medal) {
    // Play time counts in seconds; its goal is said in minutes. A quick stage is one finished
    // within the grade's time, which the goal names; the count asks how many in one game.
    // The game counts most medals only as they reach a goal: what it keeps of them is the goal
    // met (0 before the first), not the player's best, which it keeps for chains, combos and the
    // runs of stages, zarvoks and bonuses, and of a burst, the size of the biggest that met a goal.
    // Counts of shots, jewels and zarvoks start again with each stage, and knocks with each zarvok.
    static const char* const kGoalMet = "(highest goal met: %count%)";
    static const char* const kBest = "(your best: %count%)";
    // One burst: an ordinary good shot bursts 4, a lucky one 6; chains seldom hold longer runs.
    static const MedalGoal goals[24] = {
        {{4, 5, 6}, {1, 2, 3}, "Clear # red ball{s} in one burst", "(your biggest red burst: %count%)"},
        {{4, 5, 6}, {1, 2, 3}, "Clear # grey ball{s} in one burst", "(your biggest grey burst: %count%)"},
        {{4, 5, 6}, {1, 2, 3}, "Clear # white ball{s} in one burst", "(your biggest white burst: %count%)"},
        {{3, 5, 8}, {1, 2, 3}, "Make a chain of # burst{s}", kBest},
        {{3, 10, 25}, {1, 2, 3}, "Knock one zarvok # time{s} with red", kGoalMet},
        {{3, 10, 25}, {1, 2, 3}, "Knock one zarvok # time{s} with grey", kGoalMet},
        {{3, 10, 25}, {1, 2, 3}, "Knock one zarvok # time{s} with white", kGoalMet},
        {{3, 10, 25}, {1, 2, 3}, "Make # grey sniper shot{s} in one stage", kGoalMet},
        {{3, 10, 25}, {1, 2, 3}, "Make # red sniper shot{s} in one stage", kGoalMet},
        {{3, 10, 25}, {1, 2, 3}, "Make # white sniper shot{s} in one stage", kGoalMet},
        {{3, 10, 25}, {1, 2, 3}, "Make # bank shot{s} in one stage", kGoalMet},
        {{3, 5, 8}, {1, 2, 3}, "Make a combo of #", kBest},
        {{3, 10, 25}, {1, 2, 3}, "Find # jewel{s} in one stage", kGoalMet},
        {{2, 3, 4}, {1, 2, 3}, "Destroy # zarvok{s} in one stage", kGoalMet},
        {{3, 6, 10}, {1, 2, 3}, "Destroy # zarvok{s} in a row", kBest},
        {{1, 3, 5}, {1, 2, 3}, "Send # zarvok{s} back home in one stage", kGoalMet},
        {{1, 2, 3}, {900, 1800, 3600}, "Play for # minute{s} at a time", "(longest: %time% min, now: %curtime% min)"},
        {{3, 6, 12}, {1, 2, 3}, "Complete # stage{s} in a row", kBest},
        {{5, 10, 20}, {1, 2, 3}, "Catch # bonus{es} in a row", kBest},
        {{2, 4, 8}, {90, 120, 150}, "Finish # stage{s} within @ seconds each", "(your most in one game: %count%)"},
        {{1, 2, 3}, {1, 2, 3}, "Finish the whole game", ""},
        {{1, 2, 3}, {1, 2, 3}, "Finish the game without continues", ""},
        {{1, 2, 3}, {1, 2, 3}, "Finish the game without losing a life", ""},
        {{1, 2, 3}, {1, 2, 3}, "Reach place # of the best results", "(there now: %name%)"}};
    return goals[medal];
}

std::string medal_goal_text(int medal, int grade) {
    const MedalGoal& g = medal_goal(medal);
    // Play time is counted in seconds and said in minutes; the prize places count from 1.
    const int number = medal == 16 ? g.time_s[grade] / 60 : medal == 23 ? grade + 1 : g.value[grade];
    std::string text = g.goal;
    const std::size_t at = text.find('#');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(number));
    // A goal with a time of its own names it in seconds.
    const std::size_t time_at = text.find('@');
    if (time_at != std::string::npos) text.replace(time_at, 1, std::to_string(g.time_s[grade]));
    // The plural ending in braces agrees with the number: "1 zarvok", "3 zarvoks".
    const std::size_t open = text.find('{'), close = text.find('}');
    if (open != std::string::npos && close != std::string::npos) {
        text.replace(open, close - open + 1, number == 1 ? "" : text.substr(open + 1, close - open - 1));
    }
    return text;
}

std::string medal_text_to_earn(int medal, int grade) {
    const std::string best = medal_goal(medal).best;
    return medal_goal_text(medal, grade) + " to earn this" + (best.empty() ? "" : " " + best);
}

std::string medal_text_earned(int medal, int grade) {
    const std::string best = medal_goal(medal).best;
    return "Earned: " + medal_goal_text(medal, grade) + (best.empty() ? "" : " " + best);
}

}  // namespace zarvok_content
