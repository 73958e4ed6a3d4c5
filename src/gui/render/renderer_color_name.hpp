// The skin's name of a ball colour index, used to build image names ("platform_ball_red", ...).
#pragma once

#include <string>

namespace tolva::orx::gui {

inline std::string color_name(int color) {
    switch (color) {
        case 1:
            return "red";
        case 2:
            return "green";
        case 3:
            return "blue";
        case 4:
            return "yellow";
        case 5:
            return "black";
        case 6:
            return "grey";
        case 7:
            return "purple";
        case 9:
            return "wild";
        default:
            return "white";
    }
}

}  // namespace tolva::orx::gui
