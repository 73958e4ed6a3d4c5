// links: zarvok_a3d zarvok_a3d_maker
// ".a3d" mesh animations as the screens load them: the file through the loader (header or
// none, every record kind, shared controllers and texture animations), then brought to a few times,
// measured, hit-tested and drawn. What loaded must write, read back and write the same bytes again;
// nothing may escape the loader.
#include <algorithm>
#include <sstream>

#include "a3d/a3d_file.hpp"
#include "a3d/animation_render.hpp"
#include "a3d/loader.hpp"
#include "a3d_maker.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "support/fuzz_support.hpp"

namespace {

using namespace tolva::lyra::a3d;

std::shared_ptr<Lyra::Image> texture() {
    static const std::shared_ptr<Lyra::MemoryImage> image = [] {
        auto made = std::make_shared<Lyra::MemoryImage>(nullptr);
        made->Create(2, 2);
        std::fill(made->GetBits(), made->GetBits() + 4, 0x80FF8040u);
        made->OnPixelsChanged();
        return made;
    }();
    return image;
}

std::string written(const Animation& animation) {
    try {
        return zarvok::a3d_maker::animation_bytes(animation);
    } catch (const std::exception& e) {
        zarvok_fuzz::fail(std::string("a loaded animation could not be written: ") + e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Lyra::SoftwareInitTriangleFillers();
        set_texture_lookup([](const std::string&) { return texture(); });
        return true;
    }();
    (void)ready;
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("anims/input.a3d", data, size);
    std::shared_ptr<Animation> animation;
    try {
        animation = load_animation(path, 2);
    } catch (const std::exception& e) {
        zarvok_fuzz::fail(std::string("the loader let an error escape: ") + e.what());
    }
    if (!animation) return 0;

    const std::string saved = written(*animation);
    Animation again;
    std::stringbuf buffer(saved, std::ios::in | std::ios::binary);
    try {
        tolva::io::IStream s(&buffer);
        s.read_header();
        read_animation(s, again);
    } catch (const std::exception& e) {
        zarvok_fuzz::fail(std::string("an animation the program wrote did not read back: ") + e.what());
    }
    if (written(again) != saved) zarvok_fuzz::fail("an animation the program wrote read back to other bytes");

    AnimationRender handle;
    handle.set_animation(animation);
    handle.set_position(16, 16);
    Lyra::MemoryImage canvas(nullptr);
    canvas.Create(32, 32);
    std::fill(canvas.GetBits(), canvas.GetBits() + 32 * 32, 0u);
    canvas.OnPixelsChanged();
    for (float t : {0.0f, 0.37f, 5.0f}) {
        handle.set_time(t);
        Lyra::Graphics g(&canvas);
        handle.render(&g);
        handle.bounds();
        handle.get_pixel({1, 1});
        handle.is_finished();
    }
    return 0;
}
