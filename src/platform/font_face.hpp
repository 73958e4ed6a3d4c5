// System fonts: a face found by name through the system's font matching (DejaVu and Liberation
// stand in for the classic faces), its metrics and advances at a pixel size, and its glyphs as
// antialiased coverage, drawn into locked surfaces or 32-bit ARGB pixels. The only place that
// includes the font rasteriser's headers is font_face.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_pixel_format.hpp"
#include "platform/display_surface.hpp"
#include "platform/window_system.hpp"

namespace platform {

struct FontFaceRequest {
    std::string name;
    // The character (em) height in pixels, as a negative GDI height asks for.
    int pixel_height = 16;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen to the first column
    int top = 0;      // from the baseline up to the first row
    int advance = 0;  // whole pixels
    std::vector<std::uint8_t> coverage;  // width x height, 0 (none) .. 255 (full)
};

class FontFace {
public:
    // The closest installed face; null, with the reason in *error, when none can be opened.
    static std::unique_ptr<FontFace> open(const FontFaceRequest& request, std::string* error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontFaceRequest& request() const { return request_; }
    // The font file the match chose.
    const std::string& file() const { return file_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    // Of a line's cell: ascent plus descent.
    int height() const { return ascent_ + descent_; }

    int advance(char32_t ch);
    // The sum of the characters' advances: the system text measures without kerning.
    int text_width(std::wstring_view text);
    // The glyph of ch, or an empty one when the face cannot render it. Glyphs are kept once made.
    const GlyphBitmap& glyph(char32_t ch);

    // Draws text blended by coverage in one colour: the first cell starts at x, its top at top.
    // Only pixels inside clip (and the target) are written. Underlined faces draw their line too.
    void draw_on_surface(const LockedBits& bits, const PixelFormat& format, int width, int height,
                         std::wstring_view text, int x, int top, const Rect& clip, std::uint8_t red,
                         std::uint8_t green, std::uint8_t blue);
    void draw_on_argb(std::uint32_t* pixels, int width, int height, int pitch_words, std::wstring_view text, int x,
                      int top, const Rect& clip, std::uint32_t argb);

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    template <typename Plot>
    void walk_text(std::wstring_view text, int x, int top, const Rect& bounds, Plot&& plot);

    std::unique_ptr<Impl> impl_;
    FontFaceRequest request_;
    std::string file_;
    int ascent_ = 0;
    int descent_ = 0;
    int underline_offset_ = 0;  // below the baseline
    int underline_thickness_ = 0;
};

}  // namespace platform
