#include "parts.hpp"
namespace zarvok_content {
void write_skin(Output&) {}
void write_texts(Output&) {}
void write_fonts(Output&) {}
void write_sounds(Output&) {}
void write_music(Output&) {}
}
