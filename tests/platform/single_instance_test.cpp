// One running copy per user, across real processes: a second copy is refused and its notification
// reaches the first one's callback, and the lock is free again when the holder ends, also when it is
// killed and leaves its socket file behind. A holder that falls silent is replaced by one later copy
// only, which becomes the holder when the silent one is gone; the silent one, resumed, learns that
// it was replaced; a start stopped at any point of its decision never, back, takes the place of a
// copy that ran meanwhile. A start that waits (for another start, for a copy that ends) says so once
// on its terminal. Children are forked before this process starts any thread, and wait on a pipe
// for their turn.
#include "platform/single_instance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <optional>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/clock.hpp"
#include "platform/main_loop_pulse.hpp"
#include "platform/paths.hpp"
#include "platform/player_files.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using platform::SingleInstance;
using Status = platform::SingleInstance::Status;
using Outcome = platform::SingleInstance::Outcome;
using test_support::current_home;

constexpr const char* kProduct = "ZarvokTest";
constexpr std::uint32_t kPatienceMs = 20000;  // only bounds a hang; nothing is measured

// Limits short enough that a test passes them without waiting long. A copy that must be heard keeps
// the answer limit: a loaded machine may take long to answer.
SingleInstance::Limits short_limits() {
    SingleInstance::Limits limits;
    limits.hung_ms = 300;
    limits.start_ms = 1500;  // past the second a start waits before it says so
    limits.ending_ask_ms = 100;
    return limits;
}

// A forked process that runs `work` when told to; work's result is its exit code.
class ChildProcess {
public:
    // The child's side: waiting for the parent's word and telling it that a step is done.
    struct Link {
        int from_parent, to_parent;
        bool wait_for_word() const {
            char byte;
            return ::read(from_parent, &byte, 1) == 1;
        }
        void tell() const { [[maybe_unused]] const ssize_t ignored = ::write(to_parent, "!", 1); }
    };

    explicit ChildProcess(const std::function<int(const Link&)>& work) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(down[1]);
            ::close(up[0]);
            _exit(work(Link{down[0], up[1]}));
        }
        ::close(down[0]);
        ::close(up[1]);
        to_child_ = down[1];
        from_child_ = up[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !is_reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(to_child_);
        ::close(from_child_);
    }

    bool is_running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void say_go() const { [[maybe_unused]] const ssize_t ignored = ::write(to_child_, "!", 1); }
    // False when the child ended without telling.
    bool heard() const {
        char byte;
        return ::read(from_child_, &byte, 1) == 1;
    }
    // The exit code, or -signal when a signal ended it.
    int wait_for_end() {
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1000;
        is_reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
    bool is_reaped_ = false;
};

// A later copy: when told, finds the lock taken and hands over to the running one.
int notifying_copy(const ChildProcess::Link& link) {
    if (!link.wait_for_word()) return 10;
    SingleInstance later(kProduct, {});
    if (later.status() != Status::another_running) return 11;
    return later.meet_running_copy() == Outcome::handed_over ? 0 : 12;
}

// A copy as the program starts one, when told: it hands over to the running copy (exit code 0) or,
// hearing nothing, takes over, says so and runs until told to end (exit code 30).
int starting_copy(const ChildProcess::Link& link) {
    if (!link.wait_for_word()) return 10;
    SingleInstance later(kProduct, {});
    if (later.status() != Status::another_running) return 11;
    const Outcome outcome = later.meet_running_copy();
    if (outcome == Outcome::handed_over) return 0;
    if (outcome != Outcome::runs) return 12;
    link.tell();
    link.wait_for_word();
    return 30;
}

// How a resumed copy learns that it was replaced: from its listener, or by looking at once, as
// the program does when it is about to end and write.
enum class Learns { from_listener, by_looking };

// The first copy: holds the lock and listens, says so and stops, as a player's `kill -STOP` does.
// Resumed, it must find itself replaced.
int silent_holder(const ChildProcess::Link& link, Learns learns) {
    platform::Signal told_replaced(platform::system_clock());
    SingleInstance running(kProduct, {}, [&told_replaced] { told_replaced.set(); });
    if (running.status() != Status::holder || !running.is_listening()) return 20;
    link.tell();
    ::raise(SIGSTOP);
    if (learns == Learns::from_listener && !told_replaced.wait_ms(kPatienceMs)) return 21;
    if (!running.was_replaced() || running.status() != Status::replaced) return 22;
    // Whatever road of this copy writes now, the player's files stay as the copy in its place has them.
    const std::string players = platform::user_data_folder() + "players.txt";
    if (platform::replace_file(players, "older players") || fs::exists(players)) return 23;
    if (platform::owns_player_files()) return 24;
    return 0;
}

// From here on this process's terminal (stderr) is the file.
void send_terminal_to(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) ::dup2(fd, STDERR_FILENO);
}

std::string text_of(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// For a start stopped at one point of its decision, as a player's `kill -STOP` may.
template <SingleInstance::DecisionPoint kPoint>
void stop_at(SingleInstance::DecisionPoint point) {
    if (point == kPoint) ::raise(SIGSTOP);
}

// Waits, within the patience, until the condition holds.
bool comes_true(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits until the child has stopped.
void wait_until_stopped(const ChildProcess& child) {
    int stopped = 0;
    ASSERT_EQ(::waitpid(child.pid(), &stopped, WUNTRACED), child.pid());
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "the child ended instead: " << stopped;
}

// Waits until the silent holder has the lock and has stopped.
void wait_until_silent(const ChildProcess& silent) {
    ASSERT_TRUE(silent.heard()) << "the first child could not take the lock";
    int stopped = 0;
    ASSERT_EQ(::waitpid(silent.pid(), &stopped, WUNTRACED), silent.pid());
    ASSERT_TRUE(WIFSTOPPED(stopped));
}


class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_runtime_ = old;
        fs::create_directories(runtime_);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_runtime_) ::setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }

    fs::path runtime_ = current_home().root() / "run";
    std::optional<std::string> saved_runtime_;
};

TEST_F(SingleInstanceTest, ASecondCopyIsRefusedAndItsNotificationReachesTheFirst) {
    ChildProcess second(&notifying_copy);
    ASSERT_TRUE(second.is_running());

    platform::Signal notified(platform::system_clock());
    SingleInstance first(kProduct, [&notified] { notified.set(); });
    ASSERT_EQ(first.status(), Status::holder) << first.error();
    ASSERT_TRUE(first.is_listening()) << first.error();
    EXPECT_EQ(first.socket_path(), (current_home().data() / "Tolvarin" / "Zarvok" / "ZarvokTest.sock").string());
    EXPECT_EQ(first.lock_path(), (current_home().data() / "Tolvarin" / "Zarvok" / "ZarvokTest.lock").string());

    second.say_go();
    EXPECT_EQ(second.wait_for_end(), 0);
    EXPECT_TRUE(notified.wait_ms(kPatienceMs));
    EXPECT_EQ(first.meet_running_copy(), Outcome::failed) << "the holder has nobody to meet";
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainWhenTheHolderEndsOrIsKilled) {
    for (const bool is_killed : {false, true}) {
        SCOPED_TRACE(is_killed ? "killed" : "ended");
        ChildProcess holder([](const ChildProcess::Link& link) {
            SingleInstance running(kProduct, {});
            if (running.status() != Status::holder || !running.is_listening()) return 20;
            link.tell();
            link.wait_for_word();
            return 0;
        });
        ChildProcess later(&notifying_copy);
        ASSERT_TRUE(holder.heard()) << "the first child could not take the lock";
        {
            SingleInstance refused(kProduct, {});
            EXPECT_EQ(refused.status(), Status::another_running);
        }
        const std::string socket = platform::single_instance_socket_path(kProduct);
        if (is_killed) {
            ::kill(holder.pid(), SIGKILL);
            EXPECT_EQ(holder.wait_for_end(), -SIGKILL);
            EXPECT_TRUE(fs::exists(socket)) << "a killed copy leaves its socket behind";
        } else {
            holder.say_go();
            EXPECT_EQ(holder.wait_for_end(), 0);
            EXPECT_FALSE(fs::exists(socket)) << "a copy that ends removes its socket";
        }

        platform::Signal notified(platform::system_clock());
        SingleInstance next(kProduct, [&notified] { notified.set(); });
        ASSERT_EQ(next.status(), Status::holder) << next.error();
        ASSERT_TRUE(next.is_listening()) << next.error();
        later.say_go();
        EXPECT_EQ(later.wait_for_end(), 0);
        EXPECT_TRUE(notified.wait_ms(kPatienceMs));
    }
}

// A holder that cannot answer (stopped here; hung, or a process that only inherited the lock) is
// no running copy: a later copy hears nothing, takes its place, and a third one hands over to it.
TEST_F(SingleInstanceTest, ALockHeldByACopyThatDoesNotAnswerIsTakenOver) {
    ChildProcess silent([](const ChildProcess::Link& link) {
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder || !running.is_listening()) return 20;
        link.tell();
        ::raise(SIGSTOP);
        return 0;
    });
    ChildProcess third(&notifying_copy);
    wait_until_silent(silent);
    if (HasFatalFailure()) return;

    platform::Signal notified(platform::system_clock());
    SingleInstance later(kProduct, [&notified] { notified.set(); });
    ASSERT_EQ(later.status(), Status::another_running);
    ASSERT_EQ(later.meet_running_copy(), Outcome::runs) << later.error();
    EXPECT_EQ(later.status(), Status::taken_over);
    EXPECT_TRUE(later.is_listening());
    EXPECT_EQ(later.meet_running_copy(), Outcome::failed) << "taken over once";

    third.say_go();
    EXPECT_EQ(third.wait_for_end(), 0) << "the third copy did not hear the one in the holder's place";
    EXPECT_TRUE(notified.wait_ms(kPatienceMs));
}

// What becomes of the silent holder once a later copy took its place.
enum class SilentHolder { resumed_told_by_listener, resumed_looking, killed };

// Resumed, the silent holder finds itself replaced and lets the lock go; killed, it leaves the lock
// free, and a start that gets it at once asks the copy in its place, which answers, and hands over.
// Either way the copy in its place becomes the holder and keeps its socket (the resumed copy removes
// only its own), and a third start hands over to it.
TEST_F(SingleInstanceTest, TheCopyInASilentHolderPlaceRunsOnWhenTheHolderIsResumedOrKilled) {
    for (const SilentHolder fate :
         {SilentHolder::resumed_told_by_listener, SilentHolder::resumed_looking, SilentHolder::killed}) {
        SCOPED_TRACE(static_cast<int>(fate));
        const Learns learns = fate == SilentHolder::resumed_told_by_listener ? Learns::from_listener : Learns::by_looking;
        ChildProcess silent([learns](const ChildProcess::Link& link) { return silent_holder(link, learns); });
        ChildProcess third(&notifying_copy);
        wait_until_silent(silent);
        if (HasFatalFailure()) return;

        std::atomic<int> notifications{0};
        SingleInstance later(kProduct, [&notifications] { ++notifications; });
        ASSERT_EQ(later.status(), Status::another_running);
        ASSERT_EQ(later.meet_running_copy(), Outcome::runs) << later.error();
        EXPECT_FALSE(later.was_replaced());

        int starts_handed_over = 0;
        if (fate == SilentHolder::killed) {
            ::kill(silent.pid(), SIGKILL);
            EXPECT_EQ(silent.wait_for_end(), -SIGKILL);
            // At once, before the copy in the silent one's place looks for the lock (or just after).
            SingleInstance next(kProduct, {});
            EXPECT_EQ(next.status(), Status::another_running);
            EXPECT_EQ(next.meet_running_copy(), Outcome::handed_over) << next.error();
            ++starts_handed_over;
        } else {
            ::kill(silent.pid(), SIGCONT);
            EXPECT_EQ(silent.wait_for_end(), 0) << "the resumed copy did not find itself replaced";
        }
        EXPECT_TRUE(comes_true([&later] { return later.status() == Status::holder; }))
            << "the copy in the silent one's place never got the lock";
        EXPECT_TRUE(fs::exists(later.socket_path())) << "the copy in the silent one's place lost its socket";
        third.say_go();
        EXPECT_EQ(third.wait_for_end(), 0) << "a third start did not hand over";
        ++starts_handed_over;
        EXPECT_TRUE(comes_true([&] { return notifications.load() == starts_handed_over; })) << notifications.load();
        EXPECT_FALSE(later.was_replaced());
    }
}

// Two starts at the same moment, both hearing nothing from the silent holder: one takes over, the
// other hands over to it.
TEST_F(SingleInstanceTest, TwoStartsAtOnceFacingASilentHolderLeaveOneRunning) {
    ChildProcess silent([](const ChildProcess::Link& link) { return silent_holder(link, Learns::by_looking); });
    ChildProcess first(&starting_copy);
    ChildProcess second(&starting_copy);
    wait_until_silent(silent);
    if (HasFatalFailure()) return;

    first.say_go();
    second.say_go();
    std::vector<ChildProcess*> running;
    for (ChildProcess* start : {&first, &second}) {
        if (start->heard()) {
            running.push_back(start);
        } else {
            EXPECT_EQ(start->wait_for_end(), 0) << "a start neither ran nor handed over";
        }
    }
    EXPECT_EQ(running.size(), 1u);
    ::kill(silent.pid(), SIGCONT);
    EXPECT_EQ(silent.wait_for_end(), 0) << "the resumed copy did not find itself replaced";
    for (ChildProcess* start : running) {
        start->say_go();
        EXPECT_EQ(start->wait_for_end(), 30);
    }
}

// Where the running copy answers follows from the player's files alone: a start made with another
// runtime folder, with none, or with one so deep that no socket address could name a file in it,
// still reaches the copy that runs on the same files, and hands over to it.
TEST_F(SingleInstanceTest, EveryStartOnTheSameFilesReachesTheRunningCopyWhateverItsEnvironment) {
    const std::string deep = (runtime_ / std::string(96, 'r')).string();
    fs::create_directories(deep);
    const std::vector<std::optional<std::string>> runtimes{runtime_.string(), std::nullopt, deep, "relative/run"};
    for (const std::optional<std::string>& later_runtime : runtimes) {
        SCOPED_TRACE(later_runtime.value_or("(unset)"));
        ChildProcess later([&later_runtime](const ChildProcess::Link& link) {
            if (later_runtime) ::setenv("XDG_RUNTIME_DIR", later_runtime->c_str(), 1);
            else ::unsetenv("XDG_RUNTIME_DIR");
            return notifying_copy(link);
        });
        platform::Signal notified(platform::system_clock());
        SingleInstance first(kProduct, [&notified] { notified.set(); });
        ASSERT_EQ(first.status(), Status::holder) << first.error();
        ASSERT_TRUE(first.is_listening()) << first.error();
        later.say_go();
        EXPECT_EQ(later.wait_for_end(), 0) << "the later start did not hand over";
        EXPECT_TRUE(notified.wait_ms(kPatienceMs));
        EXPECT_FALSE(first.was_replaced());
    }
}

// A data folder so deep that its socket's path is longer than a socket address: the copy still
// listens there, and a later start still hands over to it.
TEST_F(SingleInstanceTest, ASocketPathLongerThanAnAddressStillListensAndAnswers) {
    const fs::path deep_home = current_home().root() / std::string(100, 'd');
    fs::create_directories(deep_home);
    const std::optional<std::string> saved_data = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", deep_home.c_str(), 1);
    {
        ChildProcess later(&notifying_copy);
        platform::Signal notified(platform::system_clock());
        SingleInstance first(kProduct, [&notified] { notified.set(); });
        EXPECT_GT(first.socket_path().size(), sizeof(sockaddr_un::sun_path));
        EXPECT_EQ(first.status(), Status::holder) << first.error();
        EXPECT_TRUE(first.is_listening()) << first.error();
        EXPECT_TRUE(fs::exists(first.socket_path()));
        later.say_go();
        EXPECT_EQ(later.wait_for_end(), 0) << "the later start did not hand over";
        EXPECT_TRUE(notified.wait_ms(kPatienceMs));
    }
    ::setenv("XDG_DATA_HOME", saved_data->c_str(), 1);
}

// A copy that runs but cannot be asked (its socket is gone) is neither run beside nor replaced:
// the start ends. One that is stopped as well does not answer at all, and is replaced.
TEST_F(SingleInstanceTest, ACopyThatRunsButCannotBeAskedIsLeftRunningAndAStoppedOneIsReplaced) {
    for (const bool is_stopped : {false, true}) {
        SCOPED_TRACE(is_stopped ? "stopped" : "running");
        ChildProcess holder([is_stopped](const ChildProcess::Link& link) {
            SingleInstance running(kProduct, {});
            if (running.status() != Status::holder || !running.is_listening()) return 20;
            ::unlink(running.socket_path().c_str());
            link.tell();
            if (is_stopped) ::raise(SIGSTOP);
            else link.wait_for_word();
            return running.was_replaced() == is_stopped ? 0 : 25;
        });
        if (is_stopped) {
            wait_until_silent(holder);
            if (HasFatalFailure()) return;
        } else {
            ASSERT_TRUE(holder.heard());
        }
        {
            SingleInstance later(kProduct, {});
            ASSERT_EQ(later.status(), Status::another_running);
            const Outcome outcome = later.meet_running_copy();
            if (is_stopped) {
                EXPECT_EQ(outcome, Outcome::runs) << later.error();
                EXPECT_EQ(later.status(), Status::taken_over);
            } else {
                EXPECT_EQ(outcome, Outcome::cannot_reach);
                EXPECT_NE(later.error().find("cannot be asked"), std::string::npos) << later.error();
            }
        }
        if (is_stopped) ::kill(holder.pid(), SIGCONT);
        else holder.say_go();
        EXPECT_EQ(holder.wait_for_end(), 0) << (is_stopped ? "the stopped copy was not replaced" : "the copy was replaced");
    }
}

// How the running copy's main loop stands when a start asks it.
enum class Loop { turning, behind_a_box, hung };

// A copy answers for a main loop that turns, or that waits on a box the player sees; one whose
// loop stands still is hung, and the start runs in its place. The box and the still loop are asked
// only once the loop has stood still longer than the hung limit.
TEST_F(SingleInstanceTest, ACopyWhoseMainLoopStandsStillIsReplacedOneBehindABoxIsNot) {
    for (const Loop loop : {Loop::turning, Loop::behind_a_box, Loop::hung}) {
        SCOPED_TRACE(static_cast<int>(loop));
        ChildProcess holder([loop](const ChildProcess::Link& link) {
            SingleInstance running(kProduct, {}, {}, short_limits());
            if (running.status() != Status::holder) return 20;
            platform::note_main_loop_turn();
            std::atomic<bool> is_done{false};
            std::thread turns([&is_done, loop] {
                while (loop == Loop::turning && !is_done.load()) {
                    platform::note_main_loop_turn();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
            std::optional<platform::WaitingOnAPlayersBox> box;
            if (loop == Loop::behind_a_box) box.emplace();
            // Past the second of stillness a loop doing one long pass may show, and past the hung limit.
            if (loop != Loop::turning) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1500, 3 * short_limits().hung_ms)));
            }
            link.tell();
            link.wait_for_word();
            is_done.store(true);
            turns.join();
            return running.was_replaced() == (loop == Loop::hung) ? 0 : 25;
        });
        ASSERT_TRUE(holder.heard());
        {
            SingleInstance later(kProduct, {});
            ASSERT_EQ(later.status(), Status::another_running);
            EXPECT_EQ(later.meet_running_copy(), loop == Loop::hung ? Outcome::runs : Outcome::handed_over)
                << later.error();
        }
        holder.say_go();
        EXPECT_EQ(holder.wait_for_end(), 0);
    }
}

// A start made while the running copy ends (its last saves still to come) waits until it is gone,
// and then runs as the holder, instead of handing over to a copy about to end.
TEST_F(SingleInstanceTest, AStartMadeWhileTheRunningCopyEndsRunsOnceItIsGone) {
    const fs::path saved = current_home().root() / "last-save.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) {
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder) return 20;
        running.set_ending();
        link.tell();
        link.wait_for_word();
        // The last saves of an ending copy take their time.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return platform::replace_file(saved.string(), "saved") ? 0 : 21;
    });
    ASSERT_TRUE(holder.heard());
    SingleInstance later(kProduct, {});
    ASSERT_EQ(later.status(), Status::another_running);
    holder.say_go();
    EXPECT_EQ(later.meet_running_copy(), Outcome::runs) << later.error();
    EXPECT_TRUE(fs::exists(saved)) << "the start ran before the ending copy's last save";
    EXPECT_EQ(holder.wait_for_end(), 0);
}

// The copy that ends keeps a question standing (a box after it began to end) far longer than a
// start once waited: the start says once on the terminal that it waits for that copy, never gives
// up, and runs as the holder once the copy is gone, after its last save.
TEST_F(SingleInstanceTest, AStartWaitsForAnEndingCopyAsLongAsItLivesAndSaysSoOnce) {
    const fs::path saved = current_home().root() / "last-save.txt";
    const fs::path terminal = current_home().root() / "later-terminal.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) {
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder) return 20;
        running.set_ending();
        const platform::WaitingOnAPlayersBox question;
        link.tell();
        link.wait_for_word();
        return platform::replace_file(saved.string(), "saved") ? 0 : 21;
    });
    ChildProcess later([&saved, &terminal](const ChildProcess::Link& link) {
        if (!link.wait_for_word()) return 10;
        send_terminal_to(terminal);
        SingleInstance start(kProduct, {}, {}, short_limits());
        if (start.status() != Status::another_running) return 11;
        const Outcome outcome = start.meet_running_copy();
        if (outcome != Outcome::runs) return 12;
        if (!fs::exists(saved)) return 13;
        return start.status() == Status::holder ? 0 : 14;
    });
    ASSERT_TRUE(holder.heard());
    later.say_go();
    EXPECT_TRUE(comes_true([&terminal] { return text_of(terminal).find('\n') != std::string::npos; }))
        << "the start said nothing of its wait";
    // Many times the time after which a start gave up on the ending copy.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 * short_limits().ending_ask_ms));
    holder.say_go();
    EXPECT_EQ(holder.wait_for_end(), 0);
    EXPECT_EQ(later.wait_for_end(), 0) << "the start gave up, or ran before the ending copy was gone";
    const std::string said = text_of(terminal);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("ending (process " + std::to_string(holder.pid()) + ")"), std::string::npos) << said;
}

// A start that the test stops at a point of its decision, and one made while it is stopped, which
// runs in the place of the copy that did not answer. The stopped start, back, must find that copy
// and hand over to it, never take its place.
class StartStoppedWhileItDecides : public SingleInstanceTest {
protected:
    // The start made meanwhile: waits for the stopped one's start lock (and says so on its terminal),
    // runs, and at the word ends with 30, or 25 when it was replaced.
    static int start_made_meanwhile(const ChildProcess::Link& link, const fs::path& terminal) {
        if (!link.wait_for_word()) return 10;
        send_terminal_to(terminal);
        SingleInstance start(kProduct, {}, {}, short_limits());
        if (start.status() != Status::another_running) return 11;
        if (start.meet_running_copy() != Outcome::runs) return 12;
        link.tell();
        link.wait_for_word();
        return start.was_replaced() ? 25 : 30;
    }

    // Runs the start made meanwhile while `stopped` is stopped, resumes `stopped`, which must hand
    // over (exit code 0), and then ends the start made meanwhile, which must not have been replaced.
    void meanwhile_one_runs_and_the_stopped_one_hands_over(ChildProcess& stopped) {
        wait_until_stopped(stopped);
        if (HasFatalFailure()) return;
        const fs::path terminal = current_home().root() / "meanwhile-terminal.txt";
        ChildProcess meanwhile([&terminal](const ChildProcess::Link& link) { return start_made_meanwhile(link, terminal); });
        meanwhile.say_go();
        ASSERT_TRUE(meanwhile.heard()) << "the start made meanwhile did not run";
        const std::string said = text_of(terminal);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("waiting for another start"), std::string::npos) << said;

        ::kill(stopped.pid(), SIGCONT);
        EXPECT_EQ(stopped.wait_for_end(), 0) << "the stopped start did not hand over to the copy that ran meanwhile";
        meanwhile.say_go();
        EXPECT_EQ(meanwhile.wait_for_end(), 30) << "the copy that ran meanwhile was replaced";
    }
};

// Stopped after its last look at what stands and before it takes the silent holder's place.
TEST_F(StartStoppedWhileItDecides, JustBeforeItTakesASilentCopysPlace) {
    ChildProcess silent([](const ChildProcess::Link& link) { return silent_holder(link, Learns::by_looking); });
    ChildProcess stopped([](const ChildProcess::Link& link) {
        if (!link.wait_for_word()) return 10;
        SingleInstance::set_decision_hook(&stop_at<SingleInstance::DecisionPoint::claiming_a_silent_copys_place>);
        SingleInstance start(kProduct, {});
        if (start.status() != Status::another_running) return 11;
        const Outcome outcome = start.meet_running_copy();
        return outcome == Outcome::handed_over ? 0 : outcome == Outcome::runs ? 30 : 12;
    });
    wait_until_silent(silent);
    if (HasFatalFailure()) return;
    stopped.say_go();
    meanwhile_one_runs_and_the_stopped_one_hands_over(stopped);
    ::kill(silent.pid(), SIGCONT);
    EXPECT_EQ(silent.wait_for_end(), 0);
}

// Stopped holding the lock its killed holder left free, after it asked whoever listens and before
// it becomes the holder.
TEST_F(StartStoppedWhileItDecides, HoldingTheFreeLockJustBeforeItBecomesTheHolder) {
    ChildProcess killed([](const ChildProcess::Link& link) {
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder) return 20;
        link.tell();
        link.wait_for_word();
        return 0;
    });
    ASSERT_TRUE(killed.heard());
    ::kill(killed.pid(), SIGKILL);
    ASSERT_EQ(killed.wait_for_end(), -SIGKILL);
    ChildProcess stopped([](const ChildProcess::Link& link) {
        if (!link.wait_for_word()) return 10;
        SingleInstance::set_decision_hook(&stop_at<SingleInstance::DecisionPoint::claiming_the_free_lock>);
        SingleInstance start(kProduct, {});
        if (start.status() == Status::holder) return 30;
        if (start.status() != Status::another_running) return 11;
        return start.meet_running_copy() == Outcome::handed_over ? 0 : 12;
    });
    stopped.say_go();
    meanwhile_one_runs_and_the_stopped_one_hands_over(stopped);
}

// A start stopped while it asked a silent holder: a later start runs in the silent one's place
// meanwhile. Back, the stopped start asks again from what stands now, and hands over to that copy
// instead of replacing it.
TEST_F(SingleInstanceTest, AStartStoppedWhileItDecidedHandsOverToTheCopyThatRanMeanwhile) {
    ChildProcess silent([](const ChildProcess::Link& link) { return silent_holder(link, Learns::by_looking); });
    ChildProcess interrupted([](const ChildProcess::Link& link) {
        if (!link.wait_for_word()) return 10;
        SingleInstance later(kProduct, {});
        if (later.status() != Status::another_running) return 11;
        link.tell();
        const Outcome outcome = later.meet_running_copy();
        if (outcome == Outcome::handed_over) return 0;
        return outcome == Outcome::runs ? 30 : 12;
    });
    wait_until_silent(silent);
    if (HasFatalFailure()) return;
    interrupted.say_go();
    ASSERT_TRUE(interrupted.heard());
    // Stopped while it waits for the silent holder's answer (or, on a slow machine, just before).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(interrupted.pid(), SIGSTOP), 0);
    int stopped = 0;
    ASSERT_EQ(::waitpid(interrupted.pid(), &stopped, WUNTRACED), interrupted.pid());

    SingleInstance meanwhile(kProduct, {});
    ASSERT_EQ(meanwhile.status(), Status::another_running);
    ASSERT_EQ(meanwhile.meet_running_copy(), Outcome::runs) << meanwhile.error();

    ::kill(interrupted.pid(), SIGCONT);
    EXPECT_EQ(interrupted.wait_for_end(), 0) << "the interrupted start did not hand over to the copy that ran";
    EXPECT_FALSE(meanwhile.was_replaced());
    ::kill(silent.pid(), SIGCONT);
    EXPECT_EQ(silent.wait_for_end(), 0);
}

TEST_F(SingleInstanceTest, ProductNamesThatAreNotPlainFileNamesAreRefused) {
    for (const char* product : {"", "../Zarvok", "a/b", ".hidden", "line\nbreak", "with space"}) {
        SingleInstance instance(product, {});
        EXPECT_EQ(instance.status(), Status::failed) << product;
        EXPECT_FALSE(instance.error().empty()) << product;
        EXPECT_EQ(instance.meet_running_copy(), Outcome::failed) << product;
    }
    EXPECT_FALSE(fs::exists(current_home().data() / "Tolvarin" / "Zarvok")) << "nothing was made";
}

}  // namespace
