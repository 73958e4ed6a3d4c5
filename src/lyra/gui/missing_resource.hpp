// The one report of a picture, font or sound that a control names but the skin cannot give: logged
// once per name with the skin node that asked, so a control drawing every frame fills no log.
#pragma once

#include <string>

namespace tolva::lyra {

void report_missing_resource(const char* what, const std::string& name, const std::string& node);

}  // namespace tolva::lyra
