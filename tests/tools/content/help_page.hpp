// How to Play as the help screen builds it from the skin: its picture controls (node, place, and
// the picture each shows) and its text controls (node, box, font and words), and whether two
// pictures show the same first cel, pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/font.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/skin.hpp"

namespace content_test {

struct PageBox {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool overlaps(const PageBox& other) const {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
};

inline std::ostream& operator<<(std::ostream& out, const PageBox& b) {
    return out << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}

struct HelpPicture {
    std::string node;
    PageBox box;
    Lyra::MemoryImage* image = nullptr;
};

struct HelpLabel {
    std::string node;
    PageBox box;
    Lyra::Font* font = nullptr;
    std::wstring words;
    bool centred = false;
};

inline PageBox node_box(tolva::lyra::Skin& skin, const std::string& node) {
    const auto at = skin.position(node);
    const auto size = skin.dimensions(node);
    return {at.x, at.y, size.width, size.height};
}

inline std::vector<HelpPicture> help_pictures(tolva::lyra::Skin& skin) {
    std::vector<HelpPicture> pictures;
    const int count = skin.get_int("menu/help", "pictures_size", 0);
    for (int i = 0; i < count; ++i) {
        const std::string node = "menu/help/picture" + std::to_string(i);
        pictures.push_back({node, node_box(skin, node), dynamic_cast<Lyra::MemoryImage*>(skin.find_image(node))});
    }
    return pictures;
}

inline std::vector<HelpLabel> help_labels(tolva::lyra::Skin& skin) {
    std::vector<HelpLabel> labels;
    const int count = skin.get_int("menu/help", "labels_size", 0);
    for (int i = 0; i < count; ++i) {
        const std::string node = "menu/help/label" + std::to_string(i);
        std::string align;
        skin.try_get_string(node, "align", align);
        labels.push_back({node, node_box(skin, node), skin.font_by_id(node + "/font"),
                          skin.text_exists(node) ? skin.text(node) : std::wstring(), align == "centre"});
    }
    return labels;
}

// The first cels of the two pictures are alike in size and in every pixel.
inline bool same_first_cel(Lyra::MemoryImage* a, Lyra::MemoryImage* b) {
    if (a == nullptr || b == nullptr) return false;
    const int w = a->GetCellWidth(), h = a->GetCellHeight();
    if (w != b->GetCellWidth() || h != b->GetCellHeight()) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a->GetBits()[y * a->GetWidth() + x] != b->GetBits()[y * b->GetWidth() + x]) return false;
    return true;
}

// The page's pictures that show the game's picture `id`.
inline std::vector<HelpPicture> help_pictures_of(tolva::lyra::Skin& skin, const std::string& id) {
    std::vector<HelpPicture> found;
    auto* game = dynamic_cast<Lyra::MemoryImage*>(skin.find_image(id));
    for (const HelpPicture& picture : help_pictures(skin))
        if (same_first_cel(picture.image, game)) found.push_back(picture);
    return found;
}

}  // namespace content_test
