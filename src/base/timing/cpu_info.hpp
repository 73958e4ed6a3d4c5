// What the processor offers, detected once per process: family, vendor, the answers of every
// cpuid leaf, feature flags and the time-stamp counter's frequency. The profiler reads the
// time-stamp counter through it when it is usable.
#pragma once

#include <cstdint>
#include <vector>

namespace tolva {

class CpuInfo {
public:
    // Feature flag bits.
    static constexpr int kFpu = 1;
    static constexpr int kTimeStampCounter = 2;
    static constexpr int kSysenter = 4;
    static constexpr int kFxsaveWithSse = 8;
    static constexpr int kSseRuns = 16;

    // Option bits of detection.
    static constexpr int kBuildTable = 1;
    static constexpr int kMeasureFrequency = 2;

    // The frequency assumed when it cannot be measured.
    static constexpr std::int64_t kUnmeasuredFrequency = 100000000;

    // Detects on a thread bound to `processor`, or on the calling thread when it is negative.
    // When the binding fails nothing is detected and every field keeps its initial value.
    CpuInfo(int processor, int options);

    int family() const { return family_; }            // 3 or 4; -1 before (or without) detection
    int vendor_hint() const { return vendor_hint_; }  // 2 for Cyrix by the divide test, else -1
    std::int64_t time_stamp_frequency() const { return time_stamp_frequency_; }
    int flags() const { return flags_; }
    bool has(int flag) const { return (flags_ & flag) != 0; }
    // The vendor number of the leaf-0 text (0 Intel ... 7 Transmeta, -1 unknown); the vendor
    // hint when there is no cpuid table.
    int vendor() const;
    bool has_cpuid_table() const { return !table_.empty(); }
    // The answer of a leaf as EAX, EBX, EDX, ECX, or null when the table has no such leaf.
    const std::uint32_t* leaf(std::uint32_t number) const;

    // The vendor number of a 12-character vendor text.
    static int vendor_from_text(const char* text12);

private:
    void detect(int options);
    void build_table();
    void measure_frequency();

    int family_ = -1;
    int vendor_hint_ = -1;
    std::int64_t time_stamp_frequency_ = 0;
    int flags_ = 0;
    std::uint32_t highest_standard_ = 0;
    std::uint32_t highest_extended_ = 0;
    std::vector<std::uint32_t> table_;  // standard leaves, then extended leaves, four words each
};

// The process's processor information, detected on first use on processor 0 with both options.
const CpuInfo& cpu_info();

// The time-stamp counter now (0 on processors without one).
std::uint64_t read_time_stamp_counter();

}  // namespace tolva
