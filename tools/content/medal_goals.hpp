// What each medal asks for: the thresholds of its three grades, which the skin's norms carry and
// the trophy room's texts name, so a goal is written once.
#pragma once

#include <string>

namespace zarvok_content {

struct MedalGoal {
    int value[3];       // counts, lengths or sizes, rising from bronze to gold
    int time_s[3];      // seconds, rising
    // What the medal asks, with "#" for the grade's number (minutes for play time) and the plural
    // ending of the noun it counts in braces, dropped for 1: "Send # zarvok{s} back home"; "@" for
    // the grade's time in seconds where each grade has a time of its own.
    const char* goal;
    // The player's own record beside it, filled in by the game (empty where there is none).
    const char* best;
    // The game keeps the record only from the first goal met on: before it the record is left out,
    // for the 0 it keeps until then is no count of the player's.
    bool kept_from_first_goal;
    // A value earns only the highest goal it reaches (a burst of 6 earns the gold grade, not the
    // bronze or silver): each grade below the top is earned only up to the next goal, and its
    // words say so, so that none reads as done by a larger count beside it.
    bool highest_goal_only = false;
};

const MedalGoal& medal_goal(int medal);
// The goal of one grade in words: "Clear 4 red balls in one burst"; of a medal that earns only the
// highest goal reached, the grade's span: "Clear exactly 4 ...", "Clear 6 or more ...".
std::string medal_goal_text(int medal, int grade);
// The trophy room's texts of one grade: while still to earn ("... to earn this (your best: ..)")
// and once earned; with `record` false, without the player's record.
std::string medal_text_to_earn(int medal, int grade, bool record = true);
std::string medal_text_earned(int medal, int grade, bool record = true);

}  // namespace zarvok_content
