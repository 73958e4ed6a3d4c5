// Processor detection with cpuid and the flag-toggle tests, on x86-64. Elsewhere nothing is
// detected: the family stays -1, no flags are set, and the profiler uses the performance counter.
#include "base/timing/cpu_info.hpp"

#include <cstring>

#include "platform/clock.hpp"
#include "platform/thread_affinity.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define TOLVA_CPU_X86_64 1
#else
#define TOLVA_CPU_X86_64 0
#endif

namespace tolva {
namespace {

#if TOLVA_CPU_X86_64
// Flips the flag bits of `mask` in EFLAGS, reads them back and restores the original. The stack
// pointer first steps over the red zone, where the compiler may keep locals that a push would hit.
bool can_toggle_flags(unsigned long mask) {
    unsigned long original, changed;
    asm volatile(
        "sub $128, %%rsp\n\t"
        "pushf\n\t"
        "pop %0\n\t"
        "mov %0, %1\n\t"
        "xor %2, %1\n\t"
        "push %1\n\t"
        "popf\n\t"
        "pushf\n\t"
        "pop %1\n\t"
        "push %0\n\t"
        "popf\n\t"
        "add $128, %%rsp"
        : "=&r"(original), "=&r"(changed)
        : "r"(mask)
        : "cc", "memory");
    return ((original ^ changed) & mask) != 0;
}

// Divides 5 by 2 with the arithmetic flags cleared: Cyrix processors leave them alone.
bool divide_leaves_flags_alone() {
    unsigned long flags;
    asm volatile(
        "sub $128, %%rsp\n\t"
        "push $2\n\t"
        "popf\n\t"
        "mov $5, %%eax\n\t"
        "mov $2, %%cl\n\t"
        "div %%cl\n\t"
        "pushf\n\t"
        "pop %0\n\t"
        "add $128, %%rsp"
        : "=r"(flags)
        :
        : "rax", "rcx", "cc", "memory");
    return (flags & 0xFF) == 2;
}
#endif

constexpr unsigned long kAlignmentCheckFlag = 1ul << 18;
constexpr unsigned long kIdentificationFlag = 1ul << 21;

}  // namespace

std::uint64_t read_time_stamp_counter() {
#if TOLVA_CPU_X86_64
    return __rdtsc();
#else
    return 0;
#endif
}

int CpuInfo::vendor_from_text(const char* text12) {
    static const struct {
        const char* text;
        int number;
    } kVendors[] = {
        {"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1}, {"CyrixInstead", 2}, {"CentaurHauls", 3},
        {"UMC UMC UMC ", 4}, {"NexGenDriven", 5}, {"RiseRiseRise", 6}, {"GenuineTMx86", 7},
    };
    for (const auto& vendor : kVendors)
        if (std::memcmp(vendor.text, text12, 12) == 0) return vendor.number;
    return -1;
}

CpuInfo::CpuInfo(int processor, int options) {
    if (processor < 0) {
        detect(options);
        return;
    }
    platform::run_on_processor(processor, [this, options] { detect(options); });
}

int CpuInfo::vendor() const {
    const std::uint32_t* zero = leaf(0);
    if (!zero) return vendor_hint_;
    // EBX, EDX, ECX: the twelve characters lie in this order.
    return vendor_from_text(reinterpret_cast<const char*>(zero + 1));
}

const std::uint32_t* CpuInfo::leaf(std::uint32_t number) const {
    if (table_.empty()) return nullptr;
    const std::size_t standard_count = highest_standard_ + 1;
    std::size_t index;
    if (number <= highest_standard_) {
        index = number;
    } else if (number >= 0x80000000u && highest_extended_ >= 0x80000000u && number <= highest_extended_) {
        index = standard_count + (number - 0x80000000u);
    } else {
        return nullptr;
    }
    return table_.data() + index * 4;
}

void CpuInfo::build_table() {
#if TOLVA_CPU_X86_64
    highest_standard_ = __get_cpuid_max(0, nullptr);
    std::uint32_t extended = __get_cpuid_max(0x80000000u, nullptr);
    if (extended == highest_standard_ || (extended & 0x80000000u) == 0) extended = 0;
    highest_extended_ = extended;
    const std::size_t extended_count = extended ? extended - 0x80000000u + 1 : 0;
    table_.assign((highest_standard_ + 1 + extended_count) * 4, 0);
    auto ask = [this](std::uint32_t number, std::size_t index) {
        unsigned eax, ebx, ecx, edx;
        __cpuid_count(number, 0, eax, ebx, ecx, edx);
        std::uint32_t* slot = table_.data() + index * 4;
        slot[0] = eax;
        slot[1] = ebx;
        slot[2] = edx;
        slot[3] = ecx;
    };
    for (std::uint32_t number = 0; number <= highest_standard_; ++number) ask(number, number);
    for (std::size_t i = 0; i < extended_count; ++i)
        ask(0x80000000u + static_cast<std::uint32_t>(i), highest_standard_ + 1 + i);
#endif
}

void CpuInfo::detect(int options) {
#if TOLVA_CPU_X86_64
    family_ = 3;
    if (!can_toggle_flags(kAlignmentCheckFlag)) return;
    family_ = 4;
    if (!can_toggle_flags(kIdentificationFlag)) return;
    if (divide_leaves_flags_alone()) vendor_hint_ = 2;
    if ((options & (kBuildTable | kMeasureFrequency)) != 0) {
        build_table();
        if (const std::uint32_t* one = leaf(1)) {
            const std::uint32_t signature = one[0];
            const std::uint32_t edx = one[2];
            if (edx & (1u << 0)) flags_ |= kFpu;
            if (edx & (1u << 4)) {
                read_time_stamp_counter();
                flags_ |= kTimeStampCounter;
            }
            if (edx & (1u << 11)) {
                const std::uint32_t family = (signature >> 8) & 0xF;
                const std::uint32_t model = (signature >> 4) & 0xF;
                const std::uint32_t stepping = signature & 0xF;
                // Early Pentium Pro parts report SYSENTER without supporting it.
                if (!(vendor() == 0 && family == 6 && model < 3 && stepping <= 2)) flags_ |= kSysenter;
            }
            if (edx & (1u << 25)) {
                if (edx & (1u << 24)) flags_ |= kFxsaveWithSse;
                flags_ |= kSseRuns;  // the x86-64 ABI guarantees SSE: it always runs here
            }
        }
    }
    if (options & kMeasureFrequency) measure_frequency();
#else
    (void)options;
#endif
}

void CpuInfo::measure_frequency() {
    // Always against the system's counter: a clock installed for tests would not move.
    platform::Clock& counter = platform::system_clock();
    const auto counter_frequency = static_cast<long double>(counter.counter_frequency());
    if (!has(kTimeStampCounter) || counter_frequency <= 0) {
        time_stamp_frequency_ = kUnmeasuredFrequency;
        return;
    }
    constexpr int kPasses = 20;
    long double sum = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::uint64_t counter_start = counter.counter();
        const std::uint64_t stamp_start = read_time_stamp_counter();
        std::uint64_t counter_end = counter_start;
        for (int i = 0; i < 1000; ++i) counter_end = counter.counter();
        const std::uint64_t stamp_end = read_time_stamp_counter();
        if (counter_end == counter_start) {
            // A counter that did not move would divide by zero: no measurement.
            time_stamp_frequency_ = kUnmeasuredFrequency;
            return;
        }
        sum += static_cast<long double>(stamp_end - stamp_start) * counter_frequency /
               static_cast<long double>(counter_end - counter_start);
    }
    time_stamp_frequency_ = static_cast<std::int64_t>(sum / kPasses);
}

const CpuInfo& cpu_info() {
    static const CpuInfo info(0, CpuInfo::kBuildTable | CpuInfo::kMeasureFrequency);
    return info;
}

}  // namespace tolva
