// Writes ".a3d" mesh animations from a short description: a few rectangles with a material
// (one texture or a list), controllers keyed over time (node position, turn and scale, opacity,
// texture sequence or switches, texture scrolling, turning and scaling, morph frames) and named
// nodes. The description is a struct for programs (the content generator) or a small text form
// for the command line; both go through the animation's own writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "a3d/animation.hpp"

namespace zarvok::a3d_maker {

struct Rectangle {
    // Model units, y up; texture coordinates run 0..1 from the top-left corner.
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float z = 0.0f;
};

struct VectorKey {
    float time = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct ValueKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct IndexKey {
    float time = 0.0f;
    int index = 0;
};

struct MorphFrame {
    float time = 0.0f;  // the morph time at which this frame is shown whole
    Rectangle shape;
};

struct MeshDescription {
    Rectangle shape;
    std::uint32_t color = 0xFFFFFFFF;  // packed ARGB of every vertex
    std::string texture;
    std::vector<std::string> textures;  // an animated material when not empty
    float alpha = 1.0f;
    int blend_mode = 0;
    int mode = tolva::g::Controller::kLoop;  // local-time mode of every controller of the mesh
    std::vector<VectorKey> position_keys;
    std::vector<ValueKey> rotation_keys;  // degrees about z (counter-clockwise on screen)
    std::vector<VectorKey> scale_keys;
    std::vector<ValueKey> alpha_keys;
    float sequence_fps = 0.0f;  // > 0: the textures follow each other at this rate
    std::vector<IndexKey> switch_keys;
    float switch_duration = 0.0f;  // the switches' cycle; 0: one second past the last switch
    std::vector<VectorKey> uv_offset_keys;  // x = u, y = v
    std::vector<VectorKey> uv_scale_keys;
    std::vector<ValueKey> uv_rotation_keys;  // radians
    std::vector<MorphFrame> morph_frames;    // a morphing mesh when not empty
};

struct NodeDescription {
    std::string name;
    std::vector<VectorKey> position_keys;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct AnimationDescription {
    std::vector<MeshDescription> meshes;
    std::vector<NodeDescription> nodes;
};

std::unique_ptr<tolva::lyra::a3d::Animation> build_animation(const AnimationDescription& description);

// The file's bytes: the object-stream header (or none, for the oldest readers' form) and the
// animation record.
std::string animation_bytes(const tolva::lyra::a3d::Animation& animation, bool with_header = true);

// Writes the file whole (replacing an old one atomically); false with a reason on failure.
bool write_animation_file(const std::string& path, const tolva::lyra::a3d::Animation& animation, std::string& error);

// The text form, one statement per line ("#" starts a comment):
//   mesh                         starts a mesh; the statements below fill the latest one
//   rect LEFT TOP RIGHT BOTTOM [Z]
//   color AARRGGBB               hexadecimal
//   texture NAME | textures NAME NAME ...
//   alpha A | blend MODE | mode 0|1|2
//   position T X Y Z | rotation T DEGREES | scale T X Y Z | fade T ALPHA
//   sequence FPS | switch T INDEX | switch-duration SECONDS
//   uv-offset T U V | uv-scale T U V | uv-rotation T RADIANS
//   morph T LEFT TOP RIGHT BOTTOM [Z]
//   node NAME X Y Z
bool parse_description(const std::string& text, AnimationDescription& description, std::string& error);

// A description in the text form that uses every kind of controller: a turning, fading, scrolling
// textured rectangle ("stone.png"), a rectangle whose two textures follow each other, one that
// switches textures by keys while it morphs, and a named node "hand". Tests and fuzz seeds start
// from it; it also shows the text form at work.
const char* example_description();

}  // namespace zarvok::a3d_maker
