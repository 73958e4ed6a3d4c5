// The keyed copy's move of visible spans into a target's rows, shared by the surface blitters and
// the memory image's blit. A short span moves inline; a long one, where the processor has AVX2 or
// AVX-512, through stores on 64-byte boundaries, so that no store straddles a cache line and every
// line is written by whole stores. Internal to the graphics library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/blit_placement.hpp"
#include "engine/graphics/keyed_spans.hpp"

namespace Lyra {

// n bytes from s to d, the two apart. Spans of pixels, so n is small or long; any n is right.
void CopySpanBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n);

// Moves the spans of a keyed picture that lie in the placement from its pixels (`pixelBytes` each,
// rows `sourcePitch` bytes apart from `source`) into the target's rows (`destPitch` apart from
// `dest`): each span cut to the placement moves whole, and where the placement takes whole rows
// lying back to back in both, rows that show throughout move as one block.
void CopyKeyedSpans(std::uint8_t* dest, std::ptrdiff_t destPitch, int pixelBytes, const Placement& p,
                    const KeyedSpans& spans, const std::uint8_t* source, std::ptrdiff_t sourcePitch);

}  // namespace Lyra
