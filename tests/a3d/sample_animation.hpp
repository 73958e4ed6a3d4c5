// The animation the file and drawing tests share: the a3d maker's example (a turning, fading,
// scrolling textured rectangle, a rectangle whose two textures follow each other, one that switches
// textures by keys while it morphs, and a named node).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "a3d_maker.hpp"

namespace a3d_samples {

inline zarvok::a3d_maker::AnimationDescription sample_description() {
    zarvok::a3d_maker::AnimationDescription d;
    std::string error;
    const bool parsed = zarvok::a3d_maker::parse_description(zarvok::a3d_maker::example_description(), d, error);
    if (!parsed) throw std::runtime_error(error);
    return d;
}

}  // namespace a3d_samples
