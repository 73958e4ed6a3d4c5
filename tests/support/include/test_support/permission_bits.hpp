// File permission bits as an ordinary user meets them, for tests of files that cannot be read. The
// tests may run as root, whom the bits do not stop: root's powers to read, write and search past
// them are put aside for a scope on the calling thread, or dropped for good in a child process
// before it starts a program.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

inline constexpr int kPermissionOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// This thread's capability sets; false when they cannot be read.
inline bool read_capabilities(__user_cap_data_struct (&sets)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, sets) == 0;
}

inline bool has_effective(const __user_cap_data_struct (&sets)[2], int capability) {
    return (sets[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

// For its lifetime the calling thread is held to the permission bits, as far as it can be.
class PermissionBitsHonoured {
public:
    PermissionBitsHonoured() {
        if (!read_capabilities(saved_)) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int capability : kPermissionOverrides)
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        lowered_ = syscall(SYS_capset, &header, lowered) == 0;
        __user_cap_data_struct now[2];
        honoured_ = read_capabilities(now);
        for (int capability : kPermissionOverrides) honoured_ = honoured_ && !has_effective(now, capability);
    }
    ~PermissionBitsHonoured() {
        if (!lowered_) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, saved_);
    }
    PermissionBitsHonoured(const PermissionBitsHonoured&) = delete;
    PermissionBitsHonoured& operator=(const PermissionBitsHonoured&) = delete;

    // Whether the bits now stop this thread as they stop any user they deny.
    bool honoured() const { return honoured_; }

private:
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
    bool honoured_ = false;
};

// Whether a child of this process can be held to the permission bits for good: an ordinary user
// is; root is when it may narrow what the programs it starts will be allowed.
inline bool can_start_programs_held_to_permission_bits() {
    if (geteuid() != 0) return true;
    __user_cap_data_struct sets[2];
    return read_capabilities(sets) && has_effective(sets, CAP_SETPCAP);
}

// In a forked child before it starts a program: root's programs lose the powers past the
// permission bits (a program started by root otherwise gets every power its bounding set allows).
// Only system calls, as a child of a process with threads may make. False when that failed.
inline bool hold_started_programs_to_permission_bits() {
    if (geteuid() != 0) return true;
    __user_cap_data_struct sets[2];
    if (!read_capabilities(sets)) return false;
    for (int capability : kPermissionOverrides) {
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
        sets[CAP_TO_INDEX(capability)].inheritable &= ~CAP_TO_MASK(capability);
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, sets) == 0 && prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
}

}  // namespace test_support
