// The drawing kernels' vector width chosen by what runs fastest on the player's processor, not by
// what it merely offers: some processors carry out their 256-bit instructions in two 128-bit
// halves, so the wider forms gain them nothing and can cost them. At start the kernels are timed at
// each width the processor offers, in a few milliseconds, and held to the fastest. Every width draws
// the same pixels, so the choice changes how fast a frame is made, never what it shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/dd_image_blit_wide.hpp"

namespace Lyra::kernel_widths {

using surface_pixels::VectorWidth;

// What the probes of one width took: each probe's best time over the rounds, in seconds, in the
// same order for every width.
struct WidthTimes {
    VectorWidth width;
    std::vector<double> seconds;
};

// A wider width must beat every narrower one by this share to be taken: a tie is noise, and the
// narrower forms keep the processor's clock where wide instructions would lower it.
constexpr double kMargin = 0.03;

// The width whose probes together run fastest: each probe counts by its time over the narrowest
// candidate's time for it, so a long probe weighs no more than a short one. The narrowest
// candidate where there are no timings, or where a timing is missing or not above zero.
VectorWidth Fastest(const std::vector<WidthTimes>& candidates);

// Kernels chosen together: the widths they may run at (narrowest first), what holds them to one,
// and the draws that time them.
struct Family {
    std::string name;
    std::vector<VectorWidth> widths;
    std::function<void(VectorWidth)> apply;
    std::vector<std::function<void()>> probes;
};

// Each width's probes, `rounds` times over, the widths taking turns within each round so that a
// change of clock meets them all alike; `clock` reads seconds. Each probe draws once at each width
// before any is timed. Leaves the family at its narrowest width.
std::vector<WidthTimes> TimeWidths(const Family& family, const std::function<double()>& clock, int rounds);

// Times the surface images' kernels, the rasteriser's textured spans and the reference device's
// spans at each width the processor offers, holds each family to its fastest, and returns a line
// saying what was chosen from what.
// Takes a few milliseconds; the program runs it once at start, before anything is drawn.
std::string ChooseFastestKernels();

}  // namespace Lyra::kernel_widths
