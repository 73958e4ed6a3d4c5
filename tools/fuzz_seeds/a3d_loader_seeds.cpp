// Seeds of the ".a3d" loader, written by the a3d maker: an animation with every controller kind
// (node keys, fading, texture sequence, switcher, texture scrolling, morph), with and without the
// stream header, and a small one of a single fixed rectangle.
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
    const auto full = build_animation(parsed(R"(
        mesh
        rect -20 15 20 -15 1
        texture stone.png
        position 0 0 0 0
        position 2 10 5 0
        rotation 0 0
        rotation 2 90
        scale 0 1 1 1
        scale 2 2 2 1
        fade 0 1
        fade 2 0.5
        uv-offset 0 0 0
        uv-offset 2 0.5 0
        uv-scale 0 1 1
        uv-rotation 1 0.5
        mode 2
        mesh
        rect 0 0 10 -10
        textures stone.png glow.png
        sequence 2
        mesh
        color ff80ff80
        textures glow.png stone.png
        switch 0 1
        switch 1 0
        morph 0 -5 5 5 -5
        morph 2 -10 10 10 -10
        node hand 3 4 0
    )"));
    seeds.add("every-controller.a3d", animation_bytes(*full, true));
    seeds.add("every-controller-headerless.a3d", animation_bytes(*full, false));
    const auto plain = build_animation(parsed("mesh\nrect 0 0 4 -4\ntexture a.png\n"));
    seeds.add("one-rectangle.a3d", animation_bytes(*plain, true));
}
