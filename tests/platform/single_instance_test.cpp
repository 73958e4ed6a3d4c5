// One running copy per user, across real processes: the process that holds the lock. A second copy
// is refused and its notification reaches the first one's callback; the lock is free again when the
// holder ends, also when it is killed and leaves its socket file behind. A holder that does not
// answer stays the one copy: a later start names it and ends; one that lets the lock go while a
// start asks leaves it to that start. Whatever else stands beside the lock gives one copy. Many
// starts at once are each answered at once; a copy asked to end answers as one that ends. A start
// that waits for a copy that ends says so at once on its terminal. Children are forked before this
// process starts any thread, and wait on a pipe for their turn.
#include "platform/single_instance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "platform/single_instance_io.hpp"
#include "platform/termination_signals.hpp"
#include "test_support/local_sockets.hpp"
#include "test_support/signal_masks.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using platform::SingleInstance;
using Status = platform::SingleInstance::Status;
using Outcome = platform::SingleInstance::Outcome;
using test_support::current_home;

constexpr const char* kProduct = "ZarvokTest";
constexpr std::uint32_t kPatienceMs = 20000;  // only bounds a hang; nothing is measured

// Limits short enough that a test passes them without waiting long. Only starts that must find a
// holder silent take them; a copy that must be heard keeps the answer limit, as a loaded machine may
// take long to answer.
SingleInstance::Limits short_limits() {
    SingleInstance::Limits limits;
    limits.answer_ms = 300;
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
    // As wait_for_end(), when the child has ended by now; nothing while it runs.
    std::optional<int> end_if_over() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        is_reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
    bool is_reaped_ = false;
};

// What a later copy hands over: a launcher's start-up id and the time it names.
const platform::ActivationToken kHandedOver{"launcher-1234-host-zarvok-0_TIME77", 77};

// A later copy: when told, finds the lock taken and hands over to the running one.
int notifying_copy(const ChildProcess::Link& link) {
    if (!link.wait_for_word()) return 10;
    SingleInstance later(kProduct, {});
    if (later.status() != Status::another_running) return 11;
    return later.meet_running_copy(kHandedOver) == Outcome::handed_over ? 0 : 12;
}

// A start as the program makes one, when told: it hands over to the running copy (exit code 0),
// finds the lock's holder silent (40), or runs, says so, and goes on until told to end (30).
int starting_copy(const ChildProcess::Link& link, SingleInstance::Limits limits = {}) {
    if (!link.wait_for_word()) return 10;
    SingleInstance start(kProduct, {}, limits);
    Outcome outcome = Outcome::runs;
    if (start.status() == Status::another_running) outcome = start.meet_running_copy();
    else if (start.status() != Status::holder) return 11;
    switch (outcome) {
        case Outcome::handed_over:
            return 0;
        case Outcome::holder_is_silent:
            return 40;
        case Outcome::runs:
            if (start.status() != Status::holder) return 13;
            link.tell();
            link.wait_for_word();
            return 30;
        case Outcome::failed:
            break;
    }
    return 12;
}

// Of starts made with starting_copy() and told to go, one runs and each other one hands over to
// it; the one that runs is then told to end.
void expect_one_runs_and_the_others_hand_over(const std::vector<std::unique_ptr<ChildProcess>>& starts) {
    std::vector<ChildProcess*> running;
    for (const auto& start : starts) {
        if (start->heard()) {
            running.push_back(start.get());
        } else {
            EXPECT_EQ(start->wait_for_end(), 0) << "a start neither ran nor handed over";
        }
    }
    EXPECT_EQ(running.size(), 1u);
    for (ChildProcess* start : running) {
        start->say_go();
        EXPECT_EQ(start->wait_for_end(), 30) << "the start that ran did not end as told (31: before the last save)";
    }
}

// From here on this process's terminal (stderr) is the file.
void send_terminal_to(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) ::dup2(fd, STDERR_FILENO);
}

// A start that waits for an ending copy, its lines sent to `terminal`: 31 when it came to run
// before that copy's last save stood.
int start_after_the_last_save(const ChildProcess::Link& link, const fs::path& saved, const fs::path& terminal,
                              SingleInstance::Limits limits = {}) {
    send_terminal_to(terminal);
    const int code = starting_copy(link, limits);
    return code == 30 && !fs::exists(saved) ? 31 : code;
}

std::string text_of(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

// The child's exit code once it ends within the patience; nothing when it still runs then.
std::optional<int> end_within_patience(ChildProcess& child) {
    std::optional<int> code;
    comes_true([&child, &code] { return (code = child.end_if_over()).has_value(); });
    return code;
}

// Waits until the child has stopped.
void wait_until_stopped(const ChildProcess& child) {
    int stopped = 0;
    ASSERT_EQ(::waitpid(child.pid(), &stopped, WUNTRACED), child.pid());
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "the child ended instead: " << stopped;
}

fs::path lock_folder() { return current_home().data() / "Tolvarin" / "Zarvok"; }

// The short name a start gives a process of this test program (its forked children bear it too).
std::string this_program() { return platform::single_instance_io::process_name(::getpid()); }

// The names in the folder of the lock: what a start leaves as it found.
std::set<std::string> names_beside_the_lock() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(lock_folder())) names.insert(entry.path().filename().string());
    return names;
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
    EXPECT_EQ(first.socket_path(), (lock_folder() / "ZarvokTest.sock").string());
    EXPECT_EQ(first.lock_path(), (lock_folder() / "ZarvokTest.lock").string());

    EXPECT_TRUE(first.last_activation().empty());
    second.say_go();
    EXPECT_EQ(second.wait_for_end(), 0);
    EXPECT_TRUE(notified.wait_ms(kPatienceMs));
    EXPECT_EQ(first.last_activation(), kHandedOver) << "what the start handed over reaches the running copy";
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

// What holds the lock without answering.
enum class Silent { stopped_copy, process_that_is_no_game, copy_that_does_not_listen };

// Whatever holds the lock is the one copy, answering or not: a later start names the process and
// how to end it in its state, ends, and leaves the folder as it found it. The stopped copy, resumed, still holds
// the lock and answers the next start.
TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerStaysTheOneCopyAndAStartNamesIt) {
    for (const Silent silent : {Silent::stopped_copy, Silent::process_that_is_no_game, Silent::copy_that_does_not_listen}) {
        SCOPED_TRACE(static_cast<int>(silent));
        ChildProcess holder([silent](const ChildProcess::Link& link) {
            if (silent == Silent::process_that_is_no_game) {
                fs::create_directories(lock_folder());
                const int fd = ::open((lock_folder() / "ZarvokTest.lock").c_str(), O_RDONLY | O_CREAT, 0600);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 21;
                link.tell();
                link.wait_for_word();
                return 0;
            }
            SingleInstance running(kProduct, {});
            if (running.status() != Status::holder || !running.is_listening()) return 20;
            if (silent == Silent::copy_that_does_not_listen) ::unlink(running.socket_path().c_str());
            link.tell();
            if (silent == Silent::stopped_copy) ::raise(SIGSTOP);
            link.wait_for_word();
            return running.status() == Status::holder ? 0 : 22;
        });
        ASSERT_TRUE(holder.heard());
        if (silent == Silent::stopped_copy) {
            wait_until_stopped(holder);
            if (HasFatalFailure()) return;
        }
        const auto before = names_beside_the_lock();
        {
            SingleInstance later(kProduct, {}, short_limits());
            ASSERT_EQ(later.status(), Status::another_running);
            EXPECT_EQ(later.meet_running_copy(), Outcome::holder_is_silent);
            const std::string number = std::to_string(holder.pid());
            EXPECT_NE(later.error().find("(process " + number), std::string::npos) << later.error();
            // A stopped one acts on a kill only once it is continued.
            const std::string advice = silent == Silent::stopped_copy
                                           ? "`kill -CONT " + number + "` lets it go on, `kill " + number +
                                                 "; kill -CONT " + number + "` ends it"
                                           : "`kill " + number + "` asks it to end";
            EXPECT_NE(later.error().find(advice), std::string::npos) << later.error();
            EXPECT_EQ(later.error().find('\n'), std::string::npos) << "one line: " << later.error();
        }
        EXPECT_EQ(names_beside_the_lock(), before) << "the start that ended changed the folder";
        if (silent == Silent::stopped_copy) {
            ::kill(holder.pid(), SIGCONT);
            ChildProcess next(&notifying_copy);
            next.say_go();
            EXPECT_EQ(next.wait_for_end(), 0) << "the resumed copy did not answer the next start";
        }
        holder.say_go();
        EXPECT_EQ(holder.wait_for_end(), 0);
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

// A socket file of the given name, bound and closed: nobody listens on it.
void leave_dead_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
}

struct Leftover {
    const char* name;
    std::function<void()> leave;
    bool is_taken_away;  // the holder removes it
};

const Leftover kLeftovers[] = {
    {"owner names of earlier versions, well-formed and not",
     [] {
         const std::string boot(36, 'b');
         for (const char* number : {"0000099999", "0000000001", "4294971688"}) {
             test_support::write_file(lock_folder() / ("ZarvokTest.owner." + std::string(number) + "_" + boot + "_" +
                                                       "{11111111-2222-3333-4444-555555555555}"),
                                      "");
         }
         test_support::write_file(lock_folder() / "ZarvokTest.owner.junk", "");
     },
     true},
    {"an earlier version's start lock", [] { test_support::write_file(lock_folder() / "ZarvokTest.start.lock", ""); },
     true},
    {"a socket file nobody listens on", [] { leave_dead_socket(lock_folder() / "ZarvokTest.sock"); }, false},
};

// Names beside the lock, before the first start and while a copy runs, give one copy: the first
// start runs and listens, the names of earlier versions go, and a later start hands over to it.
TEST_F(SingleInstanceTest, WhateverStandsBesideTheLockLeavesOneCopy) {
    for (const Leftover& leftover : kLeftovers) {
        SCOPED_TRACE(leftover.name);
        fs::create_directories(lock_folder());
        leftover.leave();
        {
            platform::Signal notified(platform::system_clock());
            SingleInstance first(kProduct, [&notified] { notified.set(); });
            ASSERT_EQ(first.status(), Status::holder) << first.error();
            ASSERT_TRUE(first.is_listening()) << first.error();
            for (const std::string& name : names_beside_the_lock()) {
                const bool is_earlier_versions = name.find(".owner.") != std::string::npos || name == "ZarvokTest.start.lock";
                EXPECT_FALSE(leftover.is_taken_away && is_earlier_versions) << name << " is still there";
            }
            if (leftover.is_taken_away) leftover.leave();  // made again while the copy runs
            ChildProcess later(&notifying_copy);
            later.say_go();
            EXPECT_EQ(later.wait_for_end(), 0) << "the later start did not hand over";
            EXPECT_TRUE(notified.wait_ms(kPatienceMs));
        }
        fs::remove_all(lock_folder());
    }
}

// Makes the folder of the lock this process's own after it drops root (the lock's owner, not root,
// is who the player is), and the folders above it passable.
void hand_the_folder_to(uid_t user) {
    fs::create_directories(lock_folder());
    for (fs::path folder = lock_folder(); folder != current_home().root().parent_path(); folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    }
    for (const auto& entry : fs::recursive_directory_iterator(lock_folder())) {
        [[maybe_unused]] const int ignored = ::lchown(entry.path().c_str(), user, user);
    }
    [[maybe_unused]] const int ignored = ::chown(lock_folder().c_str(), user, user);
}

constexpr uid_t kPlayer = 65534;  // a user who is not root, when the test runs as root

// In a child: from now on it runs as the player, whom the permissions bind.
bool become_the_player() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kPlayer, kPlayer, kPlayer) == 0 &&
           ::setresuid(kPlayer, kPlayer, kPlayer) == 0;
}

// A lock file the player cannot write, or a folder where none can be made: a copy still runs, and a
// later start does not run beside it (it hands over, or, where no socket can be made either, names
// the holder that cannot be asked).
TEST_F(SingleInstanceTest, ALockFileThePlayerCannotWriteStillLeavesOneCopy) {
    for (const bool is_folder_read_only : {false, true}) {
        SCOPED_TRACE(is_folder_read_only ? "a folder the player cannot write, no lock file" : "a read-only lock file");
        fs::create_directories(lock_folder());
        if (!is_folder_read_only) test_support::write_file(lock_folder() / "ZarvokTest.lock", "");
        hand_the_folder_to(kPlayer);
        if (is_folder_read_only) fs::permissions(lock_folder(), fs::perms::owner_read | fs::perms::owner_exec);
        else fs::permissions(lock_folder() / "ZarvokTest.lock", fs::perms::owner_read);

        const auto as_player = [](const ChildProcess::Link& link) {
            return become_the_player() ? starting_copy(link, short_limits()) : 50;
        };
        ChildProcess first(as_player);
        ChildProcess second(as_player);
        first.say_go();
        ASSERT_TRUE(first.heard()) << "no copy runs";
        second.say_go();
        EXPECT_FALSE(second.heard()) << "a second copy runs beside the first";
        EXPECT_EQ(second.wait_for_end(), is_folder_read_only ? 40 : 0);
        first.say_go();
        EXPECT_EQ(first.wait_for_end(), 30);
        fs::permissions(lock_folder(), fs::perms::owner_all);
        fs::remove_all(lock_folder());
    }
}

// Of starts made at the same moment one runs; each other one hands over to it.
TEST_F(SingleInstanceTest, TenStartsAtOnceLeaveOneCopy) {
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < 10; ++i) {
        starts.push_back(std::make_unique<ChildProcess>([](const ChildProcess::Link& link) { return starting_copy(link); }));
    }
    for (const auto& start : starts) start->say_go();
    expect_one_runs_and_the_others_hand_over(starts);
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
    EXPECT_EQ(later.status(), Status::holder);
    EXPECT_TRUE(later.is_listening());
    EXPECT_TRUE(fs::exists(saved)) << "the start ran before the ending copy's last save";
    EXPECT_EQ(holder.wait_for_end(), 0);
}

// The copy that ends keeps a question standing far longer than the start asks it again: each start
// says once on the terminal that it waits for that copy, and once the copy is gone, after its last
// save, one of two waiting starts runs and the other hands over to it.
TEST_F(SingleInstanceTest, StartsWaitForAnEndingCopyUntilItIsGoneAndOneRunsThen) {
    const fs::path saved = current_home().root() / "last-save.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) {
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder) return 20;
        running.set_ending();
        link.tell();
        link.wait_for_word();
        return platform::replace_file(saved.string(), "saved") ? 0 : 21;
    });
    ASSERT_TRUE(holder.heard());
    std::vector<fs::path> terminals;
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < 2; ++i) {
        terminals.push_back(current_home().root() / ("terminal-" + std::to_string(i) + ".txt"));
        starts.push_back(std::make_unique<ChildProcess>([&saved, terminal = terminals.back()](const ChildProcess::Link& link) {
            return start_after_the_last_save(link, saved, terminal, short_limits());
        }));
        starts.back()->say_go();
    }
    for (const fs::path& terminal : terminals) {
        EXPECT_TRUE(comes_true([&terminal] { return text_of(terminal).find('\n') != std::string::npos; }))
            << "a start said nothing of its wait";
    }
    // Many times the time after which a start asks the ending copy again.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 * short_limits().ending_ask_ms));
    holder.say_go();
    EXPECT_EQ(holder.wait_for_end(), 0);
    expect_one_runs_and_the_others_hand_over(starts);
    for (const fs::path& terminal : terminals) {
        const std::string said = text_of(terminal);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("ending (process " + std::to_string(holder.pid()) + ", "), std::string::npos) << said;
    }
}

// Sixty starts at the same moment, one copy listening: each is answered at once, whatever the
// others do, and hands over to it, saying nothing; each one's notification reaches it.
TEST_F(SingleInstanceTest, SixtyStartsAtOnceAllHandOverSayingNothing) {
    constexpr int kStarts = 60;
    std::vector<fs::path> terminals;
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
        terminals.push_back(current_home().root() / ("terminal-" + std::to_string(i) + ".txt"));
        starts.push_back(std::make_unique<ChildProcess>([terminal = terminals.back()](const ChildProcess::Link& link) {
            send_terminal_to(terminal);
            return notifying_copy(link);
        }));
    }
    std::atomic<int> notifications{0};
    SingleInstance first(kProduct, [&notifications] { ++notifications; });
    ASSERT_EQ(first.status(), Status::holder) << first.error();
    ASSERT_TRUE(first.is_listening()) << first.error();
    for (const auto& start : starts) start->say_go();
    for (int i = 0; i < kStarts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        EXPECT_EQ(starts[i]->wait_for_end(), 0) << "it did not hand over";
        EXPECT_EQ(text_of(terminals[i]), "");
    }
    EXPECT_TRUE(comes_true([&notifications] { return notifications.load() == kStarts; })) << notifications.load();
}

// While a copy holds the lock and listens, its listener is the one thread a request to end can
// reach, so the request is noted there before the listener reads any question after it. Once the
// copy goes, the thread that made it takes them again.
TEST_F(SingleInstanceTest, WhileACopyListensTerminationSignalsReachItsListenerAlone) {
    const pid_t this_thread = static_cast<pid_t>(::syscall(SYS_gettid));
    ASSERT_EQ(test_support::threads_termination_signals_reach("self"), std::vector<pid_t>{this_thread});
    {
        SingleInstance first(kProduct, {});
        ASSERT_EQ(first.status(), Status::holder) << first.error();
        ASSERT_TRUE(first.is_listening()) << first.error();
        // The listener lets them in as its thread begins; until then they wait for it.
        std::vector<pid_t> reached;
        EXPECT_TRUE(comes_true([&reached] {
            reached = test_support::threads_termination_signals_reach("self");
            return !reached.empty();
        }));
        ASSERT_EQ(reached.size(), 1u);
        EXPECT_NE(reached.front(), this_thread);
    }
    EXPECT_EQ(test_support::threads_termination_signals_reach("self"), std::vector<pid_t>{this_thread});
}

// In a copy's child: whether its listener answers a start as a copy that runs. Once it has, the
// listener's thread has been through its first wait, where ThreadSanitizer sets up how it hands
// the thread's signals on, losing a signal that comes in the middle of it; a copy whose test sends
// it a request to end at once asks first. (Without the sanitizer a signal is taken at any moment.)
bool answers_as_a_copy_that_runs(const SingleInstance& copy) {
    platform::single_instance_io::SocketAddress address(copy.socket_path());
    const int start = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string pending, answer;
    const bool answered = start >= 0 && ::connect(start, address.get(), address.size()) == 0 &&
                          platform::single_instance_io::send_all(start, "running-copy:activate\n") &&
                          platform::single_instance_io::read_line(start, pending, answer, kPatienceMs) &&
                          answer == "running-copy:coming\n";
    if (start >= 0) ::close(start);
    return answered;
}

// A copy stopped while a start's question waits for it, then sent `kill` and continued (as the
// stopped-copy line advises), was asked to end before it reads the question: it answers as a copy
// that ends though no loop of its own has taken the request, and the start says at once that it
// waits, and runs once the copy is gone, after its last save.
TEST_F(SingleInstanceTest, ACopyAskedToEndWhileStoppedAnswersAsOneThatEndsBeforeAnyLoopTakesIt) {
    const fs::path saved = current_home().root() / "last-save.txt";
    const fs::path terminal = current_home().root() / "terminal.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) {
        if (!platform::install_termination_signals()) return 23;
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder || !running.is_listening()) return 20;
        if (!answers_as_a_copy_that_runs(running)) return 22;
        link.tell();
        ::raise(SIGSTOP);
        // Nothing here takes the request before the test says so: only the listener knows of it.
        link.wait_for_word();
        if (!platform::is_termination_requested()) return 24;
        return platform::replace_file(saved.string(), "saved") ? 0 : 21;
    });
    ChildProcess start(
        [&saved, &terminal](const ChildProcess::Link& link) { return start_after_the_last_save(link, saved, terminal); });
    ASSERT_TRUE(holder.heard());
    wait_until_stopped(holder);
    if (HasFatalFailure()) return;
    start.say_go();
    const std::string socket = platform::single_instance_socket_path(kProduct);
    ASSERT_TRUE(comes_true([&socket] { return test_support::is_connection_queued_at(socket); }))
        << "the start never asked";
    ASSERT_EQ(::kill(holder.pid(), SIGTERM), 0);
    ASSERT_EQ(::kill(holder.pid(), SIGCONT), 0);
    EXPECT_TRUE(comes_true([&terminal] { return text_of(terminal).find('\n') != std::string::npos; }))
        << "the start did not hear that the copy ends";
    holder.say_go();
    EXPECT_EQ(holder.wait_for_end(), 0);
    ASSERT_TRUE(start.heard()) << "the start did not run";
    start.say_go();
    EXPECT_EQ(start.wait_for_end(), 30);
    EXPECT_EQ(text_of(terminal), "ZarvokTest: waiting up to 5 minutes for the copy that is ending (process " +
                                     std::to_string(holder.pid()) + ", " + this_program() +
                                     ") to close; then this start runs, or hands over to the copy that runs by then\n");
}

// What a process that holds the lock and listens, but is no copy that answers, does with a start.
enum class HolderScript {
    drops_the_question_then_lets_the_lock_go_when_asked_again,
    lets_the_lock_go_while_the_question_stands,
    says_it_ends_then_lets_the_lock_go,
};

// In a holder's child: takes the lock and listens where a copy does. 0, or the code the child ends
// with when it could not.
int hold_the_lock_and_listen(int& lock, int& listening) {
    fs::create_directories(lock_folder());
    lock = ::open((lock_folder() / "ZarvokTest.lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) return 21;
    platform::single_instance_io::SocketAddress address(platform::single_instance_socket_path(kProduct));
    listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (!address.ok() || ::bind(listening, address.get(), address.size()) != 0 || ::listen(listening, 8) != 0) {
        return 22;
    }
    return 0;
}

// Holds the lock and listens where a copy does, treats a start's question as the script says, and
// waits until told to end.
int scripted_holder(const ChildProcess::Link& link, HolderScript script) {
    int lock = -1, listening = -1;
    if (const int failed = hold_the_lock_and_listen(lock, listening)) return failed;
    link.tell();
    int question = ::accept(listening, nullptr, nullptr);
    if (question < 0) return 23;
    switch (script) {
        case HolderScript::drops_the_question_then_lets_the_lock_go_when_asked_again:
            ::close(question);
            question = ::accept(listening, nullptr, nullptr);
            ::close(lock);
            ::close(question);
            break;
        case HolderScript::lets_the_lock_go_while_the_question_stands:
            ::close(lock);
            break;
        case HolderScript::says_it_ends_then_lets_the_lock_go: {
            std::string pending, line;
            if (!platform::single_instance_io::read_line(question, pending, line, kPatienceMs) ||
                !platform::single_instance_io::send_all(question, "running-copy:ending\n")) {
                return 24;
            }
            ::close(lock);
            ::close(question);
            break;
        }
    }
    link.wait_for_word();
    return 0;
}

struct ScriptCase {
    const char* name;
    HolderScript script;
    std::size_t lines;  // what the start says before it runs
};

// A holder that lets the lock go while a start asks it leaves the lock to that start, which runs:
// one that dropped the question unanswered is asked again, and the lock looked at each time; one
// that never answers has the lock looked at once more when the time to answer is out; one that
// said it ends is waited for, and the start says so at once, however soon the holder is gone.
TEST_F(SingleInstanceTest, AHolderThatLetsTheLockGoWhileAStartAsksLeavesItToThatStart) {
    const ScriptCase cases[] = {
        {"dropped, then let go when asked again",
         HolderScript::drops_the_question_then_lets_the_lock_go_when_asked_again, 0},
        {"let go while the question stands", HolderScript::lets_the_lock_go_while_the_question_stands, 0},
        {"said it ends, then let go", HolderScript::says_it_ends_then_lets_the_lock_go, 1},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path terminal = current_home().root() / "terminal.txt";
        ChildProcess holder([&c](const ChildProcess::Link& link) { return scripted_holder(link, c.script); });
        // Short limits only where the holder stays silent for the whole time to answer.
        const bool is_silent = c.script == HolderScript::lets_the_lock_go_while_the_question_stands;
        ChildProcess start([&terminal, is_silent](const ChildProcess::Link& link) {
            send_terminal_to(terminal);
            return starting_copy(link, is_silent ? short_limits() : SingleInstance::Limits{});
        });
        ASSERT_TRUE(holder.heard());
        start.say_go();
        const bool runs = start.heard();
        EXPECT_TRUE(runs) << "the start did not run: " << text_of(terminal);
        start.say_go();
        EXPECT_EQ(start.wait_for_end(), 30);
        const std::string said = text_of(terminal);
        EXPECT_EQ(static_cast<std::size_t>(std::count(said.begin(), said.end(), '\n')), c.lines) << said;
        if (c.lines != 0) {
            EXPECT_EQ(said.rfind("ZarvokTest: waiting up to 5 minutes for the copy that is ending (process " +
                                     std::to_string(holder.pid()) + ", ",
                                 0),
                      0u)
                << said;
        }
        // A holder waiting for a question that never came is ended as the case ends.
        if (runs) {
            holder.say_go();
            EXPECT_EQ(holder.wait_for_end(), 0);
        }
        fs::remove_all(lock_folder());
    }
}

// A start as the program makes one, whose lines go to its terminal: the line of a start that ends is
// said as the program says it. Exit codes as starting_copy's.
int start_saying_its_lines(const ChildProcess::Link& link, SingleInstance::Limits limits) {
    if (!link.wait_for_word()) return 10;
    SingleInstance start(kProduct, {}, limits);
    if (start.status() == Status::shut_out) {
        platform::single_instance_io::say_on_terminal(start.error());
        return 41;
    }
    if (start.status() != Status::another_running) return 11;
    switch (start.meet_running_copy()) {
        case Outcome::handed_over:
            return 0;
        case Outcome::holder_is_silent:
            platform::single_instance_io::say_on_terminal(start.error());
            return 40;
        case Outcome::runs:
            return 30;
        case Outcome::failed:
            break;
    }
    return 12;
}

std::vector<std::string> lines_of(const fs::path& terminal) {
    std::vector<std::string> lines;
    std::istringstream text(text_of(terminal));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// A copy that says it ends from the start, and stays until told; then it makes its last save.
int ending_until_told(const ChildProcess::Link& link, const fs::path& saved) {
    SingleInstance running(kProduct, {});
    if (running.status() != Status::holder || !running.is_listening()) return 20;
    running.set_ending();
    link.tell();
    link.wait_for_word();
    return platform::replace_file(saved.string(), "saved") ? 0 : 21;
}

// A start whose lines go to `terminal`, and that waits for an ending copy at most 300 ms.
int start_that_waits_300_ms(const ChildProcess::Link& link, const fs::path& terminal) {
    send_terminal_to(terminal);
    SingleInstance::Limits limits = short_limits();
    limits.ending_wait_ms = 300;
    return start_saying_its_lines(link, limits);
}

// A copy that said it ends and stays (hung in its last steps, say) is waited for no longer than the
// longest wait, which the start names in its first line. Then it says in one line that the copy has
// not closed, names it, and gives the one command that ends a copy that no longer takes a request
// to end; it ends, leaving the folder as it found it. The command, typed as printed, ends the copy.
TEST_F(SingleInstanceTest, AStartWaitsForAnEndingCopyNoLongerThanTheLongestWaitAndNamesItThen) {
    const fs::path saved = current_home().root() / "last-save.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) { return ending_until_told(link, saved); });
    const fs::path terminal = current_home().root() / "terminal.txt";
    ChildProcess start([&terminal](const ChildProcess::Link& link) { return start_that_waits_300_ms(link, terminal); });
    ASSERT_TRUE(holder.heard());
    const auto before = names_beside_the_lock();
    start.say_go();
    EXPECT_EQ(end_within_patience(start), std::optional<int>(40)) << "the start waits on: " << text_of(terminal);
    const std::string copy = "(process " + std::to_string(holder.pid()) + ", " + this_program() + ")";
    const std::string number = std::to_string(holder.pid());
    EXPECT_EQ(lines_of(terminal),
              (std::vector<std::string>{
                  "ZarvokTest: waiting up to 300 ms for the copy that is ending " + copy +
                      " to close; then this start runs, or hands over to the copy that runs by then",
                  "ZarvokTest: the copy that is ending " + copy + " has not closed within 300 ms, so this start ends; "
                      "if it hangs, `kill -9 " + number + "` ends it, and what it has not saved is lost"}));
    EXPECT_EQ(names_beside_the_lock(), before) << "the start that ended changed the folder";
    ASSERT_EQ(std::system(("kill -9 " + number).c_str()), 0);
    EXPECT_EQ(holder.wait_for_end(), -SIGKILL);
}

// A copy that said it ends and was then stopped (kill -STOP, Ctrl+Z) does not hang: the start that
// gives up on it says that it is stopped and how it goes on, and the command, typed as printed,
// lets it close with its last save, which a kill -9 would have lost.
TEST_F(SingleInstanceTest, AStartThatGivesUpOnAStoppedEndingCopySaysHowItClosesWithItsSaves) {
    const fs::path saved = current_home().root() / "last-save.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) { return ending_until_told(link, saved); });
    const fs::path terminal = current_home().root() / "terminal.txt";
    ChildProcess start([&terminal](const ChildProcess::Link& link) { return start_that_waits_300_ms(link, terminal); });
    ASSERT_TRUE(holder.heard());
    start.say_go();
    ASSERT_TRUE(comes_true([&terminal] { return text_of(terminal).find('\n') != std::string::npos; }))
        << "the start did not hear that the copy ends";
    ASSERT_EQ(::kill(holder.pid(), SIGSTOP), 0);
    wait_until_stopped(holder);
    if (HasFatalFailure()) return;
    EXPECT_EQ(end_within_patience(start), std::optional<int>(40)) << "the start waits on: " << text_of(terminal);
    const std::string number = std::to_string(holder.pid());
    const std::vector<std::string> lines = lines_of(terminal);
    ASSERT_EQ(lines.size(), 2u) << text_of(terminal);
    EXPECT_EQ(lines[1], "ZarvokTest: the copy that is ending (process " + number + ", " + this_program() +
                            ") has not closed within 300 ms: it is stopped, so this start ends; `kill -CONT " + number +
                            "` lets it go on and close, saving as it ends");
    ASSERT_EQ(std::system(("kill -CONT " + number).c_str()), 0);
    holder.say_go();
    EXPECT_EQ(holder.wait_for_end(), 0);
    EXPECT_EQ(text_of(saved), "saved") << "the copy let go on did not save";
}

// The copy that said it ends is named by its answer, whatever holds the lock once the start reads
// it: here it let the lock go before it answered, and a new copy took it meanwhile. The start names
// the one that answered, and asks the new one as soon as it sees the lock in other hands, long
// before it would ask again, and hands over to it.
TEST_F(SingleInstanceTest, AStartNamesTheCopyThatSaidItEndsAndHandsOverAtOnceToTheCopyThatRunsByThen) {
    ChildProcess ending([](const ChildProcess::Link& link) {
        int lock = -1, listening = -1;
        if (const int failed = hold_the_lock_and_listen(lock, listening)) return failed;
        link.tell();
        const int question = ::accept(listening, nullptr, nullptr);
        std::string pending, line;
        if (question < 0 || !platform::single_instance_io::read_line(question, pending, line, kPatienceMs)) return 23;
        ::close(lock);
        link.tell();
        link.wait_for_word();
        if (!platform::single_instance_io::send_all(question, "running-copy:ending\n")) return 24;
        link.wait_for_word();
        return 0;
    });
    const fs::path terminal = current_home().root() / "terminal.txt";
    ChildProcess start([&terminal](const ChildProcess::Link& link) {
        send_terminal_to(terminal);
        SingleInstance::Limits limits;
        limits.answer_ms = kPatienceMs;
        limits.ending_ask_ms = 10 * kPatienceMs;
        return starting_copy(link, limits);
    });
    ASSERT_TRUE(ending.heard());
    start.say_go();
    ASSERT_TRUE(ending.heard()) << "the start never asked";
    platform::Signal notified(platform::system_clock());
    SingleInstance next(kProduct, [&notified] { notified.set(); });
    ASSERT_EQ(next.status(), Status::holder) << next.error();
    ending.say_go();
    EXPECT_EQ(end_within_patience(start), std::optional<int>(0)) << "the start did not hand over: "
                                                                  << text_of(terminal);
    EXPECT_TRUE(notified.wait_ms(kPatienceMs));
    EXPECT_EQ(text_of(terminal), "ZarvokTest: waiting up to 5 minutes for the copy that is ending (process " +
                                     std::to_string(ending.pid()) + ", " + this_program() +
                                     ") to close; then this start runs, or hands over to the copy that runs by then\n");
    ending.say_go();
    EXPECT_EQ(ending.wait_for_end(), 0);
}

// The main loop takes a request to end a moment before it marks the copy as ending: a start that
// asks between the two is told that the copy ends, as the request stays counted once taken, and runs
// once the copy is gone.
TEST_F(SingleInstanceTest, ARequestToEndTakenByTheMainLoopStillMakesTheCopyAnswerThatItEnds) {
    const fs::path saved = current_home().root() / "last-save.txt";
    const fs::path terminal = current_home().root() / "terminal.txt";
    ChildProcess holder([&saved](const ChildProcess::Link& link) {
        if (!platform::install_termination_signals()) return 23;
        SingleInstance running(kProduct, {});
        if (running.status() != Status::holder || !running.is_listening()) return 20;
        if (!answers_as_a_copy_that_runs(running)) return 22;
        ::kill(::getpid(), SIGTERM);
        if (!comes_true([] { return platform::is_termination_requested(); })) return 24;
        // As the main loop does, before it says that the copy ends.
        if (platform::take_termination_request() != SIGTERM) return 25;
        link.tell();
        link.wait_for_word();
        return platform::replace_file(saved.string(), "saved") ? 0 : 21;
    });
    ChildProcess start(
        [&saved, &terminal](const ChildProcess::Link& link) { return start_after_the_last_save(link, saved, terminal); });
    ASSERT_TRUE(holder.heard());
    start.say_go();
    EXPECT_TRUE(comes_true([&terminal] { return text_of(terminal).find('\n') != std::string::npos; }))
        << "the start did not hear that the copy ends";
    holder.say_go();
    EXPECT_EQ(holder.wait_for_end(), 0);
    const bool runs = start.heard();
    EXPECT_TRUE(runs) << "the start did not run: " << text_of(terminal);
    if (runs) start.say_go();
    EXPECT_EQ(start.wait_for_end(), 30);
}

// A start that has connected and not yet asked keeps no other start from its answer: another start
// asks meanwhile and hands over, and the first, once it asks, is answered too.
TEST_F(SingleInstanceTest, AStartThatHasNotAskedYetHoldsUpNoOtherStart) {
    ChildProcess later(&notifying_copy);
    SingleInstance::Limits limits;
    limits.question_ms = 10 * kPatienceMs;
    SingleInstance first(kProduct, {}, limits);
    ASSERT_EQ(first.status(), Status::holder) << first.error();
    ASSERT_TRUE(first.is_listening()) << first.error();
    platform::single_instance_io::SocketAddress address(first.socket_path());
    const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(slow, address.get(), address.size()), 0) << std::strerror(errno);
    later.say_go();
    EXPECT_EQ(end_within_patience(later), std::optional<int>(0)) << "the other start did not hand over";
    std::string pending, answer;
    ASSERT_TRUE(platform::single_instance_io::send_all(slow, "running-copy:activate\n"));
    EXPECT_TRUE(platform::single_instance_io::read_line(slow, pending, answer, kPatienceMs));
    EXPECT_EQ(answer, "running-copy:coming\n");
    ::close(slow);
}

// The listening descriptor of this process bound at `path`; -1 when none is.
int listening_descriptor(const std::string& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int accepts = 0;
        socklen_t size = sizeof accepts;
        sockaddr_un bound{};
        socklen_t bound_size = sizeof bound;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepts, &size) == 0 && accepts == 1 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_size) == 0 && bound.sun_path == path) {
            return fd;
        }
    }
    return -1;
}

// Whether the thread of this process sleeps in a poll of one descriptor: the listener's wait for
// stop(), once its socket has failed (while it listens it polls two or more).
bool waits_in_a_poll_of_one(pid_t thread) {
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    std::string descriptors, count;
    if (!(call >> number >> descriptors >> count)) return false;
#if defined(SYS_poll)
    if (number == SYS_poll && count == "0x1") return true;
#endif
    return number == SYS_ppoll && count == "0x1";
}

// How the listener's socket fails under it.
enum class SocketFailure {
    closed,    // its descriptor closed: the poll reports it invalid
    shut_down, // shut down both ways: the poll reports a hang-up, again and again
};

struct FailureCase {
    const char* name;
    SocketFailure failure;
};

// The listener's socket fails and it answers no more, and says so, rather than spin on a socket
// that only ever reports the failure. Its thread, the one the termination signals reach while the
// copy holds the lock, still takes them, so that a logout or a kill still ends the copy and lets it
// save: the request is sent once the thread has settled, gone or waiting, so that a thread still on
// its way out cannot take it.
TEST_F(SingleInstanceTest, ACopyWhoseListenerFailedStillTakesARequestToEnd) {
    const FailureCase cases[] = {{"closed", SocketFailure::closed}, {"shut down", SocketFailure::shut_down}};
    for (const FailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        ChildProcess copy([&row](const ChildProcess::Link&) {
            if (!platform::install_termination_signals()) return 23;
            SingleInstance running(kProduct, {});
            if (running.status() != Status::holder || !running.is_listening()) return 20;
            std::vector<pid_t> listener;
            if (!comes_true([&listener] {
                    return (listener = test_support::threads_termination_signals_reach("self")).size() == 1;
                })) {
                return 28;
            }
            const int listening = listening_descriptor(running.socket_path());
            if (listening < 0) return 24;
            if (row.failure == SocketFailure::shut_down) {
                if (::shutdown(listening, SHUT_RDWR) != 0) return 25;
            } else {
                // Made before the close, so that neither takes the number the listener polls. The
                // socket stays open through its copy, so that a start still reaches it and wakes the
                // listener.
                const int kept = ::dup(listening);
                const int waker = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                platform::single_instance_io::SocketAddress address(running.socket_path());
                ::close(listening);
                if (kept < 0 || ::connect(waker, address.get(), address.size()) != 0) return 25;
            }
            if (!comes_true([&running] { return !running.is_listening(); })) return 26;
            const std::string task = "/proc/self/task/" + std::to_string(listener.front());
            if (!comes_true([&] { return !fs::exists(task) || waits_in_a_poll_of_one(listener.front()); })) return 29;
            ::kill(::getpid(), SIGTERM);
            return comes_true([] { return platform::is_termination_requested(); }) ? 0 : 27;
        });
        EXPECT_EQ(copy.wait_for_end(), 0) << "(26: it still says it listens; 27: the request to end was never taken)";
    }
}

constexpr uid_t kOtherUser = 12345;  // a user with no name and no files, beside the player

// In a child: from now on it runs as `user`, whom the permissions bind.
bool become(uid_t user) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0;
}

struct OtherUserCase {
    const char* name;
    mode_t umask;  // the player's, as the game makes its folders
    int code;      // how the other user's start ends
    const char* line;
};

// The game runs as the player; another user with the same home starts it. With default modes the
// start finds the copy but may not ask it: it says whose copy it is and that this user cannot ask
// it. With the player's umask 077 it may not even enter the folder of the lock: it says so, and ends
// rather than run a second game on the player's files. Either way nothing of the folder changes.
TEST_F(SingleInstanceTest, AStartByAnotherUserSaysWhatKeepsItFromTheCopyAndRunsNoSecondGame) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's start is made only when the tests run as root";
    const OtherUserCase cases[] = {
        {"default modes", 022, 40,
         "ZarvokTest: the copy that holds the player's files (process {pid}, {name}) belongs to the user nobody, and "
         "this user cannot ask it to come to the front; this start ends"},
        {"umask 077", 077, 41,
         "ZarvokTest: this start cannot look for a copy that runs on the player's files, as this user may not enter "
         "the folder \"{data}/Tolvarin/\" (it belongs to the user nobody), so this start ends"},
    };
    for (const OtherUserCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = current_home().data();
        fs::create_directories(data);
        for (fs::path folder = data; folder != current_home().root().parent_path(); folder = folder.parent_path()) {
            fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        }
        ASSERT_EQ(::chown(data.c_str(), kPlayer, kPlayer), 0);
        ChildProcess holder([&c](const ChildProcess::Link& link) {
            if (!become(kPlayer)) return 50;
            ::umask(c.umask);
            SingleInstance running(kProduct, {});
            if (running.status() != Status::holder || !running.is_listening()) return 20;
            link.tell();
            link.wait_for_word();
            return 0;
        });
        const fs::path terminal = current_home().root() / "terminal.txt";
        ChildProcess start([&terminal](const ChildProcess::Link& link) {
            send_terminal_to(terminal);
            return become(kOtherUser) ? start_saying_its_lines(link, short_limits()) : 50;
        });
        ASSERT_TRUE(holder.heard()) << "the player's copy does not run";
        const auto before = names_beside_the_lock();
        start.say_go();
        EXPECT_EQ(start.wait_for_end(), c.code);
        std::string line = c.line;
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{pid}", std::to_string(holder.pid())},
                                        {"{name}", this_program()},
                                        {"{data}", data.string()}}) {
            if (const std::size_t at = line.find(key); at != std::string::npos) line.replace(at, key.size(), value);
        }
        EXPECT_EQ(lines_of(terminal), std::vector<std::string>{line});
        EXPECT_EQ(names_beside_the_lock(), before) << "the other user's start changed the folder";
        holder.say_go();
        EXPECT_EQ(holder.wait_for_end(), 0);
        fs::remove_all(data);
    }
}

TEST_F(SingleInstanceTest, ProductNamesThatAreNotPlainFileNamesAreRefused) {
    for (const char* product : {"", "../Zarvok", "a/b", ".hidden", "line\nbreak", "with space"}) {
        SingleInstance instance(product, {});
        EXPECT_EQ(instance.status(), Status::failed) << product;
        EXPECT_FALSE(instance.error().empty()) << product;
        EXPECT_EQ(instance.meet_running_copy(), Outcome::failed) << product;
    }
    EXPECT_FALSE(fs::exists(lock_folder())) << "nothing was made";
}

}  // namespace
