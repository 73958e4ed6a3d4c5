// The generator's parts, one file each: what every part writes is listed beside its function.
#pragma once

#include <string>

#include "output.hpp"

namespace zarvok_content {

// play.url and config/orbix.cfg.xml (developer overlays off, folders as the game reads them).
void write_start_files(Output& out);
// One playfield background per sub-level with its ways drawn as grooves, and the frame pieces.
void write_level_pictures(Output& out);
// Balls, shooter, creature, doors, lifts, bonuses, effects, cursors (manifest group "Common").
void write_game_pictures(Output& out);
// skin.xml, common_skin.xml and every picture the screens name (buttons, frames, medals, ...).
void write_skin(Output& out, XmlAttributes& texts);
// en.xml: every text the screens and the game show (with the texts the skin gathered).
void write_texts(Output& out, XmlAttributes& texts);
// Image fonts made from the DejaVu faces, with outlines where text sits over pictures.
void write_fonts(Output& out);
// Every game, button and options sound, synthesised.
void write_sounds(Output& out);
// A tracker module, an Ogg Vorbis track and the playlist.
void write_music(Output& out);
// data/images/icon.png: the main window's icon, square, with a clear background.
inline constexpr const char* kIconFile = "data/images/icon.png";
inline constexpr int kIconSize = 48;
void write_icon(Output& out);
// hicolor/<N>x<N>/apps/<id>.png at each size: the same drawing, for the desktop's icon theme.
inline constexpr int kDesktopIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
void write_desktop_icons(Output& out, const std::string& id);

}  // namespace zarvok_content
