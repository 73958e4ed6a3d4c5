// The lock's holder from /proc: the lock table, each process's open files and its state.
#include "platform/single_instance_holder.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/crash_report_lock.hpp"
#include "platform/single_instance_io.hpp"

namespace platform::single_instance_io {
namespace {

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A name of digits only, as /proc names a process or a descriptor; -1 otherwise.
long long number_in(std::string_view name) {
    if (name.empty() || name.size() > 18) return -1;
    long long number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool process_exists(pid_t pid) {
    struct stat found{};
    return pid > 0 && ::stat(("/proc/" + std::to_string(pid)).c_str(), &found) == 0;
}

// The kernel's own test of kill(2), without a signal: only "not permitted" says no; a process gone
// meanwhile is named as it was.
bool may_signal(pid_t pid) { return ::kill(pid, 0) == 0 || errno != EPERM; }

// The name, state and owner of the process holder.pid, where it has one.
void describe(LockHolder& holder) {
    if (holder.pid == 0) return;
    const std::string folder = "/proc/" + std::to_string(holder.pid) + "/";
    holder.name = process_name(holder.pid);
    holder.state = process_state(holder.pid);
    holder.shows_crash_report = is_report_command_line(file_text(folder + "cmdline"));
    holder.may_signal = may_signal(holder.pid);
    if (!holder.may_signal) {
        holder.owner = real_user_in(file_text(folder + "status"));
        holder.owner_name = user_name(holder.owner);
    }
}

}  // namespace

std::string user_name(long long user) {
    if (user < 0) return {};
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return {};
    }
    return found->pw_name;
}

ProcessState process_state_in(std::string_view stat_line) {
    const std::size_t name_end = stat_line.rfind(')');
    if (name_end == std::string_view::npos || name_end + 2 >= stat_line.size() || stat_line[name_end + 1] != ' ') {
        return ProcessState::unknown;
    }
    switch (stat_line[name_end + 2]) {
        case 'T':
            return ProcessState::stopped;
        case 't':
            return ProcessState::traced;
        case 'R':
        case 'S':
        case 'D':
        case 'I':
        case 'W':
        case 'P':
            return ProcessState::running;
        default:  // a zombie or a process on its way out holds no lock any more
            return ProcessState::unknown;
    }
}

ProcessState process_state(pid_t pid) {
    if (pid <= 0) return ProcessState::unknown;
    return process_state_in(file_text("/proc/" + std::to_string(pid) + "/stat"));
}

long long real_user_in(std::string_view status) {
    std::istringstream lines{std::string(status)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        long long real = -1;
        if (fields >> key && key == "Uid:") return fields >> real && real >= 0 ? real : -1;
    }
    return -1;
}

bool is_report_command_line(std::string_view command_line) {
    const std::string option = std::string(kCrashReportOption) + "=";
    for (std::size_t start = 0; start < command_line.size();) {
        const std::size_t end = std::min(command_line.find('\0', start), command_line.size());
        if (command_line.substr(start, end - start).substr(0, option.size()) == option) return true;
        start = end + 1;
    }
    return false;
}

bool carries_flock_in(std::string_view fdinfo, dev_t device, ino_t inode) {
    // "lock:\t1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", the lines after the
    // first without the "lock:" in front; a waiter's line has "->" after its number.
    std::istringstream lines{std::string(fdinfo)};
    std::string line;
    bool in_locks = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first)) continue;
        if (first == "lock:") {
            in_locks = true;
            if (!(fields >> first)) continue;
        } else if (!in_locks || first.empty() || first.back() != ':' ||
                   number_in(first.substr(0, first.size() - 1)) < 0) {
            in_locks = false;
            continue;
        }
        std::string kind, mode, access, pid, file;
        if (!(fields >> kind) || kind != "FLOCK") continue;
        if (!(fields >> mode >> access >> pid >> file)) continue;
        unsigned int major_number = 0, minor_number = 0;
        unsigned long long file_inode = 0;
        char tail = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &major_number, &minor_number, &file_inode, &tail) != 3) continue;
        if (major_number == major(device) && minor_number == minor(device) && file_inode == inode) return true;
    }
    return false;
}

std::vector<pid_t> processes_carrying_flock(dev_t device, ino_t inode) {
    std::vector<pid_t> found;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return found;
    while (const dirent* process = ::readdir(processes)) {
        const long long pid = number_in(process->d_name);
        if (pid <= 0) continue;
        const std::string folder = "/proc/" + std::string(process->d_name) + "/fdinfo/";
        DIR* descriptors = ::opendir(folder.c_str());
        if (descriptors == nullptr) continue;  // gone, or another user's
        while (const dirent* descriptor = ::readdir(descriptors)) {
            if (number_in(descriptor->d_name) < 0) continue;
            if (carries_flock_in(file_text(folder + descriptor->d_name), device, inode)) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    std::sort(found.begin(), found.end());
    return found;
}

LockHolder lock_holder(int fd) {
    LockHolder holder;
    struct stat file{};
    if (fd < 0 || ::fstat(fd, &file) != 0) return holder;
    holder.took_it = flock_holder(fd);
    if (holder.took_it == 0) return holder;  // none on this machine holds it
    // The one that took it, where it still carries it; else whoever carries it now (a child that
    // was handed the locked file, or a process that reused the number does not count).
    const std::vector<pid_t> carrying = processes_carrying_flock(file.st_dev, file.st_ino);
    if (std::find(carrying.begin(), carrying.end(), holder.took_it) != carrying.end()) {
        holder.pid = holder.took_it;
    } else if (!carrying.empty()) {
        holder.pid = carrying.front();
    } else if (process_exists(holder.took_it)) {
        // Its open files are hidden from this process: the lock table's word is all there is.
        holder.pid = holder.took_it;
    }
    describe(holder);
    return holder;
}

LockHolder named_process(pid_t pid) {
    LockHolder named;
    if (pid <= 0) return named;
    named.pid = pid;
    named.took_it = pid;
    describe(named);
    return named;
}

}  // namespace platform::single_instance_io
