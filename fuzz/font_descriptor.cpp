// links: zarvok_engine_graphics
// Font descriptor files as the image font reads them: through the descriptor parser into font
// data, then measured, rescaled and drawn. A file either loads or stops with a message naming its
// line; a loaded font measures and draws whatever its layers say, without crashing.
#include <string>

#include "engine/support/debug_trace.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/graphics/memory_image.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The font data logs every error; a fuzz run would spend its time writing them out.
    static const Lyra::ScopedDebugTraceSink quiet([](std::string_view) {});
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("font.txt", data, size);

    Lyra::ImageFont font(static_cast<Lyra::LyraAppBase*>(nullptr), path);
    Lyra::FontData& fontData = *font.mFontData;
    if (!fontData.mInitialized && fontData.mError.find(L"Font Descriptor Error in ") != 0) {
        // A file that cannot be opened has no message; this one was written just now.
        zarvok_fuzz::fail("a descriptor that did not load gave no message");
    }
    if (!fontData.mInitialized && fontData.mCurrentLineNum != 0) zarvok_fuzz::fail("the line stayed set after a load");

    const std::wstring wide = L"AV\u00e9 x\u0416";
    const std::string narrow = "AV\xE9 x";
    Lyra::MemoryImage picture(nullptr);
    picture.Create(32, 16);
    Lyra::Graphics graphics(&picture);
    for (const int pointSize : {font.GetPointSize(), 1, 40}) {
        font.SetPointSize(pointSize);
        font.SetScale(pointSize == 40 ? 0.5 : 1.0);
        const int wideWidth = font.StringWidth(wide);
        int drawnWidth = 0;
        font.DrawStringEx(&graphics, 2, 12, wide, Lyra::Color(255, 255, 255, 255), graphics.mClipRect, nullptr,
                          &drawnWidth);
        font.DrawString(&graphics, 2, 12, narrow, Lyra::Color(10, 20, 30, 128), graphics.mClipRect);
        (void)font.StringWidth(narrow);
        if (!fontData.mInitialized && (wideWidth != 0 || drawnWidth != 0)) {
            zarvok_fuzz::fail("a font whose data did not load measured text");
        }
    }
    (void)font.GetDefine("X");
    return 0;
}
