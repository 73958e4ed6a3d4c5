// Seeds of the level catalogue: the files of the target's fixed tree, in its order, joined at the
// 0xFF byte. A full catalogue of two levels, a one-level one, and one that names a missing file.
#include "level_xml.hpp"
#include "seeds.hpp"

namespace zarvok_seeds {

XmlAttributes full_sub_level(const std::string& id, const std::string& graphics, int ways);
XmlAttributes full_graphics(const std::string& frame_file);
XmlAttributes frame_sprites();

namespace {

std::string level_description(const std::string& id, const std::vector<std::string>& sub_level_files) {
    XmlAttributes a = {{"file/level", "id", id}};
    for (std::size_t n = 0; n < sub_level_files.size(); ++n)
        a.emplace_back("file/level/sub-levels", "sub-level" + std::to_string(n) + "-file", sub_level_files[n]);
    return level_xml(a);
}

std::string plain_sub_level(const std::string& id, const std::string& graphics) {
    return level_xml({{"file/sub-level", "id", id},
                      {"file/sub-level", "graphics_settings", graphics},
                      {"file/sub-level/settings", "storage", "3"}});
}

}  // namespace
}  // namespace zarvok_seeds

using namespace zarvok_seeds;

// The tree's files, in the target's order: graphics g.xml, frame.xml, alpha's description, s0,
// s1, Beta's description, s0, graphics h.xml.
ZARVOK_SEEDS(level_catalogue) {
    const std::string frame = level_xml(frame_sprites());
    seeds.add("two-levels", joined_files({
                                level_xml(full_graphics("frame.xml")),
                                frame,
                                level_description("L-alpha", {"s0.xml", "s1.xml"}),
                                level_xml(full_sub_level("S-alpha-0", "g.xml", 1)),
                                plain_sub_level("S-alpha-1", "h.xml"),
                                level_description("L-beta", {"s0.xml"}),
                                level_xml(full_sub_level("S-beta-0", "h.xml", 2)),
                                level_xml({{"file/sub-level/settings/frame", "file", "frame.xml"}}),
                            }));
    seeds.add("one-level", joined_files({
                               level_xml({{"file/sub-level/settings/frame", "file", "frame.xml"}}),
                               level_xml({{"file/sub-level", "id", ""}}),
                               level_description("L-1", {"s0.xml"}),
                               plain_sub_level("S-1", "g.xml"),
                           }));
    seeds.add("missing-sub-level", joined_files({
                                       level_xml({{"file/sub-level/settings/frame", "file", "frame.xml"}}),
                                       "",
                                       level_description("L-1", {"s0.xml", "s1.xml"}),
                                       plain_sub_level("S-1", "g.xml"),
                                   }));
}
