/*
 * Defines three writers with empty bodies, so calling them leaves the output unchanged.
 */
#include "parts.hpp"
namespace zarvok_content {
void write_fonts(Output&) {}
void write_sounds(Output&) {}
void write_music(Output&) {}
}
