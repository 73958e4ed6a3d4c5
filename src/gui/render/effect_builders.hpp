// The star bursts, flashes and rising words of the game's events: each builder looks up its
// pictures and fonts in the skin, draws its random directions and speeds, and returns one renderer
// for the caller to add to the desktop.
#pragma once

#include <memory>
#include <string>

#include "gui/render/renderer_effects.hpp"
#include "gui/render/renderer_still.hpp"

namespace tolva::orx::gui {

// Null for colour 0 (no ball).
std::shared_ptr<EffectRendererSimple> make_consuming_effect(RendererHost* desktop, PointF centre, int color);
std::shared_ptr<EffectRendererSimple> make_catch_bonus_effect(RendererHost* desktop, PointF centre);
std::shared_ptr<EffectRendererSimple> make_lightning_effect(RendererHost* desktop, PointF point,
                                                            bool intensive);
std::shared_ptr<EffectRendererSimple> make_explosion_effect(RendererHost* desktop, PointF centre,
                                                            bool intensive);
std::shared_ptr<EffectRendererSimple> make_intensify_effect(RendererHost* desktop, PointF centre);
std::shared_ptr<EffectRendererSimple> make_roll_in_effect(RendererHost* desktop, PointF centre);
// A burst of two rings on the layer, or without stars a single still star by itself.
RendererPtr make_level_complete_effect(RendererHost* desktop, int layer, PointF centre, bool with_stars);
std::shared_ptr<EffectRendererSimple> make_head_and_tail_effect(RendererHost* desktop, PointF centre);
std::shared_ptr<EffectRendererSimple> make_medal_effect(RendererHost* desktop, PointF centre,
                                                        PointF base_velocity);

std::shared_ptr<TextRenderer> make_bonus_name_text(RendererHost* desktop, PointF position,
                                                   const std::string& text);
std::shared_ptr<TextRenderer> make_level_complete_points_text(RendererHost* desktop, PointF position,
                                                              int points);
// At the point the creature's return names (the caller takes it from the event's way).
std::shared_ptr<TextRenderer> make_zarvok_back_home_text(RendererHost* desktop, PointF home);

}  // namespace tolva::orx::gui
