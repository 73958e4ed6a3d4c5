// A box on the screen, in pixels: what an animation covers, or where a draw changes it.
#pragma once

namespace tolva::lyra::a3d {

struct Bounds {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    friend bool operator==(const Bounds& a, const Bounds& b) = default;
};

}  // namespace tolva::lyra::a3d
