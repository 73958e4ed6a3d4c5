// Background music from a text playlist (one file name a line), played in order or at random,
// each track faded in and the one before faded out. A track that will not load is passed over
// until every track has had its turn, so a damaged file is never retried on every update.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crt_random.hpp"

namespace tolva::lyra {

// The track names of a playlist's bytes: lines ended by LF, CR LF or CR, blank lines skipped.
std::vector<std::string> parse_playlist(std::string_view bytes);

class Playlist {
public:
    static constexpr double kDefaultFadeSpeed = 0.002;
    // A playlist is a short text; anything larger is not one.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    Playlist();

    // False (nothing changed) when the file cannot be read.
    bool load(const std::string& path);
    // 1 random, 0 in order.
    void set_random(int order) { order_ = order; }
    void seed_random(std::uint32_t seed) { random_.seed(seed); }
    void play();
    // Once per engine update: unloads faded tracks and starts the next when the current ends.
    void update();

    const std::vector<std::string>& tracks() const { return tracks_; }
    int current_music_id() const { return current_id_; }
    int current_track() const { return current_index_; }
    bool is_playing() const { return playing_; }

private:
    void start_next_track();
    // The index after the current one by the playlist's order, among the tracks not failed in
    // this round; -1 when every track has failed.
    int choose_next_index();

    bool playing_ = false;
    int order_ = 0;
    std::vector<std::string> tracks_;
    int current_id_ = -1;
    int current_index_ = -1;
    std::list<int> fading_ids_;
    double fade_in_speed_ = kDefaultFadeSpeed;
    double fade_out_speed_ = kDefaultFadeSpeed;
    std::string path_;
    platform::CrtRandom random_;
    // A round ends when every track has been started or has failed; failures count for one round.
    std::set<int> tried_this_round_;
    std::set<int> failed_this_round_;
    // The tracks whose failure the log has told: a track that cannot be loaded is said once, not
    // at every round that passes over it.
    std::set<int> reported_failed_;
    bool reported_all_failed_ = false;
};

}  // namespace tolva::lyra
