// The readable names under which the interpolators travel in object streams (as stored in ".a3d"
// files). The model's own classes name themselves in animation.hpp and texture_animation.hpp.
#pragma once

#include "a3d/interpolator.hpp"
#include "base/objects/factory.hpp"

TOLVA_READABLE_NAME(tolva::g::FloatInterpolator, "class tolva::g::LinearInterpolator<struct tolva::g::LinearKey<float> >");
TOLVA_READABLE_NAME(tolva::g::Vector3Interpolator,
                    "class tolva::g::LinearInterpolator<struct tolva::g::LinearKey<class tolva::math::Vector3<float> > >");
TOLVA_READABLE_NAME(tolva::g::QuaternionInterpolator,
                    "class tolva::g::LinearInterpolator<struct tolva::g::LinearKey<class tolva::math::Quaternion<float> > >");
