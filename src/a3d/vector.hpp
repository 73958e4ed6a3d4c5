// Three- and four-component vectors of the mesh animations (and of the logic's motion triples).
// Plain values of floats; a Vector4 is the row vector that a Matrix4 transforms (v' = v * M).
#pragma once

namespace tolva::math {

template <typename T>
struct Vector3 {
    T x{};
    T y{};
    T z{};

    Vector3() = default;
    Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    void set_x(T v) { x = v; }
    void set_y(T v) { y = v; }
    void set_z(T v) { z = v; }
    void clear() { x = y = z = T{}; }

    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator*=(T k) {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }
    friend Vector3 operator*(Vector3 v, T k) { return v *= k; }
    friend bool operator==(const Vector3& a, const Vector3& b) = default;
};

// a + (b - a) * w, per component.
template <typename T>
Vector3<T> lerp(const Vector3<T>& a, const Vector3<T>& b, T w) {
    return {a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w};
}

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    friend bool operator==(const Vector4& a, const Vector4& b) = default;
};

}  // namespace tolva::math
