// The skinned slider: the engine slider with its track and thumb pictures from a skin node, and
// its value in whole percent reported to one callback. An engine widget among a control's
// widget's children, with ids from a process-wide registry like the edit box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/slider.hpp"

namespace tolva::lyra {

class Slidebar : public Lyra::Slider {
public:
    Slidebar(Lyra::WidgetContainer* parent, const std::string& skin_path);
    // Added to the parent at once, unplaced.
    Slidebar(Lyra::WidgetContainer* parent, Lyra::Image* track, Lyra::Image* thumb);
    ~Slidebar() override;

    void Draw(Lyra::Graphics* graphics) override;

    // Clamped to 0..100; the callback does not run.
    void set_value(int percent);
    void set_value(float fraction);
    // Truncated toward zero: a thumb at 0.999 reads 99.
    int value() const;
    void set_callback(std::function<void(int)> callback);

    class Listener : public Lyra::SliderListener {
    public:
        void SliderValueChanged(int id, double value) override;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
