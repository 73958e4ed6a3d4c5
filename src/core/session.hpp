// The one object through which the menus and the in-game view reach the game data: who is logged
// on, the level catalogue, the best-results table, the statistics records, the time played since
// logging on, and where the current player's saved game lives.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/levels.hpp"
#include "core/profiles.hpp"
#include "core/results_manager.hpp"
#include "core/statistics.hpp"

namespace tolva::io {
class IStream;
class OStream;
}  // namespace tolva::io

namespace tolva::orx::core {

// The id of the one best-results table the game keeps.
extern const std::string results_table_id;

class Session_Impl_;

class Session {
public:
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Profiles& profiles();
    // Logs the player on (an empty pointer logs off) and restarts the session time. A profile
    // without campaign progress gets a fresh one, and the profiles are saved.
    void set_current_profile(std::shared_ptr<Profile> profile);
    void reset_current_profile();
    bool has_current_profile() const;
    std::shared_ptr<Profile> current_profile() const;
    // The name under "profiles/@last_logged" of the user configuration (written at exit, so the
    // last player is logged on again at the next start), or "" when none was stored.
    std::string last_profile_name() const;

    float add_session_time(float seconds);
    float session_time() const;

    Levels& levels();
    const LevelDescriptor& level_descriptor(unsigned index) const;

    // The entry's place in the best-results table (1-based), or 0 when it did not stay in it.
    int add_result(const ResultEntry& entry);
    std::vector<ResultEntry> best_results(unsigned count) const;
    // The best results as the game shows them: a table no game has entered yet is given the
    // skin's default entries first, so every screen that names a place names the same holder.
    std::vector<ResultEntry> shown_best_results(unsigned count);
    // Adds the skin's default entries "menu/best-results/default/player1", "player2", ...
    void add_default_best_results();
    // Empties the best-results table and rewrites the results file; true when the file is in place.
    bool clear_results();

    // Both need a logged-on player with campaign progress.
    bool saved_game_exists() const;
    void remove_saved_game();
    // A saved game that cannot be read goes aside as ".bak"; true when it did.
    bool keep_saved_game_aside();

    Statistics& statistics();
    // The best record of a sub-level (its id up to the first NUL); made fresh when missing.
    Statistics& player_statistics(const std::string& sub_level_id);
    void save_statistics(tolva::io::OStream& stream) const;
    // Replaces both records; stops quietly at the first entry the stream cannot deliver.
    void load_statistics(tolva::io::IStream& stream);

protected:
    explicit Session(std::unique_ptr<Session_Impl_> impl);

private:
    std::unique_ptr<Session_Impl_> impl_;
};

class SingleSession final : public Session {
public:
    // Sets up the session over the store, which outlives it. A bad level catalogue throws.
    explicit SingleSession(Profiles& profiles);
    ~SingleSession() override;
};

// The statistics file ("saves/stats.dat" in the all-users folder): a version byte 0, then the
// session's statistics body. Loading keeps what was read before any damage (the damaged file is
// kept as ".bak" and the error logged); saving replaces the file atomically and says whether the
// new file is in place.
bool load_statistics_file(Session& session, const std::string& path);
bool save_statistics_file(const Session& session, const std::string& path);
// The default path of that file.
std::string statistics_file_path();

}  // namespace tolva::orx::core
