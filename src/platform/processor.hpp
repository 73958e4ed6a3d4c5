// What the processor offers beyond the build's baseline (x86-64 with SSE2), for the few drawing
// loops that have a wider form chosen at run time.
#pragma once

namespace platform {

// Whether the processor has AVX2 and the system saves its 256-bit registers. Asked once.
bool processor_has_avx2();

// Whether the processor has AVX-512 with byte and word lanes and the 128- and 256-bit forms of its
// instructions (F, BW and VL), and the system saves the 512-bit and mask registers. Asked once.
bool processor_has_avx512();

}  // namespace platform
