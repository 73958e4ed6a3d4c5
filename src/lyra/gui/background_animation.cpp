// Loading animated screen backgrounds.
#include "lyra/gui/background_animation.hpp"

#include "base/logging/log.hpp"

namespace tolva::lyra {

// MESH ANIMATION: the mesh animation is not in this library's reach yet. When it is, this loads
// the file with tolva::lyra::a3d::load_animation (a3d/loader.hpp, report mode 0) and returns a
// BackgroundAnimation that forwards has_animation, advance, set_position and render to an
// a3d::AnimationRender (a3d/animation_render.hpp) holding it. Until then an ".a3d" background is
// reported and not drawn; the screen still gets its size from its node's "dimensions".
std::shared_ptr<BackgroundAnimation> load_background_animation(const std::string& path) {
    log_warning.write("Animated background not shown (no mesh animation yet): ").write(path).apply(std::endl);
    return {};
}

}  // namespace tolva::lyra
