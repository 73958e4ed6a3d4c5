// The version comes from the build (the project's VERSION), so that it is written in one place.
#include "gui/app/product.hpp"

namespace tolva::orx {

const char* const kProductName = "Zarvok";
const char* const kProductVersion = ZARVOK_VERSION;

}  // namespace tolva::orx
