// Reading, cutting, drawing and mirroring the nine-piece tooltip frame.
#include "lyra/gui/tooltip_frame.hpp"

#include <algorithm>
#include <utility>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/gui/image_drawing.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

// The border is read before the padding because each padding side falls back to its border side: a
// left border of 12 with no left padding given makes the padding 12 too. An empty path loads no
// picture, so no pieces are cut.
TooltipFrame::TooltipFrame(const std::string& skin_path) : skin_path_(skin_path) {
    Skin& common = common_skin();
    const std::string border = skin_path + "/border";
    const std::string padding = skin_path + "/padding";
    border_ = {common.get_int(border, "left", 0), common.get_int(border, "top", 0), common.get_int(border, "right", 0),
               common.get_int(border, "bottom", 0)};
    padding_ = {common.get_int(padding, "left", border_.left), common.get_int(padding, "top", border_.top),
                common.get_int(padding, "right", border_.right), common.get_int(padding, "bottom", border_.bottom)};
    source_ = skin_path.empty() ? nullptr : common.load_image(skin_path);
    if (source_ != nullptr) cut(source_);
}

TooltipFrame::~TooltipFrame() = default;

void TooltipFrame::set_image(Lyra::Image* image) {
    source_ = image;
    if (image != nullptr) cut(image);
}

// Splits the picture by the current border_, so the insets must already match the way the picture
// is turned. A 64 by 48 picture with borders 10, 8, 12, 6 (left, top, right, bottom) gives a
// centre at (10, 8) of 42 by 34 and a right edge at x 52, 12 wide.
void TooltipFrame::cut(Lyra::Image* source) {
    const int w = source->GetWidth();
    const int h = source->GetHeight();
    const int l = border_.left;
    const int t = border_.top;
    const int r = border_.right;
    const int b = border_.bottom;
    // The order must follow the Piece enum, since draw picks pieces by its values.
    const Lyra::Rect rects[9] = {
        {0, t, l, h - t - b},     {l, 0, w - l - r, t},         {w - r, t, r, h - t - b},
        {l, h - b, w - l - r, b}, {0, 0, l, t},                 {w - r, 0, r, t},
        {0, h - b, l, b},         {w - r, h - b, r, b},         {l, t, w - l - r, h - t - b},
    };
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Lyra::Rect& rect = rects[i];
        // Borders wider than the picture leave that piece out rather than make a picture of a
        // negative size.
        if (rect.mWidth <= 0 || rect.mHeight <= 0) {
            // The reset also drops a piece left from an earlier cut, which would otherwise still
            // be drawn.
            pieces_[i].reset();
            continue;
        }
        auto piece = std::make_unique<Lyra::MemoryImage>();
        piece->Create(rect.mWidth, rect.mHeight);
        piece->Clear();
        Lyra::Graphics graphics(piece.get());
        graphics.DrawImage(source, 0, 0, rect);
        // Each piece holds its own copy of the pixels, so the source is not needed once the cut is
        // done.
        pieces_[i] = std::move(piece);
    }
}

// Draws from (0, 0) of the given graphics. The right-hand corners are placed by the width of the
// top right piece and the lower ones by the height of the bottom left piece; a missing piece
// counts as 0.
void TooltipFrame::draw(Lyra::Graphics* graphics, int w, int h) const {
    auto size_of = [](const std::unique_ptr<Lyra::MemoryImage>& piece, bool width) {
        if (piece == nullptr) return 0;
        return width ? piece->GetWidth() : piece->GetHeight();
    };
    const int tr_w = size_of(pieces_[top_right], true);
    const int bl_h = size_of(pieces_[bottom_left], false);
    const int l = border_.left;
    const int t = border_.top;
    const int r = border_.right;
    const int b = border_.bottom;
    draw_image_at(pieces_[top_left].get(), graphics, 0, 0);
    draw_image_at(pieces_[top_right].get(), graphics, w - tr_w, 0);
    draw_image_at(pieces_[bottom_left].get(), graphics, 0, h - bl_h);
    draw_image_at(pieces_[bottom_right].get(), graphics, w - tr_w, h - bl_h);
    // Rectangles of no or negative size draw nothing.
    auto stretch = [&](Piece piece, int x, int y, int width, int height) {
        // In a tooltip narrower than its side borders together, say 20 with borders of 12 and 12,
        // the middle width is -4, so the top, bottom and centre are skipped and only the corners
        // and any side edges remain.
        if (width > 0 && height > 0) draw_image_stretched(pieces_[piece].get(), graphics, x, y, width, height);
    };
    stretch(left_edge, 0, t, l, h - t - b);
    stretch(top_edge, l, 0, w - l - r, t);
    stretch(right_edge, w - r, t, r, h - t - b);
    stretch(bottom_edge, l, h - b, w - l - r, b);
    stretch(centre, l, t, w - l - r, h - t - b);
}

void TooltipFrame::flip_image_horizontally(Lyra::MemoryImage& image) {
    std::uint32_t* bits = image.GetBits();
    const int width = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * width;
        // Stopping at half the width keeps pairs from being swapped back. With a width of 5,
        // pixels 0 and 4 and then 1 and 3 change places, and pixel 2 stays.
        for (int j = 0; j < width / 2; ++j) std::swap(row[j], row[width - 1 - j]);
    }
    // The pixels were changed directly through GetBits, so the image must be told.
    image.OnPixelsChanged();
}

void TooltipFrame::flip_image_vertically(Lyra::MemoryImage& image) {
    std::uint32_t* bits = image.GetBits();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Whole rows are swapped, so the order within a row is kept; with an odd height the middle row
    // stays where it is.
    for (int i = 0; i < height / 2; ++i) {
        std::swap_ranges(bits + static_cast<std::ptrdiff_t>(i) * width, bits + static_cast<std::ptrdiff_t>(i + 1) * width,
                         bits + static_cast<std::ptrdiff_t>(height - 1 - i) * width);
    }
    image.OnPixelsChanged();
}

// Needs a non-null source_, which both callers check. The flips work in place, so they are done on
// a copy: source_ is not owned, and later mirroring starts from it again. The copy can be local
// because cut copies the pixels out.
void TooltipFrame::cut_mirrored() {
    Lyra::MemoryImage copy;
    copy.Create(source_->GetWidth(), source_->GetHeight());
    copy.Clear();
    Lyra::Graphics graphics(&copy);
    graphics.DrawImage(source_, 0, 0);
    if (mirrored_vertically_) flip_image_vertically(copy);
    if (mirrored_horizontally_) flip_image_horizontally(copy);
    cut(&copy);
}

void TooltipFrame::mirror_horizontally() {
    std::swap(padding_.left, padding_.right);
    // The insets are swapped before the cut, which reads border_: with left 20 and right 8, the 20
    // pixel strip lies on the right of the turned picture, and border_.right must be 20 to cut it
    // whole.
    std::swap(border_.left, border_.right);
    mirrored_horizontally_ = !mirrored_horizontally_;
    // The picture is turned over from the source as loaded, as the flags now say, so mirroring
    // twice gives the first frame back.
    if (source_ != nullptr) cut_mirrored();
}

void TooltipFrame::mirror_vertically() {
    std::swap(padding_.top, padding_.bottom);
    std::swap(border_.top, border_.bottom);
    mirrored_vertically_ = !mirrored_vertically_;
    // Without a picture only the insets and the flag change. The horizontal flag is left alone,
    // and cut_mirrored applies both, so the two directions combine.
    if (source_ != nullptr) cut_mirrored();
}

}  // namespace tolva::lyra
