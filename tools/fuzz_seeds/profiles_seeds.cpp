// Seeds of the profiles file, saved by the game's store: no players, two players of whom one has
// campaign progress, and two players who share one progress object (copies of a profile share it).
#include <stdexcept>

#include "core/profiles.hpp"
#include "progress_samples.hpp"
#include "seeds.hpp"

namespace {

std::filesystem::path saved_store(const std::filesystem::path& path,
                                  const std::vector<std::shared_ptr<tolva::orx::core::Profile>>& players) {
    tolva::orx::core::Profiles store;
    store.set_file(path.c_str());
    for (const auto& player : players) store.add(player);
    if (!store.save()) throw std::runtime_error("the profiles store did not save " + path.string());
    store.set_file("");
    return path;
}

}  // namespace

ZARVOK_SEEDS(profiles) {
    using tolva::orx::core::Profile;
    seeds.add_file("empty.dat", saved_store(seeds.scratch() / "empty.dat", {}));

    auto ann = std::make_shared<Profile>("Ann");
    ann->set_property(zarvok_seeds::played_campaign());
    seeds.add_file("two-players.dat", saved_store(seeds.scratch() / "two.dat", {ann, std::make_shared<Profile>("Bob")}));

    auto copy = std::make_shared<Profile>(*ann);
    copy->name() = "Ann 2";
    seeds.add_file("shared-progress.dat", saved_store(seeds.scratch() / "shared.dat", {ann, copy}));
}
