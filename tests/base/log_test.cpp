// Log entries as they reach a file: prefixes, level words, indentation of continuation lines,
// pieces longer than the buffer, joining and splitting of pending text, whole entries from two
// threads, and filtering by the settings records. Each test writes its own stream in its temporary
// home; the program's log is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>

#include "base/logging/log.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using tolva::LogChannel;
using tolva::LogStream;
using tolva::log_endl;

// The three channels share one stream, so a test can follow how entries of different levels meet
// in a single file. The members depend on their order: path_ must exist before stream_ is built
// from it, and stream_ before the channels take its address.
class LogFile : public ::testing::Test {
protected:
    fs::path path_ = test_support::current_home().root() / "test.log";
    LogStream stream_{path_.c_str(), tolva::open_mode::out | tolva::open_mode::trunc};
    LogChannel error_{&stream_, tolva::kLogErrorBit, 0};
    LogChannel warning_{&stream_, tolva::kLogWarningBit, 0};
    LogChannel info_{&stream_, tolva::kLogInfoBit, 0};

    // Reads the file from disk while stream_ is still open, so it sees just what has been flushed.
    // That is why the tests end their text with log_endl before calling it.
    std::string contents() const { return test_support::read_file(path_); }
};

// What one entry on a fresh log of its own writes.
std::string logged(int level_flags, const char* tag, const std::string& text) {
    // The counter gives each call a file of its own (entry1.log, entry2.log, ...), so unfinished
    // text from one case cannot join the next.
    static int counter = 0;
    const fs::path path = test_support::current_home().root() / ("entry" + std::to_string(++counter) + ".log");
    LogStream stream(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc);
    LogChannel channel(&stream, level_flags, 0);
    // The explicit flush matters for text without a line end, which would otherwise still be
    // waiting in the buffer when the file is read below.
    channel.entry_for(tag, 0) << text << std::flush;
    return test_support::read_file(path);
}

TEST(LogEntry, CarriesTagLevelWordAndIndentedLines) {
    struct Case {
        int level_flags;
        const char* tag;
        const char* text;
        const char* expected;
    };
    // Continuation lines are indented by the width of the whole prefix: "[tolva.io] warning: "
    // gives 20 blanks, "[game] " gives 7. An info entry has no level word. An empty line in the
    // middle gets the indentation too, but nothing follows the last line break.
    const Case cases[] = {
        {tolva::kLogWarningBit, "tolva.io", "first\nsecond\n",
         "[tolva.io] warning: first\n                    second\n"},
        {tolva::kLogErrorBit, "", "untagged\n", "[] error: untagged\n"},
        {tolva::kLogWarningBit, "", "w\n", "[] warning: w\n"},
        {tolva::kLogInfoBit, "game", "one\ntwo\nthree\n", "[game] one\n       two\n       three\n"},
        {tolva::kLogInfoBit, "game", "blank line\n\nafter\n", "[game] blank line\n       \n       after\n"},
        {tolva::kLogInfoBit, "game", "no line end", "[game] no line end"},
    };
    for (const Case& c : cases) EXPECT_EQ(logged(c.level_flags, c.tag, c.text), c.expected) << c.text;
}

TEST_F(LogFile, TextLongerThanTheBufferStaysOneLineUnderOnePrefix) {
    // A prefix, indentation or line break added at each refill of the buffer would show up inside
    // the run of x.
    const std::string text(10000, 'x');
    info_.entry_for("long", 0) << text << log_endl;
    EXPECT_EQ(contents(), "[long] " + text + "\n");
}

TEST_F(LogFile, LinesSplitAcrossFlushesKeepTheirIndentation) {
    {
        // One named entry spans all three writes. The line break is flushed before "b" arrives, so
        // the stream must remember across the flush that a line is about to start: "b" gets the 4
        // blanks of "[t] ", while "c" goes on the same line and gets none.
        auto entry = info_.entry_for("t", 0);
        entry << "a\n" << std::flush;
        entry << "b" << std::flush;
        entry << "c\nd" << log_endl;
    }
    EXPECT_EQ(contents(), "[t] a\n    bc\n    d\n");
}

TEST_F(LogFile, PendingTextJoinsAnEntryOfTheSameTagAndLevelOnly) {
    info_.entry_for("same", 0) << "one ";
    info_.entry_for("same", 0) << "two" << log_endl;
    // This text has no line end when an entry with another tag and level follows. The new prefix
    // then starts right behind it, on the same line, with no line break put in.
    info_.entry_for("same", 0) << "pending";
    warning_.entry_for("other", 0) << "next" << log_endl;
    EXPECT_EQ(contents(), "[same] one two\n[same] pending[other] warning: next\n");
}

TEST_F(LogFile, TwoThreadsWriteWholeEntries) {
    constexpr int kEntries = 200;
    const auto writer = [this](const char* tag) {
        for (int i = 0; i < kEntries; ++i) {
            auto entry = info_.entry_for(tag, 0);
            entry << "begin " << i;
            // Yielding between the two pieces invites the other thread to cut in; the entry, alive
            // across both writes, has to keep them together.
            std::this_thread::yield();
            entry << " end" << log_endl;
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    std::istringstream lines(contents());
    std::string line;
    // The next number due from each thread. Lines of the two threads may mix freely, but each
    // thread's own entries must appear in the order written.
    int next[2] = {0, 0};
    int count = 0;
    while (std::getline(lines, line)) {
        const int who = line[1] == 'a' ? 0 : 1;
        EXPECT_EQ(line, std::string("[") + line[1] + "] begin " + std::to_string(next[who]++) + " end");
        ++count;
    }
    EXPECT_EQ(count, 2 * kEntries);
}

TEST_F(LogFile, ReportsThePathItOpened) {
    // Constructing the stream opens nothing; the path is known from the first entry written.
    EXPECT_EQ(stream_.log_buffer()->opened_path(), "");
    info_.entry_for("t", 0) << "x" << log_endl;
    EXPECT_EQ(stream_.log_buffer()->opened_path(), path_.string());
}

TEST_F(LogFile, HeldTextIsBoundedAndTheFileSaysHowMuchWasLeftOut) {
    tolva::LogFileBuf& buffer = *stream_.log_buffer();
    buffer.hold();
    const std::string line(999, 'x');
    // Prefix, text and line end: 4 + 999 + 1 = 1004 bytes. The loop writes 100 entries more than
    // fit whole, so the note must report 100 * 1004 = 100400 bytes left out. An entry that would
    // fit only in part is dropped whole.
    const std::size_t entry_size = std::string("[t] ").size() + line.size() + 1;
    const std::size_t entries = tolva::LogFileBuf::kMaxHeldBytes / entry_size + 100;
    for (std::size_t i = 0; i < entries; ++i) info_.entry_for("t", 0) << line << log_endl;
    EXPECT_FALSE(fs::exists(path_)) << "a held log opens no file";

    buffer.release(true);
    const std::size_t kept = tolva::LogFileBuf::kMaxHeldBytes / entry_size;
    const std::string note = "[log] warning: " + std::to_string((entries - kept) * entry_size) +
                             " more bytes logged while the log waited were left out\n";
    std::string expected;
    for (std::size_t i = 0; i < kept; ++i) expected += "[t] " + line + "\n";
    EXPECT_EQ(contents(), expected + note);
    // Once released, the log writes on as usual.
    info_.entry_for("t", 0) << "after" << log_endl;
    EXPECT_EQ(contents(), expected + note + "[t] after\n");
}

// A smaller entry after one that did not fit would leave a gap in the file: once anything is left
// out, all that follows is left out too.
TEST_F(LogFile, HeldTextLeftOutOnceLeavesOutEverythingAfterIt) {
    tolva::LogFileBuf& buffer = *stream_.log_buffer();
    buffer.hold();
    // With its prefix and line end this entry takes kMaxHeldBytes - 95, leaving room for 95 bytes.
    // The second needs 205 and is left out; the third needs just 6 and would fit, yet must go too.
    // The note therefore counts 205 + 6 = 211 bytes.
    const std::string first(tolva::LogFileBuf::kMaxHeldBytes - 100, 'a');
    const std::string too_large(200, 'b');
    info_.entry_for("t", 0) << first << log_endl;
    info_.entry_for("t", 0) << too_large << log_endl;
    info_.entry_for("t", 0) << "c" << log_endl;
    buffer.release(true);
    const std::string kept = "[t] " + first + "\n";
    const std::size_t left_out = std::string("[t] ").size() * 2 + too_large.size() + 1 + 2;
    const std::string file = contents();
    EXPECT_EQ(file.rfind(kept, 0), 0u) << "the first entry is kept whole";
    // The min keeps substr from throwing when the file is shorter than expected, so the test
    // reports a mismatch instead.
    EXPECT_EQ(file.substr(std::min(kept.size(), file.size())),
              "[log] warning: " + std::to_string(left_out) + " more bytes logged while the log waited were left out\n");
}

TEST_F(LogFile, ABufferWithoutFileGoesBadAndStaysQuiet) {
    LogStream no_file;
    LogChannel trace(&no_file, tolva::kLogInfoBit, 0);
    trace.entry_default() << "dropped" << log_endl;
    EXPECT_TRUE(no_file.bad());
    tolva::io::log_object_trace.write("dropped").apply(log_endl);
    EXPECT_TRUE(tolva::io::log_object_trace.stream()->bad());
}

// Filtering uses the process's table; the tags here are this test's own.
TEST(LogFilter, GateAndTagRecordDecide) {
    const fs::path path = test_support::current_home().root() / "filter.log";
    LogStream stream(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc);
    LogChannel info(&stream, tolva::kLogInfoBit, 0);
    tolva::LogSettings& record = tolva::log_settings_for("diag.filter.limit3");
    // The limit is inclusive: verbosity 3 passes and 4 does not.
    record.set_limit(tolva::kLogInfo, 3);
    tolva::LogSettings& suspended = tolva::log_settings_for("diag.filter.suspended");
    // A suspended tag refuses even verbosity 0, though its limits are left alone.
    suspended.suspend_count = 1;
    struct Case {
        const char* tag;
        int verbosity;
        bool passes;
    };
    const Case cases[] = {
        {"diag.filter.limit3", 0, true},      {"diag.filter.limit3", 3, true},
        {"diag.filter.limit3", 4, false},     {"diag.filter.suspended", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<bool>(info.entry_for(c.tag, c.verbosity)), c.passes) << c.tag << " " << c.verbosity;
}

TEST(LogFilter, ChannelOfATagFollowsItsRecord) {
    LogChannel channel("diag.filter.closed", tolva::kLogWarningBit, 0);
    tolva::LogSettings& record = tolva::log_settings_for("diag.filter.closed");
    {
        std::lock_guard<std::recursive_mutex> guard(tolva::log_lock());
        // A limit of -1 refuses verbosity 0 as well. The table's own loaded state is handed back
        // to the refresh, since it depends on which tests ran earlier in the process.
        record.set_limit(tolva::kLogWarning, -1);
        tolva::log_settings_table().refresh_quick_limits(tolva::log_settings_table().is_loaded());
    }
    // A refused entry converts to false and has no stream, yet can be written to without a check
    // first.
    tolva::LogEntry refused = channel.entry(0);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.stream(), nullptr);
    refused << "nothing happens" << 42 << log_endl;
    EXPECT_EQ(channel.stream(), nullptr);  // a refused entry never made the program log
}

TEST(LogFilter, ARefusedEntryWaitsForNoLock) {
    LogChannel channel("diag.filter.lockless", tolva::kLogInfoBit, 0);
    tolva::LogSettings& record = tolva::log_settings_for("diag.filter.lockless");
    {
        std::lock_guard<std::recursive_mutex> guard(tolva::log_lock());
        record.set_limit(tolva::kLogInfo, -1);
        tolva::log_settings_table().refresh_quick_limits(tolva::log_settings_table().is_loaded());
    }
    (void)channel.entry(0);  // the settings file is read at the first request, under its lock

    // Another thread holds the log's lock and the program log's buffer lock throughout.
    std::promise<void> held, release;
    // The promise is fulfilled once both locks are taken, so the refused entries below cannot
    // start before them.
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> table(tolva::log_lock());
        std::lock_guard<std::recursive_mutex> buffer(tolva::default_log_stream()->log_buffer()->lock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    // The async policy is required: a deferred call would never become ready in wait_for. The
    // verbosities 0 to 2 are all above the limit of -1.
    auto refused = std::async(std::launch::async, [&] {
        bool passed = false;
        for (int i = 0; i < 1000; ++i) passed |= static_cast<bool>(channel.entry(i % 3) << "never written" << i);
        return passed;
    });
    // Generous: this only tells a finished call from one stuck behind the held locks.
    const bool finished = refused.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The locks are let go before the result is checked, so a call stuck behind them can still end
    // and the test fails instead of hanging in get().
    release.set_value();
    holder.join();
    EXPECT_TRUE(finished) << "a refused entry waited for a lock";
    EXPECT_FALSE(refused.get());
}

TEST(LogFilter, LevelFlagsPickTheLevel) {
    // When several bits are set the most severe level wins: 3 holds the error and warning bits and
    // gives error, 6 gives warning. No bits at all count as info.
    EXPECT_EQ(tolva::log_level_from_flags(1), tolva::kLogError);
    EXPECT_EQ(tolva::log_level_from_flags(3), tolva::kLogError);
    EXPECT_EQ(tolva::log_level_from_flags(2), tolva::kLogWarning);
    EXPECT_EQ(tolva::log_level_from_flags(6), tolva::kLogWarning);
    EXPECT_EQ(tolva::log_level_from_flags(4), tolva::kLogInfo);
    EXPECT_EQ(tolva::log_level_from_flags(0), tolva::kLogInfo);
}

}  // namespace
