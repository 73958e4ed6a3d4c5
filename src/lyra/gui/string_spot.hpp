// Spots of one line of text: StringSpot, the plain (optionally centred or turned) line of labels
// and captions, and OrientedString, a line always drawn turned about its own centre. Both render
// their text once into a private picture with a 10-pixel margin on each side and blit that
// picture per frame; the picture is rebuilt at the first draw after a change.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/color.hpp"
#include "lyra/gui/basic_spot.hpp"

namespace Lyra {
class Font;
class MemoryImage;
}

namespace tolva::lyra {

// The rendered line both spots keep: text, font, colour, measured size and the cached picture.
class RenderedLine {
public:
    RenderedLine();
    ~RenderedLine();
    // Each setter answers whether it changed anything; a change drops the picture.
    bool set_text(const std::wstring& text);
    bool set_font(Lyra::Font* font);
    void set_color(const Lyra::Color& color);
    void drop_cache();
    // Measures the current text and font; with an empty text counted only when asked.
    void measure(bool measure_empty_text);
    // The picture of the line, rendered when there is none.
    Lyra::MemoryImage* picture();

    std::wstring text;
    Lyra::Font* font = nullptr;  // not owned
    Lyra::Color color{0, 0, 0, 255};
    math::Dimensions2<int> text_size{0, 0};

private:
    std::unique_ptr<Lyra::MemoryImage> cache_;
};

class StringSpot : public BasicSpot {
public:
    StringSpot();
    ~StringSpot() override;

    void set_text(const std::wstring& text);
    void set_font(Lyra::Font* font);
    void set_color(const Lyra::Color& color);
    // Applied at draw time; the rendered line stays.
    void set_angle(float radians);
    // There is no way back: a centred label stays centred.
    void set_centred();
    bool is_centred() const;
    Lyra::Font* font() const;
    const std::wstring& text() const;
    // Margins included.
    math::Dimensions2<int> text_size() const;

protected:
    void draw(Lyra::Graphics* graphics) override;

private:
    RenderedLine line_;
    bool centred_ = false;
    float angle_ = 0.0f;
};

class OrientedString : public BasicSpot {
public:
    OrientedString();
    ~OrientedString() override;

    void set_text(const std::wstring& text);
    void set_font(Lyra::Font* font);
    void set_color(const Lyra::Color& color);
    void set_angle(float radians);
    const std::wstring& text() const { return line_.text; }
    math::Dimensions2<int> text_size() const;

protected:
    void draw(Lyra::Graphics* graphics) override;

private:
    RenderedLine line_;
    float angle_ = 0.0f;
};

}  // namespace tolva::lyra
