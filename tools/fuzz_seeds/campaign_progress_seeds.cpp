// Seeds of campaign progress bodies, one per stored version (0 to 13) and a fresh player's. Each
// body is written inside a real profiles file by the game's store, so the identities of the shared
// results in it are those the target's surrounding file gives, and then cut out of that file.
// Version 13 is the game's own writer; the older layouts are written field by field here with the
// game's stream forms, in the order the reader takes them.
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <typeinfo>

#include "base/streams/object_stream.hpp"
#include "core/profiles.hpp"
#include "core/shared_io.hpp"
#include "core/stream_forms.hpp"
#include "progress_samples.hpp"
#include "seeds.hpp"

namespace {

using namespace tolva::orx::core;

// Campaign progress as an older game stored it.
class OlderCampaignBody final : public ProfileProperty {
public:
    OlderCampaignBody(std::int32_t version, std::shared_ptr<CampaignPlayer> sample)
        : version_(version), c_(std::move(sample)) {}
    void load(tolva::io::IStream&) override {}
    void save(tolva::io::OStream& out) const override {
        const std::int32_t v = version_;
        out.write_i32(v);
        if (v <= 8) {
            if (v >= 2) write_results(out);
            out.write_string("dropped");
            if (v >= 1) out.write_bool(c_->show_help());
            if (v >= 3) out.write_string(c_->guid());
            if (v >= 4) write_saved(out, 0);
            if (v >= 5) write_carry(out);
            if (v >= 6) write_statistics(out, c_->sub_level_statistics[0]);
            if (v >= 7) write_statistics(out, c_->best_statistics);
            if (v >= 8) out.write_string("dropped too");
            return;
        }
        write_results(out);
        out.write_bool(c_->show_help());
        out.write_string(c_->guid());
        if (v == 9) {
            write_saved(out, 0);
            write_carry(out);
            write_statistics(out, c_->sub_level_statistics[0]);
            write_statistics(out, c_->best_statistics);
            write_stage(out, current_stage(0));
            out.write_u32(c_->highest_level());
            return;
        }
        for (unsigned m = 0; m < CampaignPlayer::kModes; ++m) {
            write_saved(out, m);
            write_statistics(out, c_->sub_level_statistics[m]);
            write_stage(out, current_stage(m));
        }
        write_carry(out);
        write_statistics(out, c_->best_statistics);
        out.write_u32(c_->highest_level());
        out.write_i32(static_cast<std::int32_t>(c_->sub_level_bests().size()));
        for (const auto& [key, record] : c_->sub_level_bests()) {
            out.write_string(key);
            write_statistics(out, record);
        }
        out.write_u32(c_->mode);
        out.write_bool(c_->campaign_finished);
        if (v < 11) return;
        for (unsigned kind = 0; kind < CampaignPlayer::kMedalKinds; ++kind)
            for (unsigned grade = 0; grade < CampaignPlayer::kMedalGrades; ++grade)
                out.write_u32(c_->medal_wins({kind, grade}));
        if (v < 12) return;
        for (const auto& counters : c_->medal_counters) {
            out.write_u8(0);
            out.write_u32(counters.catching_bonuses);
            out.write_u32(counters.zarvoks_destroying_global);
            out.write_u32(counters.completing_sublevels);
            out.write_bool(counters.need_medal_without_loose_life);
            out.write_bool(counters.need_medal_without_continue);
            out.write_i32(static_cast<std::int32_t>(counters.quick_complete_sublevels.size()));
            for (std::uint32_t value : counters.quick_complete_sublevels) out.write_u32(value);
        }
    }

private:
    void write_results(tolva::io::OStream& out) const {
        out.write_i32(static_cast<std::int32_t>(c_->results().size()));
        for (const auto& [key, result] : c_->results()) {
            out.write_string(key);
            tolva::io::write_shared_level_result(out, result);
        }
    }
    void write_saved(tolva::io::OStream& out, unsigned m) const {
        out.write_u32(c_->saved_score[m]);
        write_stage(out, c_->saved_stage[m]);
    }
    void write_carry(tolva::io::OStream& out) const {
        const std::uint32_t mode = c_->mode;
        c_->mode = 0;  // the carry reads as valid only in the campaign
        out.write_bool(c_->carry_valid());
        c_->mode = mode;
        out.write_u8(0);
        out.write_i32(c_->carry().lives);
        out.write_i32(c_->carry().coins);
        out.write_i32(c_->carry().score);
        out.write_i32(static_cast<std::int32_t>(c_->carry().letters.size()));
        if (!c_->carry().letters.empty())
            out.write(c_->carry().letters.data(), static_cast<std::uint32_t>(c_->carry().letters.size()));
    }
    Stage current_stage(unsigned m) const {
        const std::uint32_t mode = c_->mode;
        c_->mode = m;
        const Stage stage = c_->current_stage();
        c_->mode = mode;
        return stage;
    }

    std::int32_t version_;
    std::shared_ptr<CampaignPlayer> c_;
};

// The body of the one campaign progress record in a profiles file: the bytes after the length word
// that follows the record's class name (the name's first appearance is the property's key).
std::string body_in(const std::string& file) {
    const std::string name = tolva::TypeName<CampaignPlayer>::value;
    const std::size_t key = file.find(name);
    const std::size_t record = key == std::string::npos ? key : file.find(name, key + name.size());
    if (record == std::string::npos || record + name.size() + 4 > file.size())
        throw std::runtime_error("no campaign progress record in the written profiles file");
    std::uint32_t length = 0;
    std::memcpy(&length, file.data() + record + name.size(), 4);  // little-endian, as the file is
    const std::size_t start = record + name.size() + 4;
    if (length > file.size() - start) throw std::runtime_error("a campaign progress record runs past its file");
    return file.substr(start, length);
}

std::string body_written_as(const std::filesystem::path& path, std::shared_ptr<ProfileProperty> progress) {
    {
        Profiles store;
        store.set_file(path.c_str());
        auto player = std::make_shared<Profile>("Ann");
        player->properties()[tolva::TypeName<CampaignPlayer>::value] = std::move(progress);
        store.add(player);
        if (!store.save()) throw std::runtime_error("the profiles store did not save " + path.string());
        store.set_file("");
    }
    std::ifstream in(path, std::ios::binary);
    return body_in(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace

ZARVOK_SEEDS(campaign_progress) {
    register_core_factories();
    tolva::register_readable_name(typeid(OlderCampaignBody), tolva::TypeName<CampaignPlayer>::value);
    const auto sample = zarvok_seeds::played_campaign();
    for (std::int32_t v = 0; v < CampaignPlayer::kVersion; ++v) {
        const std::string name = "version-" + std::string(v < 10 ? "0" : "") + std::to_string(v);
        seeds.add(name, body_written_as(seeds.scratch() / (name + ".dat"), std::make_shared<OlderCampaignBody>(v, sample)));
    }
    seeds.add("version-13", body_written_as(seeds.scratch() / "version-13.dat", sample));
    seeds.add("version-13-fresh", body_written_as(seeds.scratch() / "fresh.dat", std::make_shared<CampaignPlayer>()));
}
