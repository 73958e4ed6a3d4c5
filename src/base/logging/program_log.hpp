// How the program log starts: afresh (the last run's log kept as ".prev"), or continuing the file
// that is there.
#pragma once

namespace tolva {

// Before the program log is made: it continues the file that is there rather than starting a new
// one, so the last run's log is neither replaced nor moved to ".prev". A process that reports on
// the run before it (the crash report's copy of the program) keeps that run's log whole so.
void continue_program_log();

}  // namespace tolva
