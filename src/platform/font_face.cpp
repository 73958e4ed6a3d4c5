// System fonts through FreeType, with fontconfig choosing the file for a face name, weight and
// slant; glyph coverage is made once per character and blended into surfaces or ARGB pixels.
#include "platform/font_face.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform {

namespace {

// fontconfig's configuration is process-wide; its first load and the matches share one lock.
std::mutex& fontconfig_lock() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::mutex lock;
    return lock;
}

// Writes file and index only when a match names a file. The lock is held to the end, so the
// one-time load and each match run one at a time.
bool match_font_file(const FontFaceRequest& request, std::string& file, int& index, std::string* error) {
    std::lock_guard<std::mutex> guard(fontconfig_lock());
    // The outcome of the first load is kept: if it failed, later calls fail too without trying
    // again.
    static const bool initialised = [] {
        if (FcInit() != FcTrue) return false;
        // Gives fontconfig's caches back at exit, so leak checks see only the program's own.
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (!initialised) {
        if (error != nullptr) *error = "the font configuration could not be loaded";
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Scalable faces only: the glyphs are rendered at any size.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configured aliases
    // and rules, the second fills in what the request left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match != nullptr) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            // The path belongs to match, so it is copied before match is destroyed below.
            file = reinterpret_cast<const char*>(path);
            index = 0;
            // The index picks one face in a file that holds several; it stays 0 when the pattern
            // has none.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = true;
        }
        FcPatternDestroy(match);
    }
    if (!found && error != nullptr) *error = "no installed font matches \"" + request.name + "\"";
    return found;
}

// Turns 26.6 fixed point, 64 units to the pixel, into the nearest whole pixel, halves going up: 95
// gives 127 >> 6 = 1, and 96 gives 128 >> 6 = 2.
int round_26_6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Blends one colour channel by coverage.
std::uint32_t mix(std::uint32_t destination, std::uint32_t source, std::uint32_t coverage) {
    // Adding 127 rounds to the nearest value. Coverage 0 returns the destination exactly and 255
    // the source; 255 over 0 at coverage 128 gives 32767 / 255 = 128.
    return (destination * (255 - coverage) + source * coverage + 127) / 255;
}

// Mixes blue, green and red in turn, at shifts 0, 8 and 16. The source's own alpha is not used;
// coverage alone decides how much of its colour shows.
std::uint32_t blend_argb(std::uint32_t destination, std::uint32_t source, std::uint32_t coverage) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= mix((destination >> shift) & 0xFF, (source >> shift) & 0xFF, coverage) << shift;
    }
    // What text covers becomes opaque, as text drawn into a picture is part of it.
    const std::uint32_t alpha = std::max((destination >> 24) & 0xFF, coverage);
    return out | (alpha << 24);
}

}  // namespace

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // References to the values of an unordered_map survive later insertions, which lets glyph()
    // hand them out while the cache grows.
    std::unordered_map<char32_t, GlyphBitmap> glyphs;

    // The face goes before the library that owns it. The null checks let a half-finished open()
    // clean up simply by dropping its Impl.
    ~Impl() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::open(const FontFaceRequest& request, std::string* error) {
    if (request.pixel_height <= 0 || request.pixel_height > 4096) {
        if (error != nullptr) *error = "a font size of " + std::to_string(request.pixel_height) + " pixels";
        return nullptr;
    }
    std::string file;
    int index = 0;
    if (!match_font_file(request, file, index, error)) return nullptr;
    auto impl = std::make_unique<Impl>();
    // One rasteriser per face: faces may then be used on different threads.
    if (FT_Init_FreeType(&impl->library) != 0 ||
        FT_New_Face(impl->library, file.c_str(), index, &impl->face) != 0 ||
        FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(request.pixel_height)) != 0) {
        if (error != nullptr) *error = "the font file " + file + " cannot be read";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<FontFace> face(new FontFace(std::move(impl)));
    face->request_ = request;
    face->file_ = file;
    const FT_Size_Metrics& metrics = face->impl_->face->size->metrics;
    face->ascent_ = round_26_6(metrics.ascender);
    // FreeType gives the descender as a negative height below the baseline; negated, it adds to
    // the ascent in height().
    face->descent_ = round_26_6(-metrics.descender);
    const FT_Face ft = face->impl_->face;
    // y_scale is 16.16 fixed point and takes font units to 26.6 pixels, so the two divisions leave
    // pixels per font unit. At 16 pixels and 2048 units per em this is 1/128.
    const double scale = static_cast<double>(metrics.y_scale) / 65536.0 / 64.0;
    // The position is negative below the baseline. At a scale of 1/128, -200 becomes 1.56 and
    // rounds to 2; the minimum of 1 keeps the line off the baseline at small sizes.
    face->underline_offset_ = std::max(1, static_cast<int>(-ft->underline_position * scale + 0.5));
    face->underline_thickness_ = std::max(1, static_cast<int>(ft->underline_thickness * scale + 0.5));
    return face;
}

const GlyphBitmap& FontFace::glyph(char32_t ch) {
    const auto cached = impl_->glyphs.find(ch);
    if (cached != impl_->glyphs.end()) return cached->second;
    // The entry is made before loading, so a character that fails to load is remembered as an
    // empty glyph with advance 0 and not tried again.
    GlyphBitmap& out = impl_->glyphs[ch];
    FT_Face face = impl_->face;
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return out;
    // The slot belongs to the face and the next load overwrites it, hence the copy of everything
    // needed.
    const FT_GlyphSlot slot = face->glyph;
    out.advance = round_26_6(slot->advance.x);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without pixels, such as a space, leaves here with its advance set and its size still
    // 0, so it moves the pen but draws nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    // The grey values are stretched to 0..255; with the usual 256 greys, levels is 255 and they
    // stay as they are.
    const int levels = std::max(1, bitmap.num_grays - 1);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            out.coverage[static_cast<std::size_t>(y) * out.width + x] =
                static_cast<std::uint8_t>(row[x] * 255 / levels);
        }
    }
    return out;
}

int FontFace::advance(char32_t ch) { return glyph(ch).advance; }

int FontFace::text_width(std::wstring_view text) {
    int width = 0;
    for (const wchar_t ch : text) width += advance(static_cast<char32_t>(ch));
    return width;
}

template <typename Plot>
void FontFace::walk_text(std::wstring_view text, int x, int top, const Rect& bounds, Plot&& plot) {
    // Glyph rows are placed from the baseline: with top 10 and ascent 12 it is 22, and a glyph
    // whose top is 9 starts at row 13.
    const int baseline = top + ascent_;
    int pen = x;
    for (const wchar_t ch : text) {
        const GlyphBitmap& g = glyph(static_cast<char32_t>(ch));
        const int left = pen + g.left;
        const int first_row = baseline - g.top;
        const int y0 = std::max(first_row, bounds.top);
        const int y1 = std::min(first_row + g.height, bounds.bottom);
        const int x0 = std::max(left, bounds.left);
        const int x1 = std::min(left + g.width, bounds.right);
        for (int y = y0; y < y1; ++y) {
            // Rows and columns are counted from the unclipped glyph, so clipping cuts it without
            // shifting it.
            const std::uint8_t* row = g.coverage.data() + static_cast<std::size_t>(y - first_row) * g.width;
            for (int px = x0; px < x1; ++px) {
                if (row[px - left] != 0) plot(px, y, row[px - left]);
            }
        }
        // The pen moves on even past glyphs clipped away entirely, which keeps the later ones and
        // the underline's end in place.
        pen += g.advance;
    }
    if (request_.underline) {
        // The line runs from the starting x to the final pen position, so it must follow the loop;
        // it also spans the spaces.
        const int y0 = std::max(baseline + underline_offset_, bounds.top);
        const int y1 = std::min(baseline + underline_offset_ + underline_thickness_, bounds.bottom);
        for (int y = y0; y < y1; ++y) {
            for (int px = std::max(x, bounds.left); px < std::min(pen, bounds.right); ++px) plot(px, y, 255);
        }
    }
}

void FontFace::draw_on_surface(const LockedBits& bits, const PixelFormat& format, int width, int height,
                               std::wstring_view text, int x, int top, const Rect& clip, std::uint8_t red,
                               std::uint8_t green, std::uint8_t blue) {
    if (bits.bits == nullptr || (format.bytes_per_pixel != 2 && format.bytes_per_pixel != 4)) return;
    // Cutting the clip to the target here is what keeps the plot callback's unchecked writes
    // inside the pixels.
    const Rect bounds{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width),
                      std::min(clip.bottom, height)};
    const std::uint32_t source = 0xFF000000u | (red << 16) | (green << 8) | blue;
    const int bytes = format.bytes_per_pixel;
    walk_text(text, x, top, bounds, [&](int px, int py, std::uint8_t coverage) {
        std::uint8_t* at = bits.bits + static_cast<std::ptrdiff_t>(py) * bits.pitch_bytes + px * bytes;
        std::uint32_t native = 0;
        // Copying bytes works for both pixel sizes and needs no alignment; a 2-byte pixel leaves
        // the rest of native at 0.
        std::memcpy(&native, at, bytes);
        const std::uint32_t mixed = blend_argb(format.argb_from_native(native), source, coverage);
        native = format.native_from_rgb(static_cast<std::uint8_t>(mixed >> 16), static_cast<std::uint8_t>(mixed >> 8),
                                        static_cast<std::uint8_t>(mixed));
        std::memcpy(at, &native, bytes);
    });
}

// The pitch counts 32-bit pixels, not bytes as in draw_on_surface. The alpha in argb has no
// effect, while the destination's alpha rises to the coverage where it was lower.
void FontFace::draw_on_argb(std::uint32_t* pixels, int width, int height, int pitch_words, std::wstring_view text,
                            int x, int top, const Rect& clip, std::uint32_t argb) {
    if (pixels == nullptr) return;
    const Rect bounds{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width),
                      std::min(clip.bottom, height)};
    walk_text(text, x, top, bounds, [&](int px, int py, std::uint8_t coverage) {
        std::uint32_t& at = pixels[static_cast<std::ptrdiff_t>(py) * pitch_words + px];
        at = blend_argb(at, argb | 0xFF000000u, coverage);
    });
}

}  // namespace platform
