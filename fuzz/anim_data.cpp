// links: zarvok_lyra
// A "_anim.dat" frame list as the skin reads it beside an animated image: a file is either
// refused or read whole, never past its end and never with more frames than its size can hold;
// what was read saves and reads back as the same frames.
#include <filesystem>
#include <string>

#include "lyra/animation_data.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tolva::lyra::AnimationOptimizedData;
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("ball_anim.dat", data, size);
    AnimationOptimizedData first;
    if (!first.load(path)) {
        if (first.frame_count() != 0) zarvok_fuzz::fail("a refused file left frames behind");
        return 0;
    }
    if (static_cast<std::size_t>(first.frame_count()) * 25 > size) zarvok_fuzz::fail("more frames than bytes");
    const std::string saved = zarvok_fuzz::scratch_path("saved_anim.dat");
    if (!first.save(saved)) zarvok_fuzz::fail("frames read from a file could not be saved");
    AnimationOptimizedData second;
    if (!second.load(saved)) zarvok_fuzz::fail("a file the program wrote does not load: " + second.error());
    if (second.frame_count() != first.frame_count() || !(second.frame_size() == first.frame_size()))
        zarvok_fuzz::fail("a file the program wrote loads as other data");
    for (int i = 0; i < first.frame_count(); ++i)
        if (!(second.frame(i) == first.frame(i))) zarvok_fuzz::fail("a saved frame reads back otherwise");
    if (!(first.frame(first.frame_count()) == first.frame(-1))) zarvok_fuzz::fail("out-of-range frames differ");
    return 0;
}
