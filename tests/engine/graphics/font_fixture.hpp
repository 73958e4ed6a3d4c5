// What the font tests share: an application whose image files are pictures the test hands in
// (counted per load) and whose error boxes are collected, descriptor files written into the
// test's home, and pictures read back as rows of characters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "font_maker/font_descriptor_writer.hpp"
#include "test_support/temp_home.hpp"

namespace font_fixture {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

class FontApp : public Lyra::LyraAppBase {
public:
    ~FontApp() override {
        // The fonts are gone by now; their pictures go with the first cleanup.
        CleanSharedImages();
        Shutdown();
    }
    Lyra::DDImage* LoadImageFile(const std::string& path, bool commitBits) override {
        (void)commitBits;
        const auto found = mPictures.find(Lyra::GetFileName(path, false));
        if (found == mPictures.end()) return nullptr;
        ++mLoads[found->first];
        auto* image = new Lyra::DDImage(nullptr);
        image->SetBits(found->second.argb.data(), found->second.width, found->second.height, true);
        return image;
    }
    void ShowErrorNarrow(const std::string& text) override { mErrors.push_back(text); }

    std::map<std::string, Picture> mPictures;
    std::map<std::string, int> mLoads;
    std::vector<std::string> mErrors;
};

// The descriptor's path in the test's home.
inline std::string WriteDescriptor(const std::string& name, const std::string& bytes) {
    const auto path = test_support::current_home().root() / name;
    test_support::write_file(path, bytes);
    return path.string();
}

inline std::string WriteDescriptor(const std::string& name, const zarvok_font_maker::FontSpec& spec) {
    return WriteDescriptor(name, zarvok_font_maker::DescriptorBytes(spec));
}

// One character per pixel: '.' transparent or white, 'k' black, 'r' red, 'b' blue, '?' other.
inline std::vector<std::string> Rows(Lyra::MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    std::vector<std::string> rows;
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.GetWidth(); ++x) {
            switch (bits[y * image.GetWidth() + x]) {
                case 0x00000000u:
                case 0xFFFFFFFFu: row += '.'; break;
                case 0xFF000000u: row += 'k'; break;
                case 0xFFFF0000u: row += 'r'; break;
                case 0xFF0000FFu: row += 'b'; break;
                default: row += '?'; break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace font_fixture
