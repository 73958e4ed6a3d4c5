// What the processor offers beyond the build's baseline (x86-64 with SSE2), for the few drawing
// loops that have a wider form chosen at run time.
#pragma once

namespace platform {

// Whether the processor has AVX2 and the system saves its 256-bit registers. Asked once.
bool processor_has_avx2();

}  // namespace platform
