// The frame of a tooltip: nine pieces (four corners, four edges, the centre) cut from one picture
// of the common skin by its border insets, with padding insets for the content, drawn with the
// corners as they are and the edges and centre stretched; mirroring turns the picture over and
// swaps the insets, so a speech-bubble frame can point its tail either way.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace Lyra {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lyra

namespace tolva::lyra {

struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class TooltipFrame {
public:
    // Borders, paddings (each defaulting to its side's border) and picture from the common skin.
    explicit TooltipFrame(const std::string& skin_path);
    ~TooltipFrame();

    // A null picture keeps the pieces already cut.
    void set_image(Lyra::Image* image);
    void draw(Lyra::Graphics* graphics, int width, int height) const;
    void mirror_horizontally();
    void mirror_vertically();

    const Insets& border() const { return border_; }
    const Insets& padding() const { return padding_; }
    bool is_mirrored_horizontally() const { return mirrored_horizontally_; }
    bool is_mirrored_vertically() const { return mirrored_vertically_; }
    const std::string& skin_path() const { return skin_path_; }

    // Left to right: pixel j of each row with pixel width - 1 - j.
    static void flip_image_horizontally(Lyra::MemoryImage& image);
    // Top to bottom: row i with row height - 1 - i.
    static void flip_image_vertically(Lyra::MemoryImage& image);

private:
    enum Piece { left_edge, top_edge, right_edge, bottom_edge, top_left, top_right, bottom_left, bottom_right, centre };
    void cut(Lyra::Image* source);
    // Cuts the source turned over as the mirror flags (already updated) say.
    void cut_mirrored();

    Insets border_;
    Insets padding_;
    Lyra::Image* source_ = nullptr;  // not owned
    std::array<std::unique_ptr<Lyra::MemoryImage>, 9> pieces_;
    std::string skin_path_;
    bool mirrored_horizontally_ = false;
    bool mirrored_vertically_ = false;
};

}  // namespace tolva::lyra
