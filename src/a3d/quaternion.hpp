// Rotations of the mesh animations as quaternions (x, y, z, w; w the scalar part), with the
// shortest-arc spherical interpolation that the transformation controllers key with.
#pragma once

#include <cmath>

namespace tolva::math {

struct Matrix3;

template <typename T>
struct Quaternion {
    T x{};
    T y{};
    T z{};
    T w{};

    Quaternion() = default;
    Quaternion(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    Quaternion conjugate() const { return {-x, -y, -z, w}; }
    Quaternion operator-() const { return {-x, -y, -z, -w}; }
    T dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    // No guard against zero length: a zero quaternion is never keyed.
    void normalize() {
        const T length = std::sqrt(x * x + y * y + z * z + w * w);
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    }

    friend bool operator==(const Quaternion& a, const Quaternion& b) = default;
};

// Shortest-arc slerp; nearly equal rotations are blended linearly, where sin(theta) would lose
// precision. The result is not normalised: the controller that keys with it does that.
template <typename T>
Quaternion<T> slerp(const Quaternion<T>& a, Quaternion<T> b, T t) {
    T d = a.dot(b);
    if (d < T(0)) {
        b = -b;
        d = -d;
    }
    T wa = T(1) - t;
    T wb = t;
    if (T(1) - d > T(0.01)) {
        const T theta = std::acos(d);
        const T s = std::sin(theta);
        wa = std::sin((T(1) - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace tolva::math
