// The ".a3d" file: an object stream holding one animation record (version, meshes, named nodes)
// with versioned mesh, morph, material and controller records. The readers refuse what would make
// the model unsafe to draw (indices past their vertices, frame numbers past the frames, texture
// switches past the material's textures, non-finite numbers, counts beyond the data); the writers
// produce the same layouts, so a written animation reads back to the same bytes.
#pragma once

#include <string>

#include "a3d/animation.hpp"
#include "base/streams/object_stream.hpp"

namespace tolva::lyra::a3d {

// The animation record version this program writes.
inline constexpr std::int32_t kAnimationVersion = 1;

// Reads one animation record into an empty animation. Only the factories of the animation's own
// classes are accepted while it reads. A stream error raises tolva::io::Failure.
void read_animation(io::IStream& s, Animation& animation);
void read_mesh(io::IStream& s, Mesh& mesh);

void write_animation(io::OStream& s, const Animation& animation);
void write_mesh(io::OStream& s, const Mesh& mesh);

// Whether a factory name is one an ".a3d" stream may name.
bool is_animation_factory_name(const std::string& name);

}  // namespace tolva::lyra::a3d
