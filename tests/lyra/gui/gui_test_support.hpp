// What the control and spot tests share: a font of 10-pixel boxes that notes what it draws, and a
// memory picture to draw into with readers for single pixels and for a hash of the whole picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"

namespace gui_test {

// Every printable character is 10 pixels wide, drawn as an 8-pixel wide box from the top of the
// ascent to the baseline; control characters have no width; the clip rectangle a caller passes is
// kept for the test to read. Each drawn string is noted as
// "text@x,y" (untranslated, y the baseline) with "~" before it when drawn with an alpha below 255.
class BoxFont : public Lyra::Font {
public:
    explicit BoxFont(std::vector<std::string>* drawn = nullptr, int height = 20, int spacing = 0)
        : drawn_(drawn) {
        mAscent = height - 4;
        mHeight = height;
        mLineSpacingOffset = spacing;
    }
    int StringWidth(const std::wstring& text) override {
        int width = 0;
        for (const wchar_t ch : text) width += ch >= 32 ? 10 : 0;
        return width;
    }
    int CharWidth(wchar_t ch) override { return ch >= 32 ? 10 : 0; }
    void DrawString(Lyra::Graphics* graphics, int x, int y, const std::wstring& text, const Lyra::Color& color,
                    const Lyra::Rect& clip) override {
        last_clip = clip;
        if (drawn_ != nullptr) {
            std::string narrow;
            for (const wchar_t ch : text) narrow += ch < 128 ? static_cast<char>(ch) : '?';
            drawn_->push_back((color.mAlpha < 255 ? "~" : "") + narrow + "@" + std::to_string(x) + "," +
                              std::to_string(y));
        }
        const Lyra::Color saved = graphics->GetColor();
        graphics->SetColor(color);
        int at = x;
        for (const wchar_t ch : text) {
            if (ch < 32) continue;
            graphics->FillRect(at, y - mAscent, 8, mAscent);
            at += 10;
        }
        graphics->SetColor(saved);
    }
    Lyra::Font* Duplicate() override { return new BoxFont(*this); }

    // The clip rectangle of the last drawn string (the box font itself draws through the context's).
    Lyra::Rect last_clip;

private:
    std::vector<std::string>* drawn_;
};

// A picture to draw into, every pixel 0 to begin with.
class Canvas {
public:
    Canvas(int width, int height) {
        image.Create(width, height);
        image.Clear();
    }
    // The colour without its alpha byte.
    std::uint32_t rgb(int x, int y) { return image.GetBits()[y * image.GetWidth() + x] & 0xFFFFFFu; }
    std::uint32_t argb(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
    // Whether the colour is within 2 of the expected one in each channel: pictures blended onto
    // a clear canvas come out a step darker than their own colour.
    bool near(int x, int y, std::uint32_t expected) {
        const std::uint32_t got = rgb(x, y);
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((got >> shift) & 0xFFu);
            const int b = static_cast<int>((expected >> shift) & 0xFFu);
            if (a - b > 2 || b - a > 2) return false;
        }
        return true;
    }
    // The columns of row y whose colour is not black, as a string of '#' and '.'.
    std::string row(int y, int from, int to) {
        std::string out;
        for (int x = from; x < to; ++x) out += rgb(x, y) != 0 ? '#' : '.';
        return out;
    }
    // FNV-1a over every pixel's colour, for pictures too large to compare by hand.
    std::uint32_t hash() {
        std::uint32_t h = 2166136261u;
        const std::uint32_t* bits = image.GetBits();
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                h ^= (bits[i] >> shift) & 0xFFu;
                h *= 16777619u;
            }
        }
        return h;
    }
    Lyra::MemoryImage image;
};

// A picture of one colour.
inline void fill_image(Lyra::MemoryImage& image, int width, int height, std::uint32_t argb) {
    image.Create(width, height);
    std::uint32_t* bits = image.GetBits();
    for (int i = 0; i < width * height; ++i) bits[i] = argb;
    image.OnPixelsChanged();
}

}  // namespace gui_test
