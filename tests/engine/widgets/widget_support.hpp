// What the widget tests share: a font of 8-pixel boxes that notes every string it draws, a
// memory picture to draw widgets on with a reader for its pixels, and a manager over an 800 x 600
// playfield that removes whatever the test left in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace widget_test {

// Printable characters are 8 pixels wide and drawn as 6 x ascent boxes; control characters
// have no width. Every drawn string is noted as "text@x,y" (untranslated, y the baseline).
class BoxFont : public Lyra::Font {
public:
    explicit BoxFont(std::vector<std::string>* drawn = nullptr) : mDrawn(drawn) {
        mAscent = 12;
        mHeight = 16;
    }
    int StringWidth(const std::wstring& text) override {
        int width = 0;
        for (const wchar_t ch : text) width += ch >= 32 ? 8 : 0;
        return width;
    }
    void DrawString(Lyra::Graphics* graphics, int x, int y, const std::wstring& text,
                    const Lyra::Color& color, const Lyra::Rect&) override {
        if (mDrawn != nullptr) {
            mDrawn->push_back(std::string(text.begin(), text.end()) + "@" + std::to_string(x) + "," +
                              std::to_string(y));
        }
        const Lyra::Color saved = graphics->GetColor();
        graphics->SetColor(color);
        int at = x;
        for (const wchar_t ch : text) {
            if (ch < 32) continue;
            graphics->FillRect(at, y - mAscent, 6, mAscent);
            at += 8;
        }
        graphics->SetColor(saved);
    }
    Lyra::Font* Duplicate() override { return new BoxFont(*this); }

    std::vector<std::string>* mDrawn;
};

// A picture to draw on, every pixel 0 to begin with.
class Canvas {
public:
    Canvas(int width, int height) {
        mImage.Create(width, height);
        mImage.Clear();
    }
    std::uint32_t Pixel(int x, int y) { return mImage.GetBits()[y * mImage.GetWidth() + x] & 0xFFFFFF; }
    Lyra::MemoryImage mImage;
};

// A manager without an application over an 800 x 600 playfield. Fixtures that hold widgets take
// them out of the manager in their own destructors, before the widgets go.
class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() { manager.SetLogicalArea(Lyra::Rect(0, 0, 800, 600), Lyra::Rect(0, 0, 800, 600)); }

    // One full click at a point.
    void Click(int x, int y) {
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
    }

    Lyra::WidgetManager manager{nullptr};
};

}  // namespace widget_test
