// The lock with which the application, the display driver and the fonts guard state that several
// threads touch. It is recursive: the display driver's set-up enters it and then calls operations
// that enter it again. Hold it through ScopedLock so every way out of a block leaves it.
#pragma once

#include <mutex>

namespace Lyra {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mMutex.lock(); }
    // False at once when another thread holds it; the holder itself always gets it again.
    bool TryEnter() { return mMutex.try_lock(); }
    void Leave() { mMutex.unlock(); }

    // The standard names as well, so std::scoped_lock and std::unique_lock accept it.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mMutex;
};

// Enters the section when built and leaves it when destroyed.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~ScopedLock() { mSection.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& mSection;
};

}  // namespace Lyra
