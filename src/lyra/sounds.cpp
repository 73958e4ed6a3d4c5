// Sounds by name over the application's sound manager: a live map of handles swept of finished
// instances before every new sound, and a set of names already reported missing so that a sound
// asked for every frame fills the log with one line, not thousands.
#include "lyra/sounds.hpp"

#include <map>
#include <set>

#include "engine/app/lyra_app_base.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/sound_manager.hpp"
#include "lyra/raise.hpp"

namespace tolva::lyra {
namespace {

// Plays effects through the application's sound manager and passes music calls on to its music
// interface. play_sound turns a file name into a manager name, loads it, starts an instance and
// files it in the live map under a new handle; the stop and instance volume calls look that handle
// up again. An instance in the map still has to be released, and whichever path releases it also
// drops its entry. The manager and music interface are fetched anew for each call, so without an
// application the calls do nothing or return their failure value.
struct SoundState {
    std::map<int, Lyra::SoundInstance*> live;
    int next_handle = 1;
    int next_music_id = 0;
    std::set<std::string> reported_missing;
};

SoundState& state() {
    static SoundState s;
    return s;
}

Lyra::SoundManager* sound_manager() {
    return Lyra::gApplication != nullptr ? Lyra::gApplication->mSoundManager.get() : nullptr;
}

Lyra::MusicInterface* music_interface() {
    return Lyra::gApplication != nullptr ? Lyra::gApplication->mMusicInterface.get() : nullptr;
}

void sweep_finished() {
    auto& live = state().live;
    for (auto it = live.begin(); it != live.end();) {
        if (!it->second->IsPlaying()) {
            it->second->Release();
            // erase returns the next entry; advancing the erased iterator would be undefined. From
            // here on the handle of the finished sound is unknown to the other calls.
            it = live.erase(it);
        } else {
            ++it;
        }
    }
}

// The sound manager's name: folders kept, the extension of the last part dropped.
std::string sound_name_without_extension(std::string name) {
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    const std::size_t slash = name.rfind('\\');
    const std::size_t dot = name.rfind('.');
    // Only a dot after the last separator starts an extension: "ui/click.ogg" gives "ui\click",
    // while "ui.v2/click" keeps its dot and gives "ui.v2\click".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name;
}

int take_handle() {
    int& next = state().next_handle;
    if (next == 0) next = 1;
    const int handle = next;
    // Wraps to 1 before the increment could overflow, which also keeps 0 free as the "nothing
    // started" result.
    next = next == 0x7FFFFFFF ? 1 : next + 1;
    return handle;
}

}  // namespace

int play_sound(const std::string& name, bool loop) {
    Lyra::SoundManager* manager = sound_manager();
    if (manager == nullptr) return 0;
    sweep_finished();
    const std::string sound_name = sound_name_without_extension(name);
    const int id = manager->LoadSoundByName(sound_name);
    if (id < 0) {
        // Never a placeholder file: the data folder is the game's, and a missing sound is only silent.
        if (state().reported_missing.insert(sound_name).second) {
            log_error_("Sound not found, playing silence: " + name);
        }
        return 0;
    }
    Lyra::SoundInstance* instance = manager->GetSoundInstance(id);
    // Leaves before a handle is taken, so a failed start uses up no number.
    if (instance == nullptr) return 0;
    const int handle = take_handle();
    instance->Play(loop, false);
    state().live[handle] = instance;
    return handle;
}

// A sound that ended by itself may already have been swept by a later play_sound; its handle then
// gives false, just like one never issued.
bool stop_sound(int handle) {
    auto& live = state().live;
    const auto it = live.find(handle);
    if (it == live.end()) return false;
    it->second->Stop();
    it->second->Release();
    live.erase(it);
    return true;
}

void set_sound_instance_volume(int handle, double fraction) {
    const auto it = state().live.find(handle);
    if (it != state().live.end()) it->second->SetVolume(fraction);
}

// The argument type picks the overload: an int 1 means one percent, a double 1.0 the full
// fraction. Here 50 is passed on as 0.5.
void set_sound_instance_volume(int handle, int percent) {
    set_sound_instance_volume(handle, static_cast<double>(percent) / 100.0);
}

void set_sound_volume(int percent) {
    if (Lyra::gApplication != nullptr) Lyra::gApplication->SetSfxVolume(static_cast<double>(percent) / 100.0);
}

void set_music_volume(int percent) {
    if (Lyra::gApplication != nullptr) Lyra::gApplication->SetMusicVolume(static_cast<double>(percent) / 100.0);
}

int load_music(const std::string& file, bool* loaded) {
    if (loaded != nullptr) *loaded = false;
    Lyra::MusicInterface* music = music_interface();
    if (music == nullptr) return -1;
    // The id is taken before the load is tried, so a failed load keeps its number: if the first
    // file fails as 0, the next gets 1.
    const int id = state().next_music_id++;
    const bool ok = music->LoadMusic(id, file);
    if (loaded != nullptr) *loaded = ok;
    return id;
}

void unload_music(int id) {
    if (Lyra::MusicInterface* music = music_interface()) music->UnloadMusic(id);
}

bool is_music_playing(int id) {
    Lyra::MusicInterface* music = music_interface();
    return music != nullptr && music->IsPlaying(id);
}

void fade_in_music(int id, double speed) {
    if (Lyra::MusicInterface* music = music_interface()) music->FadeIn(id, 0, speed, true);
}

void fade_out_music(int id, double speed) {
    if (Lyra::MusicInterface* music = music_interface()) music->FadeOut(id, true, speed);
}

void release_all_sounds() {
    for (auto& [handle, instance] : state().live) instance->Release();
    // Clearing the map keeps a later stop_sound from releasing the same instance again.
    state().live.clear();
}

}  // namespace tolva::lyra
