// The text and picture statics: controls that show a line of text (StaticString), a picture
// (StaticImage) or a wrapped block of text with an optional progressive reveal (StaticText), each
// through one spot, built from a skin node and changed at run time by menus and dialogs.
#pragma once

#include <memory>
#include <string>

#include "lyra/gui/basic_static.hpp"
#include "lyra/gui/image_spot.hpp"
#include "lyra/gui/string_spot.hpp"
#include "lyra/gui/text_spot.hpp"

namespace tolva::lyra {

class PropertyControlHolder;

class StaticString : public BasicStatic {
public:
    StaticString();
    explicit StaticString(const std::string& skin_path);
    StaticString(Control* parent, const std::string& skin_path);
    explicit StaticString(Control* parent);
    ~StaticString() override;

    bool is_editable() override { return true; }
    void draw(Lyra::Graphics* graphics) override;
    // The spot takes the text's own size; the control keeps the size asked for.
    void adjust_dimensions(math::Dimensions2<int>& dimensions) override;
    void on_resized() override {}

    void set_text(const std::wstring& text);
    void set_font(Lyra::Font* font);
    void set_color(const Lyra::Color& color);
    Lyra::Font* font() const;
    math::Dimensions2<int> text_size() const;
    // Centres the line horizontally in the control.
    void centre();

private:
    void load(const std::string& skin_path);
    StringSpot spot_;
};

class StaticImage : public BasicStatic {
public:
    explicit StaticImage(const std::string& skin_path);
    StaticImage(Control* parent, const std::string& skin_path);
    explicit StaticImage(Control* parent);
    ~StaticImage() override;

    void draw(Lyra::Graphics* graphics) override;
    void on_resized() override;

    void set_image_path(const std::string& path);
    const std::string& image_path() const { return path_; }
    // A picture also gives the control its size.
    void set_image(Lyra::Image* image);
    Lyra::Image* image() const { return spot_.image(); }
    void set_scale(float scale) { spot_.set_scale(scale); }
    float scale() const { return spot_.scale(); }
    math::Dimensions2<int> image_size() const { return spot_.image_size(); }

private:
    void load();
    std::string path_;
    ImageSpot spot_;
};

class StaticText : public BasicStatic {
public:
    StaticText();
    explicit StaticText(const std::string& skin_path);
    StaticText(Control* parent, const std::string& skin_path);
    explicit StaticText(Control* parent);
    ~StaticText() override;

    void draw(Lyra::Graphics* graphics) override;
    void adjust_dimensions(math::Dimensions2<int>& dimensions) override;

    // Restarts a running reveal.
    void set_text(const std::wstring& text);
    void set_font(Lyra::Font* font);
    void set_color(const Lyra::Color& color);
    const std::wstring& text() const { return spot_.text(); }
    TextSpot& spot() { return spot_; }
    // Keeps the control's width for the wrapping and takes the text's height (and width).
    void fit();

    // n more characters in full every t seconds, the next n fading in meanwhile; t 0 is no reveal.
    void start_reveal(int chars_per_step, float seconds_per_step);
    void advance_reveal(float seconds);
    bool is_reveal_done() const;
    int revealed() const { return revealed_; }

private:
    void load(const std::string& skin_path);
    void restart_reveal();

    TextSpot spot_;
    bool reveal_on_ = false;
    int chars_per_step_ = 0;
    int revealed_ = 0;
    int fading_ = 0;
    float fraction_ = 0.0f;
    float elapsed_ = 0.0f;
    float interval_ = 0.0f;
    // Only while static texts are edited at run time: the node's font and colour as properties.
    std::unique_ptr<PropertyControlHolder> property_holder_;
};

}  // namespace tolva::lyra
