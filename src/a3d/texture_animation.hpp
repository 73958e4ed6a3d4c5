// Texture animations of a material: a shared TextureAnimation maps local time to a texture index
// (a sequence at a fixed rate, or a switcher by keys) for the TextureAnimationController; the
// TextureTransformationController scrolls, scales and turns the texture coordinates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "a3d/controller.hpp"
#include "base/objects/factory.hpp"

namespace tolva::lyra::a3d {

class TextureAnimation : public io::Object {
public:
    void save(io::OStream&) const override {}
    void load(io::IStream&) override {}
    virtual int frame_index(float t) const = 0;
    virtual float start_time() const = 0;
    virtual float end_time() const = 0;
};

class TextureSequence final : public TextureAnimation {
public:
    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    int frame_index(float t) const override;
    float start_time() const override { return start; }
    float end_time() const override { return static_cast<float>(count) * period + start; }

    void set_fps(float fps) { period = 1.0f / fps; }
    float fps() const { return 1.0f / period; }

    int count = 0;
    float period = 0.033f;  // seconds per texture
    float start = 0.0f;
};

class TextureSwitcher final : public TextureAnimation {
public:
    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    int frame_index(float t) const override;
    float start_time() const override { return 0.0f; }
    float end_time() const override { return duration; }

    void add_key(float time, int index);
    void clear();

    std::vector<std::string> names;
    // Not stored: the loader sets it to the size of the material's texture list.
    int count = 1;
    g::IntDiscreteInterpolator keys;
    float duration = 999999995904.0f;
};

class TextureAnimationController final : public g::Controller {
public:
    TextureAnimationController() = default;
    TextureAnimationController(const TextureAnimationController&) = default;

    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    void update(float t) override;

    // Shared by copies of the controller.
    std::shared_ptr<TextureAnimation> animation;
};

class TextureTransformationController final : public g::Controller {
public:
    enum Channel { kUOffset, kVOffset, kUScale, kVScale, kRotation, kChannels };

    TextureTransformationController();
    TextureTransformationController(const TextureTransformationController&) = default;

    void save(io::OStream& s) const override;
    void load(io::IStream& s) override;
    void update(float t) override;

    // (u, v) -> ((u - uo - 0.5, v - vo - 0.5) turned by -r and scaled) + (0.5, 0.5).
    math::Matrix4 evaluate(float local) const;
    void update_range();

    g::FloatInterpolator channels[kChannels];
    float defaults[kChannels] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    float key_range_begin = 0.0f;
    float key_range_end = 1.0f;
    math::Matrix4 matrix = math::Matrix4::identity();
};

}  // namespace tolva::lyra::a3d

TOLVA_READABLE_NAME(tolva::lyra::a3d::TextureAnimation, "class tolva::lyra::a3d::TextureAnimation");
TOLVA_READABLE_NAME(tolva::lyra::a3d::TextureSequence, "class tolva::lyra::a3d::TextureSequence");
TOLVA_READABLE_NAME(tolva::lyra::a3d::TextureSwitcher, "class tolva::lyra::a3d::TextureSwitcher");
TOLVA_READABLE_NAME(tolva::lyra::a3d::TextureAnimationController, "class tolva::lyra::a3d::TextureAnimationController");
TOLVA_READABLE_NAME(tolva::lyra::a3d::TextureTransformationController,
                    "class tolva::lyra::a3d::TextureTransformationController");
