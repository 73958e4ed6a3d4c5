// The playlist: reading its lines through the archive-aware file layer, choosing tracks in order
// or at random, and cross-fading them over the application's music interface.
#include "lyra/playlist.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/pak.hpp"
#include "engine/sound/sound_manager.hpp"
#include "lyra/raise.hpp"
#include "lyra/sounds.hpp"
#include "platform/clock.hpp"

namespace tolva::lyra {

// Each pass takes the bytes up to the next CR or LF, then steps over one line ending. In
// "a\r\n\r\nb" the second pass finds end equal to start and adds nothing, giving a and b. Spaces
// are kept, and the last line needs no ending.
std::vector<std::string> parse_playlist(std::string_view bytes) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        if (end > start) names.emplace_back(bytes.substr(start, end - start));
        start = end;
        // Testing CR before LF makes CR LF one ending, while either of them alone still moves
        // start forward.
        if (start < bytes.size() && bytes[start] == '\r') ++start;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return names;
}

Playlist::Playlist() : random_(platform::clock().now_ms()) {}

bool Playlist::load(const std::string& path) {
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char block[4096];
    int got = 0;
    while ((got = PakRead(block, 1, sizeof block, file)) > 0) {
        bytes.append(block, static_cast<std::size_t>(got));
        // Checked after each block, so memory use stays within one block of the limit. No member
        // has been assigned yet, and the old list survives a refusal.
        if (bytes.size() > kMaxFileBytes) {
            PakClose(file);
            log_error_("Playlist is too large to be one: " + path);
            return false;
        }
    }
    PakClose(file);
    path_ = path;
    tracks_ = parse_playlist(bytes);
    // A track already sounding keeps its id and plays on. The position and the sets below hold
    // indices into the old list, so they must be reset with it.
    current_index_ = -1;
    tried_this_round_.clear();
    failed_this_round_.clear();
    reported_failed_.clear();
    reported_all_failed_ = false;
    return true;
}

void Playlist::play() {
    playing_ = true;
    start_next_track();
}

void Playlist::update() {
    // After a round in which every track failed there is no current id, so nothing is retried here
    // until play() is called.
    if (!playing_ || current_id_ == -1) return;
    for (auto it = fading_ids_.begin(); it != fading_ids_.end();) {
        if (!is_music_playing(*it)) {
            unload_music(*it);
            it = fading_ids_.erase(it);
        } else {
            ++it;
        }
    }
    if (!is_music_playing(current_id_)) start_next_track();
}

int Playlist::choose_next_index() {
    const int count = static_cast<int>(tracks_.size());
    // This also catches an empty list (0 >= 0) and ensures that the random branch finds at least
    // one open index, so its remainder never divides by zero.
    if (static_cast<int>(failed_this_round_.size()) >= count) return -1;
    if (order_ == 1) {
        // The same track may come twice in a row, as the random order always allowed.
        std::vector<int> open;
        for (int i = 0; i < count; ++i) {
            if (failed_this_round_.count(i) == 0) open.push_back(i);
        }
        return open[static_cast<std::size_t>(random_.next()) % open.size()];
    }
    int index = current_index_;
    for (int step = 0; step < count; ++step) {
        // With three tracks, -1 leads to 0, 0 to 1, and 2 back to 0. Taking count steps lets the
        // search reach the current track again, last of all.
        index = (index < 0 || index + 1 >= count) ? 0 : index + 1;
        if (failed_this_round_.count(index) == 0) return index;
    }
    return -1;
}

void Playlist::start_next_track() {
    Lyra::SoundManager* sounds = Lyra::gApplication != nullptr ? Lyra::gApplication->mSoundManager.get() : nullptr;
    if (sounds == nullptr || !sounds->Initialized()) return;
    if (current_id_ != -1) {
        fade_out_music(current_id_, fade_out_speed_);
        fading_ids_.push_back(current_id_);
        current_id_ = -1;
    }
    // In random order a repeated track does not enlarge the set, so a round can take more starts
    // than there are tracks.
    if (tried_this_round_.size() >= tracks_.size()) {
        tried_this_round_.clear();
        failed_this_round_.clear();
    }
    // Each pass either starts a track or marks one failed, and the round is not renewed inside the
    // loop, so it ends within the list's size.
    while (!tracks_.empty()) {
        const int index = choose_next_index();
        if (index < 0) {
            if (!reported_all_failed_) log_error_("No track of the playlist can be played: " + path_);
            reported_all_failed_ = true;
            return;
        }
        current_index_ = index;
        tried_this_round_.insert(index);
        bool loaded = false;
        const int id = load_music(tracks_[static_cast<std::size_t>(index)], &loaded);
        if (id < 0) return;
        if (loaded) {
            current_id_ = id;
            fade_in_music(id, fade_in_speed_);
            return;
        }
        // The failed load still gave an id, which is released before the next track is tried.
        unload_music(id);
        failed_this_round_.insert(index);
        if (reported_failed_.insert(index).second)
            log_error_("Music track cannot be loaded, skipped: " + tracks_[static_cast<std::size_t>(index)]);
    }
}

}  // namespace tolva::lyra
