// The menus' pictures: button faces in their four states, check boxes, slider parts, list, edit
// and scroll bar pictures, tooltip frames, screen and dialog backgrounds, medals, the campaign
// map's buttons, HUD icons and the logo pictures.
#pragma once

#include <string>

#include "canvas.hpp"

namespace zarvok_content {

// normal, active (under the mouse), selected (pressed), disabled.
enum class ButtonState { normal, active, selected, disabled };
inline constexpr ButtonState kButtonStates[] = {ButtonState::normal, ButtonState::active, ButtonState::selected,
                                                ButtonState::disabled};
const char* state_name(ButtonState state);

void paint_button(cairo_t* cr, double w, double h, const Rgb& base, ButtonState state, const std::string& label);
void paint_check(cairo_t* cr, double w, double h, bool checked, ButtonState state);
void paint_slider_track(cairo_t* cr, double w, double h);
void paint_slider_thumb(cairo_t* cr, double w, double h);
void paint_inset(cairo_t* cr, double w, double h);
void paint_arrow_button(cairo_t* cr, double w, double h, bool up, ButtonState state);
void paint_tooltip_frame(cairo_t* cr, double w, double h);
// A full screen backdrop with a title banner; empty title for none.
void paint_screen(cairo_t* cr, double w, double h, const Rgb& top, const Rgb& bottom, const std::string& title);
// The title banner across the top of a full screen; with an empty title, for a title the screen
// draws itself.
void paint_title_banner(cairo_t* cr, double w, const std::string& title);
// A dialog panel with a title bar.
void paint_dialog(cairo_t* cr, double w, double h, const Rgb& tint);
// A medal of one of 24 kinds at level 0 (bronze), 1 (silver) or 2 (gold); the best results' places
// the other way round (first place gold).
void paint_medal(cairo_t* cr, double cx, double cy, double r, int kind, int level);
// The game's name drawn as a logo.
void paint_logo(cairo_t* cr, double cx, double cy, double size);
// Lines of text from the top, left aligned, painted into a picture (the credits, the options).
void paint_text_lines(cairo_t* cr, double x, double y, double size, const std::vector<std::string>& lines,
                      const Rgb& color);

}  // namespace zarvok_content
