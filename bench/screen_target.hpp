// The screen road as the game drives it: a surface image over a surface of the screen's layout
// (8888 or 5-6-5) with a display driver of the same layout, pictures loaded into surface images
// of that driver as the application loads them, and the target's pixels read back as words.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"

namespace screen {

inline platform::PixelLayout LayoutOf(int code) {
    return code == 565 ? platform::PixelLayout::rgb565 : platform::PixelLayout::xrgb8888;
}

// The first colour of every target: 0x204060, or 0x220C in 5-6-5.
inline std::uint32_t Background(platform::PixelLayout layout) {
    return layout == platform::PixelLayout::rgb565 ? 0x220Cu : 0x204060u;
}

// The display driver of a screen of the layout, one per layout for the process, as the game has
// one; never freed, so that every image of it may outlive any benchmark.
inline Lyra::DDInterface& Driver(platform::PixelLayout layout) {
    auto make = [](platform::PixelLayout of) {
        auto* driver = new Lyra::DDInterface(nullptr);
        driver->SetPixelFormat(*platform::describe_layout(of));
        return driver;
    };
    static Lyra::DDInterface* const drivers[2] = {make(platform::PixelLayout::xrgb8888),
                                                  make(platform::PixelLayout::rgb565)};
    return *drivers[layout == platform::PixelLayout::rgb565 ? 1 : 0];
}

// A surface image over a surface of the layout, with the driver of that layout.
struct Target {
    Target(platform::PixelLayout layout, int width, int height, std::uint32_t background)
        : driver(Driver(layout)) {
        std::string error;
        surface = platform::Surface::create({width, height, layout, 0}, &error);
        surface->fill({0, 0, width, height}, background);
        image = std::make_unique<Lyra::DDImage>(&driver);
        image->SetSurface(surface.get());
    }
    Target(platform::PixelLayout layout, int width, int height) : Target(layout, width, height, Background(layout)) {}
    Target(platform::PixelLayout layout, int side) : Target(layout, side, side) {}
    bool Sixteen() const { return surface->format().bytes_per_pixel == 2; }
    // The pixels as words (5-6-5 values widened into words), row by row.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < surface->height(); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(surface->row(y));
            for (int x = 0; x < surface->width(); ++x)
                out.push_back(Sixteen() ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                        : reinterpret_cast<const std::uint32_t*>(row)[x]);
        }
        return out;
    }
    Lyra::DDInterface& driver;
    std::unique_ptr<platform::Surface> surface;
    std::unique_ptr<Lyra::DDImage> image;
};

// A picture as the application loads one: a surface image of the driver that takes the decoded
// words over, its flags found. `inSurface` is a picture the resources ask to keep in a surface
// (possible without partial alpha): it then moves there and its words are dropped.
inline std::unique_ptr<Lyra::DDImage> Loaded(Lyra::DDInterface& driver, const std::vector<std::uint32_t>& words,
                                             int width, int height, bool inSurface = false) {
    auto image = std::make_unique<Lyra::DDImage>(&driver);
    auto* adopted = Lyra::MemoryImage::NewWords(words.size() + 1);
    std::copy(words.begin(), words.end(), adopted);
    image->AdoptBits(adopted, width, height, false);
    image->UpdateTransparencyFlags();
    if (inSurface && !image->mHasAlpha) {
        image->mSurfaceWanted = true;
        image->DropPixelCopies();
    }
    return image;
}

}  // namespace screen
