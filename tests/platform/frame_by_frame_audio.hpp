// The converter to the mixer's layout written the plain way, a frame at a time, for the tests that
// hold the mixer's block-at-a-time roads to it sample for sample. It follows the same arithmetic in
// the same order: any float that differs shows as a changed sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio_stream.hpp"

namespace platform_test {

// Stereo at `output_rate_hz` from any mono or stereo stream, by linear interpolation.
std::unique_ptr<platform::PcmStream> frame_by_frame_output_stream(std::unique_ptr<platform::PcmStream> source,
                                                                  int output_rate_hz);

}  // namespace platform_test
