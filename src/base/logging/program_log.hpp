// How the program log starts: afresh (the last run's log kept as ".prev"), or continuing the file
// that is there.
#pragma once

namespace tolva {

// Before the program log is made: it continues the file that is there rather than starting a new
// one, so the last run's log is neither replaced nor moved to ".prev". A process that reports on
// the run before it (the crash report's copy of the program) keeps that run's log whole so.
void continue_program_log();

// The program log waits until this copy of the program knows it will run: entries are kept in
// memory (up to a bound), and no file is opened, replaced or moved to ".prev", since a copy that
// hands over to a running one must leave that copy's log alone. Called before anything logs; a
// process that ends before the decision writes no log at all.
void hold_program_log();
// This copy runs: the log file is opened (the last run's kept as ".prev") with what waited.
void start_program_log();
// This copy hands over to a running one: what waited, and all it logs later, goes nowhere.
void drop_program_log();

// What a crash does with the log file: nothing while the log waits for the decision or has been
// dropped (the file may be a running copy's); adds to the file once this run opened it, or when
// the log continues the last run's; otherwise starts the file afresh as the log would (the last
// run's kept as ".prev"), so that the crashed run's call stack is in a log of its own.
enum class CrashLogUse { none, add, start_afresh };
CrashLogUse crash_log_use();

}  // namespace tolva
