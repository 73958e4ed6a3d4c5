// The medals' goals and their wording.
#include "medal_goals.hpp"

namespace zarvok_content {

const MedalGoal& medal_goal(int medal) {
    // Play time counts in seconds; its goal is said in minutes. A quick stage is one finished
    // within the grade's time; the count asks how many.
    // The game counts most medals only as they reach a goal: what it keeps of them is the goal
    // reached (0 before the first), not the player's best, which it keeps for chains, combos and
    // the runs of stages, zarvoks and bonuses.
    static const char* const kGoalReached = "(best goal reached: %count%)";
    static const MedalGoal goals[24] = {
        {{100, 400, 1500}, {1, 2, 3}, "Burst # red ball{s}", kGoalReached},
        {{100, 400, 1500}, {1, 2, 3}, "Burst # grey ball{s}", kGoalReached},
        {{100, 400, 1500}, {1, 2, 3}, "Burst # white ball{s}", kGoalReached},
        {{3, 5, 8}, {1, 2, 3}, "Make a chain of # burst{s}", "(your best: %count%)"},
        {{3, 10, 25}, {1, 2, 3}, "Knock a zarvok's head with red # time{s}", kGoalReached},
        {{3, 10, 25}, {1, 2, 3}, "Knock a zarvok's head with grey # time{s}", kGoalReached},
        {{3, 10, 25}, {1, 2, 3}, "Knock a zarvok's head with white # time{s}", kGoalReached},
        {{3, 10, 25}, {1, 2, 3}, "Make # grey sniper shot{s}", kGoalReached},
        {{3, 10, 25}, {1, 2, 3}, "Make # red sniper shot{s}", kGoalReached},
        {{3, 10, 25}, {1, 2, 3}, "Make # white sniper shot{s}", kGoalReached},
        {{3, 10, 25}, {1, 2, 3}, "Make # bank shot{s}", kGoalReached},
        {{3, 5, 8}, {1, 2, 3}, "Make a combo of #", "(your best: %count%)"},
        {{3, 10, 25}, {1, 2, 3}, "Find # jewel{s}", kGoalReached},
        {{2, 4, 6}, {1, 2, 3}, "Destroy # zarvok{s} in one stage", kGoalReached},
        {{3, 6, 10}, {1, 2, 3}, "Destroy # zarvok{s} in a row", "(your best: %count%)"},
        {{1, 3, 5}, {1, 2, 3}, "Send # zarvok{s} back home", kGoalReached},
        {{1, 2, 3}, {900, 1800, 3600}, "Play for # minute{s} at a time", "(your longest: %time% min, this time: %curtime% min)"},
        {{3, 6, 12}, {1, 2, 3}, "Complete # stage{s} in a row", "(your best: %count%)"},
        {{5, 10, 20}, {1, 2, 3}, "Catch # bonus{es} in a row", "(your best: %count%)"},
        {{2, 4, 8}, {90, 120, 150}, "Finish # stage{s} quickly", "(your best: %count%)"},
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
