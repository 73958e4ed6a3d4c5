// Asking the processor once what it offers.
#include "platform/processor.hpp"

namespace platform {

bool processor_has_avx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The check also asks whether the system saves the 256-bit registers.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

bool processor_has_avx512() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // As for AVX2, each feature counts only where the system saves the mask and 512-bit registers.
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512vl") != 0 && processor_has_avx2();
    }();
    return avx512;
#else
    return false;
#endif
}

}  // namespace platform
