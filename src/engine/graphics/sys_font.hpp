// The font the system renders: a face by name, point size and style through the platform's font
// faces, measured without kerning and drawn antialiased into the surface of a display image.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/font.hpp"

namespace platform {
class FontFace;
}

namespace Lyra {

class LyraAppBase;

class SysFont : public Font {
public:
    // The program's application, the classic character set and 96 dots per inch.
    SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
    // charSet names a script; the matched face covers what it covers, so it is kept for copies only.
    SysFont(LyraAppBase* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
            bool underline);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // ---- virtual operations, in their table order ----
    int StringWidth(const std::wstring& text) override;
    // Into a display image's surface only; the baseline lies one pixel below y.
    void DrawString(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;

    // The character height asked of the system: points at the given dots per inch, rounded.
    static int PixelHeight(int pointSize, int dotsPerInch);

    // Null when no installed face could be opened: the font then measures 0 and draws nothing.
    std::unique_ptr<platform::FontFace> mFace;
    LyraAppBase* mApp = nullptr;  // not owned
    int mCharSet = 0;

private:
    void Init(LyraAppBase* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
              bool underline, int dotsPerInch);
};

}  // namespace Lyra
