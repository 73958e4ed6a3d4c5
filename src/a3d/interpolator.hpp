// Key interpolation of the mesh animations: linear keys of int, float, Vector3 and Quaternion
// (spherical for rotations) and discrete int keys that hold the value of the key at or before a
// time. Keys are kept sorted by time with unique times; the stored key range is read, not derived.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "a3d/quaternion.hpp"
#include "a3d/vector.hpp"
#include "base/objects/object.hpp"

namespace tolva::g {

template <class V>
struct LinearKey {
    V value{};
    float time = 0.0f;
    friend bool operator==(const LinearKey& a, const LinearKey& b) = default;
};

template <class V>
struct DiscreteKey {
    V value{};
    float time = 0.0f;
    friend bool operator==(const DiscreteKey& a, const DiscreteKey& b) = default;
};

// The time-ordered key set shared by both interpolator kinds.
template <class K>
class KeySet {
public:
    // A key at a time already present leaves the set unchanged.
    void insert(const K& key) {
        auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                   [](const K& k, float t) { return k.time < t; });
        if (at != keys_.end() && at->time == key.time) return;
        keys_.insert(at, key);
    }
    void clear() { keys_.clear(); }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    const std::vector<K>& keys() const { return keys_; }

    // The key at or before t (the first key before them all) and the key after it, or null when t
    // lies at or after the last key or before the first. Null pair when empty.
    void around(float t, const K*& a, const K*& b) const {
        a = b = nullptr;
        if (keys_.empty()) return;
        auto after = std::upper_bound(keys_.begin(), keys_.end(), t, [](float t_, const K& k) { return t_ < k.time; });
        if (after == keys_.begin()) {
            a = &keys_.front();
        } else if (after == keys_.end()) {
            a = &keys_.back();
        } else {
            a = &*(after - 1);
            b = &*after;
        }
    }

    friend bool operator==(const KeySet& x, const KeySet& y) = default;

private:
    std::vector<K> keys_;
};

template <class V>
inline V interpolate_linear(const V& a, const V& b, float w) {
    return a + (b - a) * w;
}
template <>
inline math::Vector3<float> interpolate_linear(const math::Vector3<float>& a, const math::Vector3<float>& b, float w) {
    return math::lerp(a, b, w);
}
template <>
inline math::Quaternion<float> interpolate_linear(const math::Quaternion<float>& a, const math::Quaternion<float>& b,
                                                   float w) {
    return math::slerp(a, b, w);
}

template <class K>
class LinearInterpolator;

template <class V>
class LinearInterpolator<LinearKey<V>> : public io::Object {
public:
    using Key = LinearKey<V>;
    // The version words of the body; anything else starts an unversioned body.
    static constexpr std::uint32_t kVersionAdding = 0xFFFFFF00u;
    static constexpr std::uint32_t kVersionReplacing = 0xFFFFFF01u;

    float range_start = FLT_MAX;
    float range_end = FLT_MIN;
    KeySet<Key> keys;

    void add_key(float time, const V& value) { keys.insert(Key{value, time}); }

    // Clamped to the first and last keys; a time equal to a key's time gives that key's value.
    V value(float t) const {
        const Key* a = nullptr;
        const Key* b = nullptr;
        keys.around(t, a, b);
        if (a == nullptr) return V{};
        if (b == nullptr) return a->value;
        const float w = (t - a->time) / (b->time - a->time);
        return interpolate_linear(a->value, b->value, w);
    }
    // For int keys, which the caller blends itself (the morph frames).
    void surrounding_keys(float t, const Key*& a, const Key*& b) const { keys.around(t, a, b); }

    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;

    friend bool operator==(const LinearInterpolator& x, const LinearInterpolator& y) {
        return x.range_start == y.range_start && x.range_end == y.range_end && x.keys == y.keys;
    }
};

template <class K>
class DiscreteInterpolator;

template <>
class DiscreteInterpolator<DiscreteKey<int>> {
public:
    using Key = DiscreteKey<int>;

    float range_start = FLT_MAX;
    float range_end = FLT_MIN;
    KeySet<Key> keys;

    // The value of the key at or before t; before the first key, the first key's; 0 when empty.
    int value(float t) const {
        const Key* a = nullptr;
        const Key* b = nullptr;
        keys.around(t, a, b);
        return a != nullptr ? a->value : 0;
    }

    void save(io::OStream& s) const;
    void load(io::IStream& s);

    friend bool operator==(const DiscreteInterpolator& x, const DiscreteInterpolator& y) = default;
};

using FloatInterpolator = LinearInterpolator<LinearKey<float>>;
using IntInterpolator = LinearInterpolator<LinearKey<int>>;
using Vector3Interpolator = LinearInterpolator<LinearKey<math::Vector3<float>>>;
using QuaternionInterpolator = LinearInterpolator<LinearKey<math::Quaternion<float>>>;
using IntDiscreteInterpolator = DiscreteInterpolator<DiscreteKey<int>>;

extern template class LinearInterpolator<LinearKey<int>>;
extern template class LinearInterpolator<LinearKey<float>>;
extern template class LinearInterpolator<LinearKey<math::Vector3<float>>>;
extern template class LinearInterpolator<LinearKey<math::Quaternion<float>>>;

}  // namespace tolva::g
