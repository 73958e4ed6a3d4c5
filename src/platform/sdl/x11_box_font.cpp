// Measuring text in the font of SDL's X11 message boxes.
#include "platform/sdl/x11_box_font.hpp"

#include <X11/Xlib.h>

#include <algorithm>
#include <string>

#include "platform/sdl/x11_display_loss.hpp"

namespace platform::sdl {
namespace {

// The font set SDL 2's X11 message box asks for (it measures and draws its lines with it in UTF-8).
constexpr const char* kBoxFontSet = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
// Without the font: wider than any character of a 12-point font is on average, and SDL's own
// line step for it, so that an estimate errs on the side of a narrower box.
constexpr int kEstimatedCharacterWidth = 11;
constexpr int kEstimatedLineHeight = 24;
// SDL puts two pixels between the lines it draws.
constexpr int kLineGap = 2;

}  // namespace

struct X11BoxFont::Impl {
    ::Display* display = nullptr;
    XFontSet font_set = nullptr;
};

X11BoxFont::X11BoxFont() : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(nullptr);
    if (impl_->display == nullptr) return;
    outlive_loss_of(impl_->display);
    char** missing = nullptr;
    int missing_count = 0;
    char* default_text = nullptr;
    impl_->font_set = XCreateFontSet(impl_->display, kBoxFontSet, &missing, &missing_count, &default_text);
    if (missing != nullptr) XFreeStringList(missing);
}

X11BoxFont::~X11BoxFont() {
    if (impl_->font_set != nullptr) XFreeFontSet(impl_->display, impl_->font_set);
    if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

bool X11BoxFont::is_open() const { return impl_->font_set != nullptr; }

int X11BoxFont::width(std::string_view text) const {
    if (!is_open()) {
        const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        return static_cast<int>(characters) * kEstimatedCharacterWidth;
    }
    XRectangle ink{};
    XRectangle logical{};
    Xutf8TextExtents(impl_->font_set, text.data(), static_cast<int>(text.size()), &ink, &logical);
    return logical.width;
}

int X11BoxFont::line_height() const {
    if (!is_open()) return kEstimatedLineHeight;
    const XFontSetExtents* extents = XExtentsOfFontSet(impl_->font_set);
    return extents->max_logical_extent.height + kLineGap;
}

int X11BoxFont::screen_width() const { return impl_->display != nullptr ? DisplayWidth(impl_->display, DefaultScreen(impl_->display)) : 0; }

int X11BoxFont::screen_height() const {
    return impl_->display != nullptr ? DisplayHeight(impl_->display, DefaultScreen(impl_->display)) : 0;
}

}  // namespace platform::sdl
