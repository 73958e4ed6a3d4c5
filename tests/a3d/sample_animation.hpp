// The animation the file and drawing tests share, written by the a3d maker: a turning, fading,
// scrolling textured rectangle, a rectangle whose two textures follow each other, one that switches
// textures by keys while it morphs, and a named node.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "a3d_maker.hpp"

namespace a3d_samples {

inline zarvok::a3d_maker::AnimationDescription sample_description() {
    zarvok::a3d_maker::AnimationDescription d;
    std::string error;
    const bool parsed = zarvok::a3d_maker::parse_description(R"(
        mesh                      # turns, fades and scrolls
        rect -20 15 20 -15 1
        texture stone.png
        position 0 0 0 0
        position 2 10 5 0
        rotation 0 0
        rotation 2 90
        fade 0 1
        fade 2 0.5
        uv-offset 0 0 0
        uv-offset 2 0.5 0
        mode 2
        mesh                      # two textures in turn
        rect 0 0 10 -10
        textures stone.png glow.png
        sequence 2
        mesh                      # switches while it morphs
        color ff80ff80
        textures glow.png stone.png
        switch 0 1
        switch 1 0
        morph 0 -5 5 5 -5
        morph 2 -10 10 10 -10
        node hand 3 4 0
    )", d, error);
    if (!parsed) throw std::runtime_error(error);
    return d;
}

}  // namespace a3d_samples
