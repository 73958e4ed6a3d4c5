// A stage's own pictures (its background and its sprites), read when the stage is built. One that
// cannot be read fails the build, naming the file, as a missing way file does: a stage drawn
// without its background would show the screens before it through the playfield.
#pragma once

#include <memory>
#include <string>

namespace Lyra {
class Image;
}

namespace tolva::orx::gui {

// The picture at the game's path ("data/Gui/Backgrounds/level02_1.png", or a sprite's name without
// its extension), read afresh; throws std::runtime_error naming the file and why when it does not
// read. kind says what it is to the player ("background", "sprite").
std::shared_ptr<Lyra::Image> read_stage_picture(const std::string& path, const char* kind);

}  // namespace tolva::orx::gui
