// links: zarvok_engine_resources
// Resource manifests read to their end or first error, both ways the engine can be given one: a
// file and the same bytes in memory. Both must register the same entries with the same error, the
// result must match the error state, and every grouped entry must be in its kind's map.
#include <string>

#include "engine/resources/resource_manager.hpp"
#include "support/fuzz_support.hpp"

namespace {

std::string describe(const Lyra::ResourceManager& manager) {
    std::string text = manager.GetErrorText() + "\n";
    for (const auto& [group, entries] : manager.GetGroups()) {
        text += group + ":";
        for (const Lyra::ResourceManager::BaseRes* res : entries) {
            const auto& map = res->mType == Lyra::ResourceManager::ResType_Image   ? manager.GetImageMap()
                              : res->mType == Lyra::ResourceManager::ResType_Sound ? manager.GetSoundMap()
                                                                                   : manager.GetFontMap();
            auto found = map.find(res->mId);
            if (found == map.end() || found->second.get() != res)
                zarvok_fuzz::fail("a grouped entry is not the one its map holds");
            text += " " + std::to_string(res->mType) + "/" + res->mId + "=" + res->mPath;
        }
        text += "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("resources.xml", data, size);
    Lyra::ResourceManager from_file(nullptr);
    const bool file_ok = from_file.ReadManifestFile(path);
    Lyra::ResourceManager from_buffer(nullptr);
    const bool buffer_ok = from_buffer.ReadManifestBuffer(zarvok_fuzz::as_text(data, size), path);
    if (file_ok != !from_file.HadError() || buffer_ok != !from_buffer.HadError())
        zarvok_fuzz::fail("the result does not match the recorded error");
    if (from_file.HadError() && from_file.GetErrorText().empty()) zarvok_fuzz::fail("an error without a text");
    if (file_ok != buffer_ok || describe(from_file) != describe(from_buffer))
        zarvok_fuzz::fail("a file and the same bytes in memory read differently");
    int counted = 0;
    for (const auto& [group, entries] : from_file.GetGroups()) counted += from_file.CountGroupEntries(group);
    if (counted > from_file.CountGroupEntries("")) zarvok_fuzz::fail("the groups count more entries than exist");
    return 0;
}
