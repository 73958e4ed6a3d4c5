// Loading ".a3d" animations for the screens: the file is read through the archive file system
// (archive members first, then real files), its textures are resolved relative to its folder, and
// a damaged file gives no animation and one logged message instead of an error for the caller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "a3d/animation.hpp"

namespace tolva::lyra::a3d {

// Texture report modes: a log entry, a message box, or nothing.
inline constexpr int kReportToLog = 0;
inline constexpr int kReportInBox = 1;

// Finds the picture of a texture by its path without extension ("folder/name"); null when there
// is none. The layer that owns the skins installs one that asks the skin.
using TextureLookup = std::function<std::shared_ptr<Lyra::Image>(const std::string& path)>;

// Installs the lookup; an empty function puts back the default, which loads the picture file
// (any known extension) through the engine's image loading.
void set_texture_lookup(TextureLookup lookup);
std::shared_ptr<Lyra::Image> load_texture_file(const std::string& path);

// The animation of an ".a3d" file, or empty when the file is missing, cannot be opened, or cannot
// be read (the last logged once, naming the file). Missing textures are reported by `mode`.
std::shared_ptr<Animation> load_animation(const std::string& path, int mode);

// Resolves every material's textures (Part of loading; exposed for animations built in memory).
void load_textures(Animation& animation, const std::string& folder, int mode);

// Forgets which missing textures were already reported (for tests).
void forget_reported_textures();

}  // namespace tolva::lyra::a3d
