// System fonts over the platform's font faces: metrics from the face, widths as the sum of
// advances, and text blended into a display image's locked surface, which afterwards holds the
// only current picture.
#include "engine/graphics/sys_font.hpp"

#include <cmath>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "platform/codepage.hpp"
#include "platform/font_face.hpp"

namespace Lyra {

namespace {
// This platform reports no screen resolution of its own; text is laid out for the classic one.
constexpr int kScreenDotsPerInch = 96;
}  // namespace

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline) {
    Init(gApplication, face, pointSize, 0, bold, italic, underline, 96);
}

SysFont::SysFont(LyraAppBase* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
                 bool underline) {
    Init(app, face, pointSize, charSet, bold, italic, underline, kScreenDotsPerInch);
}

SysFont::SysFont(const SysFont& other) : Font(), mApp(other.mApp), mCharSet(other.mCharSet) {
    if (other.mFace != nullptr) mFace = platform::FontFace::open(other.mFace->request(), nullptr);
    mHeight = other.mHeight;
    mAscent = other.mAscent;
}

SysFont::~SysFont() = default;

int SysFont::PixelHeight(int pointSize, int dotsPerInch) {
    return static_cast<int>(std::lround(static_cast<double>(pointSize) * dotsPerInch / 72.0));
}

void SysFont::Init(LyraAppBase* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
                   bool underline, int dotsPerInch) {
    mApp = app;
    mCharSet = charSet;
    platform::FontFaceRequest request;
    request.name = face;
    request.pixel_height = PixelHeight(pointSize, dotsPerInch);
    request.bold = bold;
    request.italic = italic;
    request.underline = underline;
    std::string error;
    mFace = platform::FontFace::open(request, &error);
    if (mFace == nullptr) {
        OutputDebugFormat(L"No system font for %ls: %ls\n", platform::utf8_to_wide(face).c_str(),
                          platform::utf8_to_wide(error).c_str());
        return;
    }
    mHeight = mFace->height();
    mAscent = mFace->ascent();
}

int SysFont::StringWidth(const std::wstring& text) { return mFace != nullptr ? mFace->text_width(text) : 0; }

void SysFont::DrawString(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                         const Rect& clipRect) {
    auto* image = dynamic_cast<DDImage*>(graphics->mDestImage);
    if (image == nullptr || mFace == nullptr || image->GetSurface() == nullptr) return;
    // Locks nest, so an image its owner holds locked stays locked with the same pixels after this.
    if (!image->LockSurface()) return;
    const int left = static_cast<int>(static_cast<float>(x) + graphics->mTranslateX);
    const int top = static_cast<int>(static_cast<float>(y - mAscent + 1) + graphics->mTranslateY);
    const platform::Rect clip{clipRect.mX, clipRect.mY, clipRect.mX + clipRect.mWidth, clipRect.mY + clipRect.mHeight};
    mFace->draw_on_surface(image->mLockedBits, image->mLockedFormat, image->mSurface->width(),
                           image->mSurface->height(), text, left, top, clip, static_cast<std::uint8_t>(color.mRed),
                           static_cast<std::uint8_t>(color.mGreen), static_cast<std::uint8_t>(color.mBlue));
    image->UnlockSurface();
    image->DeleteNonSurfaceData();
}

Font* SysFont::Duplicate() { return new SysFont(*this); }

}  // namespace Lyra
