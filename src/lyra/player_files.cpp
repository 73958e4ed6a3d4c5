// The player's files through the application's demo-aware whole-file read.
#include "lyra/player_files.hpp"

#include <fstream>
#include <iterator>

#include "engine/app/lyra_app_base.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra {

// The string is emptied first, so a read refused by the application leaves no old bytes behind.
bool read_player_file(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (Lyra::LyraAppBase* app = Lyra::gApplication) {
        Lyra::Buffer buffer;
        if (!app->ReadBufferFromFile(path, buffer, false)) return false;
        // A null data pointer after a successful read counts as an empty file: the result is true
        // and the string stays empty.
        if (const std::uint8_t* data = buffer.GetData())
            bytes.assign(reinterpret_cast<const char*>(data), buffer.GetDataLength());
        return true;
    }
    // Tools and tests without an application read the disk as it is.
    return read_file_as_it_is(path, bytes);
}

bool read_file_as_it_is(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::ifstream in(platform::resolve_path(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool player_file_exists(const std::string& path) {
    // The disk is not asked during a playback; the false only fills the variable that is then
    // handed to SyncDemoBool.
    bool exists = !demo_plays_back() && platform::path_exists(path);
    if (Lyra::LyraAppBase* app = Lyra::gApplication) app->SyncDemoBool(exists);
    return exists;
}

bool demo_plays_back() {
    // Without an application no demo can play, so the answer is false.
    const Lyra::LyraAppBase* app = Lyra::gApplication;
    return app != nullptr && app->mPlayingDemo;
}

}  // namespace tolva::lyra
