// Seeds of the ".a3d" loader, written by the a3d maker: its example with one more mesh, so that
// every controller kind appears (node keys, fading, texture sequence, switcher, texture scrolling,
// scaling and turning, morph), with and without the stream header, and a single fixed rectangle.
#include <stdexcept>

#include "a3d_maker.hpp"
#include "seeds.hpp"

namespace {

using namespace zarvok::a3d_maker;

AnimationDescription parsed(const char* text) {
    AnimationDescription d;
    std::string error;
    if (!parse_description(text, d, error)) throw std::runtime_error("a3d seed: " + error);
    return d;
}

}  // namespace

ZARVOK_SEEDS(a3d_loader) {
    // The example and one more mesh that grows while its texture grows and turns.
    const std::string text = std::string(example_description()) +
                             "mesh\nrect 0 0 4 -4\ntexture a.png\nscale 0 1 1 1\nscale 2 2 2 1\n"
                             "uv-scale 0 1 1\nuv-scale 1 2 0.5\nuv-rotation 1 0.5\n";
    const auto full = build_animation(parsed(text.c_str()));
    seeds.add("every-controller.a3d", animation_bytes(*full, true));
    seeds.add("every-controller-headerless.a3d", animation_bytes(*full, false));
    const auto plain = build_animation(parsed("mesh\nrect 0 0 4 -4\ntexture a.png\n"));
    seeds.add("one-rectangle.a3d", animation_bytes(*plain, true));
}
