// Loading animated screen backgrounds.
#include "lyra/gui/background_animation.hpp"

#include "base/logging/log.hpp"

namespace tolva::lyra {

// MESH ANIMATION: the mesh animation and its render handle are not in the project yet. When they
// are, this loads the file with tolva::lyra::a3d::load_animation (report mode 0) and returns a
// BackgroundAnimation that forwards advance, set_position and render to an
// a3d::AnimationRender holding it. Until then an ".a3d" background is reported and not drawn;
// the screen still gets its size from its node's "dimensions".
std::shared_ptr<BackgroundAnimation> load_background_animation(const std::string& path) {
    log_warning.write("Animated background not shown (no mesh animation yet): ").write(path).apply(std::endl);
    return {};
}

}  // namespace tolva::lyra
