// Float points and vectors in the engine's 2D space, as the matrix code transforms them.
#pragma once

namespace Lyra {

struct FPoint {
    float mX = 0;
    float mY = 0;
};

struct FVector3 {
    float mX = 0;
    float mY = 0;
    float mZ = 0;
};

}  // namespace Lyra
