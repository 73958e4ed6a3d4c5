// What the resource manager's tests share: a bare application (no window, no display) whose shared
// images decode real files from a fresh current folder, a sound manager that records what it is
// asked, and helpers to write pictures and read manifests from text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/resource_manager.hpp"
#include "engine/sound/sound_manager.hpp"
#include "pak_fixture.hpp"

namespace resource_test {

// Sound ids handed out from 0; files named in `missing` fail to load.
class RecordingSoundManager : public Lyra::SoundManager {
public:
    bool Initialized() override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSound(int id, const std::string& name) override {
        if (missing.count(name) != 0) return false;
        loaded[id] = name;
        return true;
    }
    void ReleaseSound(int id) override {
        loaded.erase(id);
        released.push_back(id);
    }
    void SetVolume(double) override {}
    bool SetBaseVolume(int id, double volume) override {
        volumes[id] = volume;
        return true;
    }
    bool SetBasePan(int id, int pan) override {
        pans[id] = pan;
        return true;
    }
    Lyra::SoundInstance* GetSoundInstance(int) override { return nullptr; }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void SetCooperativeWindow(platform::WindowId, bool) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override {
        for (int id = 0; id < freeIds; ++id)
            if (loaded.count(id) == 0) return id;
        return -1;
    }
    int GetNumSounds() override { return static_cast<int>(loaded.size()); }

    int freeIds = Lyra::SoundManager::kMaxSoundIds;
    std::map<int, std::string> loaded;
    std::map<int, double> volumes;
    std::map<int, int> pans;
    std::vector<int> released;
    std::map<std::string, bool> missing;
};

class ResourceTest : public pak_test::InTempFolder {
protected:
    void SetUp() override {
        pak_test::InTempFolder::SetUp();
        app = std::make_unique<Lyra::LyraAppBase>();
        auto recorder = std::make_unique<RecordingSoundManager>();
        sounds = recorder.get();
        app->mSoundManager = std::move(recorder);
        manager = std::make_unique<Lyra::ResourceManager>(app.get());
    }
    void TearDown() override {
        manager.reset();
        // The pictures nobody refers to any more go as in the application's next update.
        app->CleanSharedImages();
        app.reset();
        pak_test::InTempFolder::TearDown();
    }

    // A picture of the given pixels as a PNG file under the current folder.
    void Picture(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels) {
        ImageLib::Image image(width, height);
        image.mBits = pixels;
        Write(name, "");
        ASSERT_TRUE(ImageLib::WritePNG((mFolder / name).string(), image)) << ImageLib::GetLastError();
    }
    void Flat(const std::string& name, int width, int height, std::uint32_t pixel) {
        Picture(name, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel));
    }

    bool Manifest(const std::string& body) {
        return manager->ReadManifestBuffer("<ResourceManifest>\n" + body + "</ResourceManifest>\n", "res.xml");
    }

    std::unique_ptr<Lyra::LyraAppBase> app;
    RecordingSoundManager* sounds = nullptr;
    std::unique_ptr<Lyra::ResourceManager> manager;
};

}  // namespace resource_test
