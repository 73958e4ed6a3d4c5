// links: zarvok_core
// A player's campaign progress, as the game meets it: the body of the one property of a profile in
// the profiles file. The input is that body (any stored version, 0 to 13), put into a profiles file
// of one player "Ann" whose property record holds it, and loaded by the game's store. What loads is
// saved by the game at the current version and must load back to the same progress.
#include <sstream>
#include <string>

#include "base/streams/object_stream.hpp"
#include "base/objects/ptr_io.hpp"
#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/shared_io.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

using tolva::orx::core::CampaignPlayer;
using tolva::orx::core::Profile;
using tolva::orx::core::Profiles;

namespace {

// The profiles file around a campaign progress body, in the form the game writes it: the profile is
// shared object 2 and its property object 3, as in every file the game writes with one player, so
// the shared results inside the body count on from 4. The two counters after the body take keys no
// body of this size reaches, where the game's writer would have counted on past the body's objects.
constexpr std::uint32_t kPropertyCounterKey = 0x7FFFFF00;
constexpr std::uint32_t kProfileCounterKey = 0x7FFFFF01;

void write_record_start(tolva::io::OStream& out, std::uint32_t key, const char* class_name) {
    out.write_u32(key);
    out.write_u32(0);  // a class not named before in this file: its name follows
    out.write_string(class_name);
}

void write_counter(tolva::io::OStream& out, std::uint32_t key) {
    write_record_start(out, key, tolva::io::kCounterTypeName);
    out.write_u32(4);
    out.write_u32(0);  // the stored use count, always 0
}

std::string profiles_file_around(const std::string& body) {
    std::string profile;
    {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        tolva::io::OStream out(&buffer);
        out.write_i32(0);
        out.write_string("Ann");
        out.write_i32(1);
        out.write_string(tolva::TypeName<CampaignPlayer>::value);
        write_record_start(out, 3, tolva::TypeName<CampaignPlayer>::value);
        out.write_u32(static_cast<std::uint32_t>(body.size()));
        if (!body.empty()) out.write(body.data(), static_cast<std::uint32_t>(body.size()));
        write_counter(out, kPropertyCounterKey);
        profile = buffer.str();
    }
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    tolva::io::OStream out(&buffer);
    out.write_header();
    out.write_i32(0);
    out.write_i32(1);
    write_record_start(out, 2, tolva::TypeName<Profile>::value);
    out.write_u32(static_cast<std::uint32_t>(profile.size()));
    out.write(profile.data(), static_cast<std::uint32_t>(profile.size()));
    write_counter(out, kProfileCounterKey);
    return buffer.str();
}

std::string written_body(const CampaignPlayer& campaign) {
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    tolva::io::OStream out(&buffer);
    campaign.write(out);
    return buffer.str();
}

// The campaign progress of the one profile in the file at `path`; empty when it did not load.
std::shared_ptr<CampaignPlayer> loaded_campaign(const std::string& path, Profiles& store) {
    store.set_file(path.c_str());
    return store.size() == 1 ? store.at(0)->property<CampaignPlayer>() : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolva::orx::core::register_core_factories();
    zarvok_fuzz::clear_scratch();
    const std::string file = profiles_file_around(zarvok_fuzz::as_text(data, size));
    const std::string input = zarvok_fuzz::write_scratch(
        "saves/profiles.dat", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const std::string resaved = zarvok_fuzz::scratch_path("resaved/profiles.dat");

    Profiles store;
    auto campaign = loaded_campaign(input, store);
    if (!campaign) {
        store.set_file("");
        return 0;
    }
    store.set_file(resaved.c_str());  // no file there yet: the store stays as loaded
    if (!store.save()) zarvok_fuzz::fail("campaign progress read from a file could not be saved");
    const std::string body = written_body(*campaign);
    store.set_file("");

    Profiles again;
    auto reloaded = loaded_campaign(resaved, again);
    if (zarvok_fuzz::kept_as_damaged(resaved) || !reloaded)
        zarvok_fuzz::fail("campaign progress the game wrote did not load back");
    if (written_body(*reloaded) != body)
        zarvok_fuzz::fail("campaign progress the game wrote loaded back different");
    again.set_file("");
    return 0;
}
