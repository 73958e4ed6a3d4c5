// The seam between screen backgrounds and the mesh animation: an animated ".a3d" background is
// advanced with the screen and rendered at an offset, as the mesh animation's render handle does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/support/rect.hpp"

namespace Lyra {
class Graphics;
}

namespace tolva::lyra {

class BackgroundAnimation {
public:
    virtual ~BackgroundAnimation() = default;
    virtual bool has_animation() const = 0;
    virtual void advance(float seconds) = 0;
    // Sets the playing time, in seconds from the start.
    virtual void set_time(float seconds) = 0;
    // The pixels (relative to the render position, whole pixels around the moved triangles) where
    // a draw at playing time `to` differs from one at `from`; nullopt where none do.
    virtual std::optional<Lyra::Rect> changed_part(float from, float to) const = 0;
    virtual void set_position(float x, float y) = 0;
    virtual void render(Lyra::Graphics* graphics) = 0;
    // The packed ARGB colour drawn at the point (relative to the render position) at the current
    // time; 0 where nothing is drawn. Animated button looks are hit only where this has alpha.
    virtual unsigned int pixel_at(int x, int y) const = 0;
};

// A render handle for the ".a3d" file at the path; empty when the file cannot be loaded. A missing
// texture is reported by the mesh loader's report mode: 0 a log entry, 1 a message box.
std::shared_ptr<BackgroundAnimation> load_background_animation(const std::string& path, int report_mode = 0);

}  // namespace tolva::lyra
