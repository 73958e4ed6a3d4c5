// What the 3D renderer's tests share: an application whose display driver runs in 3D over a
// headless display of a small size, a device that counts what it is told (and can refuse), and
// reading the draw surface back as 0xRRGGBB words.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "platform/headless/headless_display.hpp"

namespace d3d_test {

struct DeviceLog {
    int targets = 0;
    int viewports = 0;
    int blends = 0;
    int filters = 0;
    int addresses = 0;
    int textureBinds = 0;
    int texturesMade = 0;
    std::vector<std::pair<platform::PrimitiveKind, std::size_t>> draws;
    std::vector<std::vector<platform::Vertex3D>> drawnVertices;
    // The hidden spans each draw was given (null for none).
    std::vector<const platform::HiddenSpans*> hiddenAtDraws;
    const platform::HiddenSpans* hidden = nullptr;
    bool refuseDraws = false;
    bool refuseTextures = false;
};

// The reference device, with every call counted.
class LoggingDevice final : public platform::Device3D {
public:
    explicit LoggingDevice(DeviceLog* log) : inner_(platform::create_reference_device3d()), log_(log) {}
    platform::AdapterIdentity identity() const override { return inner_->identity(); }
    unsigned supported_texture_formats() const override { return inner_->supported_texture_formats(); }
    std::unique_ptr<platform::Texture3D> create_texture(int w, int h, platform::TextureFormat f) override {
        ++log_->texturesMade;
        return log_->refuseTextures ? nullptr : inner_->create_texture(w, h, f);
    }
    void set_render_target(const platform::RenderTarget& t) override {
        ++log_->targets, log_->hidden = nullptr, inner_->set_render_target(t);
    }
    void set_hidden(const platform::HiddenSpans* h) override { log_->hidden = h, inner_->set_hidden(h); }
    void set_viewport(platform::Rect3D r) override { ++log_->viewports, inner_->set_viewport(r); }
    platform::Rect3D viewport() const override { return inner_->viewport(); }
    void set_blend_mode(platform::BlendMode m) override { ++log_->blends, inner_->set_blend_mode(m); }
    void set_filter(platform::TextureFilter f) override { ++log_->filters, inner_->set_filter(f); }
    void set_address(platform::TextureAddress a) override { ++log_->addresses, inner_->set_address(a); }
    void set_texture(const platform::Texture3D* t) override { ++log_->textureBinds, inner_->set_texture(t); }
    void clear(std::uint32_t argb) override { inner_->clear(argb); }
    void clear(std::span<const platform::Rect3D> rects, std::uint32_t argb) override {
        inner_->clear(rects, argb);
    }
    bool draw(platform::PrimitiveKind kind, std::span<const platform::Vertex3D> v) override {
        log_->draws.emplace_back(kind, v.size());
        log_->hiddenAtDraws.push_back(log_->hidden);
        log_->drawnVertices.emplace_back(v.begin(), v.end());
        return !log_->refuseDraws && inner_->draw(kind, v);
    }

private:
    std::unique_ptr<platform::Device3D> inner_;
    DeviceLog* log_;
};

class App3D : public Lyra::LyraAppBase {
public:
    ~App3D() override { Shutdown(); }
};

// A driver in 3D over a width x height window on a desktop of the given depth; the screen image
// wraps its draw surface. The device logs into `log`.
struct Rig3D {
    Rig3D(int width, int height, int desktopBits = 32) {
        app.mWidth = width;
        app.mHeight = height;
        auto made = std::make_unique<platform::HeadlessDisplay>();
        made->set_desktop_mode({1024, 768, desktopBits, 60});
        display = made.get();
        app.SetDisplay(std::move(made));
        app.mDDInterface = std::make_unique<Lyra::DDInterface>(&app);
        driver().mIs3D = true;
        driver().mD3DInterface->mDeviceFactory = [this] { return std::make_unique<LoggingDevice>(&log); };
        initResult = driver().Init(1, true);
        if (initResult == Lyra::DDInterface::RESULT_OK) screen = Lyra::WrapDrawSurface(driver());
        Lyra::gD3DErrorText.clear();
    }

    Lyra::DDInterface& driver() { return *app.mDDInterface; }
    Lyra::D3DInterface& renderer() { return *app.mDDInterface->mD3DInterface; }

    // The frame as 0xRRGGBB words (565 widened with zero low bits), row by row.
    std::vector<std::uint32_t> Frame() {
        renderer().EndFrame();
        const platform::Surface& s = *driver().GetDrawSurface();
        std::vector<std::uint32_t> words;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x)
                words.push_back(s.format().argb_from_native(s.pixel(x, y)) & 0xFFFFFF);
        }
        return words;
    }

    DeviceLog log;
    App3D app;
    platform::HeadlessDisplay* display = nullptr;
    int initResult = -1;
    Lyra::DDImage* screen = nullptr;
};

// The 8-bit channels as a 565 surface keeps them: each truncated to its field, low bits zero.
inline std::uint32_t As565(std::uint32_t rgb) {
    return rgb & 0xF8FCF8;
}

}  // namespace d3d_test
