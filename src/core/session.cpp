// The session: logging on, the results table, statistics records, saved-game paths and the check
// of the level catalogue's ids at start.
#include "core/session.hpp"

#include <set>

#include "base/errors/exception.hpp"
#include "base/files/file_system.hpp"
#include "base/logging/log.hpp"
#include "base/streams/object_stream.hpp"
#include "core/campaign_player.hpp"
#include "core/folders.hpp"
#include "core/progress_file.hpp"
#include "core/skin_access.hpp"
#include "core/stream_forms.hpp"
#include "lyra/config_store.hpp"
#include "lyra/player_files.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::core {

// Tables are found by this exact text, also in the saved file, so another value would leave the
// existing entries out of reach.
const std::string results_table_id = "A7CCE641-3829-4cbb-B7FA-0FEA98260907";

namespace {

const char kLastLoggedKey[] = "profiles/@last_logged";
// Length handed to ResultsManager: an eleventh entry pushes the worst one out.
constexpr unsigned kResultsTableLength = 10;

// The channel is built on the first call, so it does not depend on the order in which static
// objects are initialised.
tolva::LogChannel& session_log() {
    static tolva::LogChannel channel("Core.Session_Impl_", 4, 0);
    return channel;
}

// The folder is joined without a separator, so it has to end in one itself. An empty folder gives
// a path relative to the working directory.
std::string results_file_path() {
    const std::string folder = platform::all_users_folder();
    return folder.empty() ? std::string("saves/results.bin") : folder + "saves/results.bin";
}

// The in-game view keeps its autosaves here, one file per player id.
std::string autosave_folder() { return platform::user_data_folder() + "saves/autosave"; }

}  // namespace

// Holds the state behind Session, whose methods read and change these fields directly. Members are
// initialised in the order they are declared, not in the order of the constructor's list.
class Session_Impl_ {
public:
    Session_Impl_(Session* owner, Profiles& profiles)
        : owner_(owner), profiles_(&profiles), levels_(levels_folder()), results_(results_file_path(), kResultsTableLength) {
        // Runs after levels_ and results_ are built, so the catalogue is there to be checked. A
        // throw from here ends the construction, and no session exists over a bad catalogue.
        check_levels_invariant();
    }
    // Virtual because Session deletes a SingleSession_Impl_ through a pointer to this base.
    virtual ~Session_Impl_() = default;

    void check_levels_invariant() const;
    std::string saved_game_path() const;

    // Passed in while the owning Session is still under construction, so the constructor may store
    // it but must not call through it.
    Session* owner_;
    // Not owned; the store must outlive the session.
    Profiles* profiles_;
    // Empty while nobody is logged on.
    std::shared_ptr<Profile> current_profile_;
    Levels levels_;
    ResultsManager results_;
    // Keyed by sub-level id. Adding to a std::map leaves references to other records valid, which
    // matters because player_statistics() hands them out; load_statistics() clears the map and
    // ends them.
    std::map<std::string, Statistics> sub_level_statistics_;
    Statistics statistics_;
    float session_time_ = 0.0f;
};

class SingleSession_Impl_ final : public Session_Impl_ {
public:
    using Session_Impl_::Session_Impl_;
};

// Makes two passes and throws at the first level or id that fails. Missing ids are looked for
// first, since two empty ids would otherwise be reported as duplicates of each other.
void Session_Impl_::check_levels_invariant() const {
    const char kFunction[] = "tolva::orx::core::Session_Impl_::check_levels_invariant";
    session_log().write("Levels invariant check begin").apply(tolva::log_endl);
    session_log().write("Whether to check up all levels have guids").apply(tolva::log_endl);
    for (unsigned i = 0; i < levels_.size(); ++i) {
        const LevelDescriptor& level = levels_.get(i);
        // Counts the level's own id and those of its sub-levels: a level without an id holding two
        // sub-levels without ids gives 3. The message then names the level by its index, as there
        // is no id to show.
        unsigned problems = level.id().empty() ? 1 : 0;
        for (unsigned j = 0; j < level.size(); ++j)
            if (level.get(j).id().empty()) ++problems;
        if (problems > 0)
            tolva::throw_runtime_error(tolva::RaisePoint("Core\\Session_Impl_", __LINE__, kFunction),
                                       "Found " + std::to_string(problems) + " error(s) during loading level: " +
                                           (level.id().empty() ? std::to_string(i) : level.id()));
    }
    session_log().write("Whether to check up guids of levels and sub-levels are unique").apply(tolva::log_endl);
    // One set serves levels and sub-levels alike, so a sub-level may not reuse the id of a level
    // either.
    std::set<std::string> ids;
    for (unsigned i = 0; i < levels_.size(); ++i) {
        const LevelDescriptor& level = levels_.get(i);
        if (!ids.insert(level.id()).second)
            tolva::throw_runtime_error(tolva::RaisePoint("Core\\Session_Impl_", __LINE__, kFunction),
                                       "Guid " + level.id() + " duplicated");
        for (unsigned j = 0; j < level.size(); ++j) {
            const std::string id = level.get(j).id();
            if (!ids.insert(id).second)
                tolva::throw_runtime_error(tolva::RaisePoint("Core\\Session_Impl_", __LINE__, kFunction),
                                           "Guid " + id + " duplicated");
        }
    }
    session_log().write("Levels invariant check end").apply(tolva::log_endl);
}

// An empty result means there is no logged-on player or no campaign progress; callers test for it
// before touching the disk.
std::string Session_Impl_::saved_game_path() const {
    auto campaign = current_profile_ ? current_profile_->property<CampaignPlayer>() : nullptr;
    if (!campaign) return {};
    return autosave_folder() + "/" + campaign->saved_game_name();
}

// ---- Session

Session::Session(std::unique_ptr<Session_Impl_> impl) : impl_(std::move(impl)) {}
// Defined here, where Session_Impl_ is a complete type, because the unique_ptr needs that to
// delete it.
Session::~Session() = default;

Profiles& Session::profiles() { return *impl_->profiles_; }

void Session::set_current_profile(std::shared_ptr<Profile> profile) {
    impl_->current_profile_ = std::move(profile);
    impl_->session_time_ = 0.0f;
    // The parameter has been moved from, so the profile is read through the member from here on.
    const auto& current = impl_->current_profile_;
    if (!current) return;
    tolva::lyra::config_set_string(tolva::lyra::user_config(), kLastLoggedKey, current->name());
    // Progress that already exists is left as it is, and the store is not saved again.
    if (current->property<CampaignPlayer>()) return;
    current->set_property(std::make_shared<CampaignPlayer>());
    impl_->profiles_->save();
}

// Leaves the session time as it stands, unlike set_current_profile() with an empty pointer, which
// sets it to zero.
void Session::reset_current_profile() { impl_->current_profile_.reset(); }
bool Session::has_current_profile() const { return impl_->current_profile_ != nullptr; }
std::shared_ptr<Profile> Session::current_profile() const { return impl_->current_profile_; }

std::string Session::last_profile_name() const {
    return tolva::lyra::config_get_string(tolva::lyra::user_config(), kLastLoggedKey, "");
}

float Session::add_session_time(float seconds) { return impl_->session_time_ += seconds; }
float Session::session_time() const { return impl_->session_time_; }

Levels& Session::levels() { return impl_->levels_; }
const LevelDescriptor& Session::level_descriptor(unsigned index) const { return impl_->levels_.get(index); }

int Session::add_result(const ResultEntry& entry) { return impl_->results_.add(results_table_id, entry); }

std::vector<ResultEntry> Session::best_results(unsigned count) const {
    return impl_->results_.entries(results_table_id, count);
}

std::vector<ResultEntry> Session::shown_best_results(unsigned count) {
    // Asking for one entry is enough to tell whether the table is empty. The defaults go in
    // through add_result(), so they are saved and ranked like played results.
    if (impl_->results_.entries(results_table_id, 1).empty()) add_default_best_results();
    return best_results(count);
}

bool Session::clear_results() { return impl_->results_.clear(); }

// Reads player1, player2 and so on up to the first node without a score: with player1, player2 and
// player4 present, player4 is not reached. The table is not emptied first, so a second call would
// add the same entries again.
void Session::add_default_best_results() {
    const SkinValues& skin = skin_values();
    for (unsigned n = 1;; ++n) {
        const std::string node = "menu/best-results/default/player" + std::to_string(n);
        if (!skin.value_exist_at(node, "score")) return;
        const int score = skin.get_int(node, "score");
        // The node path doubles as the text key of the player's name.
        add_result(ResultEntry(skin_text_narrow(node), std::make_shared<ScoreLevelResult>(score, Stage(0, 0))));
    }
}

bool Session::saved_game_exists() const {
    const std::string path = impl_->saved_game_path();
    return !path.empty() && lyra::player_file_exists(path);
}

void Session::remove_saved_game() {
    const std::string path = impl_->saved_game_path();
    // During demo playback the file stays where it is.
    if (path.empty() || lyra::demo_plays_back() || !platform::path_exists(path)) return;
    // A saved game that cannot be deleted is simply offered again; nothing to report.
    tolva::delete_file(path.c_str());
}

bool Session::keep_saved_game_aside() {
    const std::string path = impl_->saved_game_path();
    return !path.empty() && set_damaged_file_aside(path);
}

Statistics& Session::statistics() { return impl_->statistics_; }

Statistics& Session::player_statistics(const std::string& sub_level_id) {
    return impl_->sub_level_statistics_[std::string(sub_level_id.c_str())];
}

// Writes a byte 0, the game-wide record, the number of sub-level records, then each id with its
// record; load_statistics() relies on this order.
void Session::save_statistics(tolva::io::OStream& out) const {
    out.write_u8(0);
    write_statistics(out, impl_->statistics_);
    out.write_i32(static_cast<std::int32_t>(impl_->sub_level_statistics_.size()));
    for (const auto& [id, record] : impl_->sub_level_statistics_) {
        out.write_string(id);
        write_statistics(out, record);
    }
}

void Session::load_statistics(tolva::io::IStream& in) {
    std::uint8_t version = 0;
    if (!in.read_u8(version) || !read_statistics(in, impl_->statistics_)) return;
    // The old sub-level records go once the game-wide record has been read, so a failure before
    // this point leaves them in place.
    impl_->sub_level_statistics_.clear();
    std::uint32_t count = 0;
    if (!in.read_count(count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id;
        Statistics record;
        in.read_string(id);
        if (!in.ok() || !read_statistics(in, record)) return;
        // Stored after the whole record is read, so a broken one is not added; a repeated id
        // replaces the earlier record.
        impl_->sub_level_statistics_[id] = record;
    }
}

// ---- SingleSession

SingleSession::SingleSession(Profiles& profiles) : Session(std::make_unique<SingleSession_Impl_>(this, profiles)) {}
SingleSession::~SingleSession() = default;

// ---- The statistics file

std::string statistics_file_path() { return platform::all_users_folder() + "saves/stats.dat"; }

bool load_statistics_file(Session& session, const std::string& path) {
    return load_progress_file(path, "statistics", [&](tolva::io::IStream& in) {
        // This byte belongs to the file, and load_statistics() then reads the body's own. The file
        // thus starts with two version bytes, and both this function and save_statistics_file()
        // must keep them.
        std::uint8_t version = 0;
        if (in.read_u8(version)) session.load_statistics(in);
    });
}

bool save_statistics_file(const Session& session, const std::string& path) {
    return save_progress_file(path, "statistics", [&](tolva::io::OStream& out) {
        out.write_u8(0);
        session.save_statistics(out);
    });
}

}  // namespace tolva::orx::core
