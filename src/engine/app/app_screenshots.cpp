// Screenshots and the image dump, both under the per-user folder: F11 reads the frame back from
// the display's draw surface and writes it as the next numbered PNG in "_screenshots"; Shift+F11
// writes "_dump/imagelist.html", a page listing every live image by its memory use, largest first,
// with a PNG of each and a 64 x 64 JPEG thumbnail. Leans on the image writers of the resources.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/support/strings.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/resources/image_file.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

constexpr int kThumbSide = 64;
constexpr int kThumbQuality = 80;
constexpr int kFolderRetryMs = 100;

// The memory one image holds, per kind of pixel data.
struct ImageFigures {
    long long mBits = 0;
    long long mPalletized = 0;
    long long mDDSurface = 0;
    long long mTexture = 0;
    long long mNativeAlpha = 0;
    long long mRLAlpha = 0;
    long long mRLAdditive = 0;
    long long Total() const { return mBits + mPalletized + mDDSurface + mTexture + mNativeAlpha + mRLAlpha + mRLAdditive; }
};

ImageFigures FiguresOf(MemoryImage& image) {
    const long long pixels = static_cast<long long>(image.GetWidth()) * image.GetHeight();
    ImageFigures figures;
    if (image.mBits != nullptr) figures.mBits = pixels * 4;
    if (image.mPalette != nullptr) figures.mPalletized = pixels + 1024;
    const auto* surfaceImage = dynamic_cast<DDImage*>(&image);
    if (surfaceImage != nullptr && surfaceImage->mSurface != nullptr) figures.mDDSurface = pixels * 4;
    if (image.mTexture != nullptr) figures.mTexture = image.mTexture->mTextureMemory;
    if (image.mNativeAlpha != nullptr) figures.mNativeAlpha = static_cast<long long>(image.NativeAlphaWords()) * 4;
    if (image.mRLAlpha != nullptr) figures.mRLAlpha = pixels;
    if (image.mRLAdditive != nullptr) figures.mRLAdditive = pixels;
    return figures;
}

std::string Number(long long value) { return ToString(CommaSeparate(static_cast<int>(value))); }

const char* TextureFormatName(int format) {
    switch (format) {
        case 1: return "A8R8G8B8";
        case 2: return "A4R4G4B4";
        case 4: return "R5G6B5";
        case 8: return "Palette8";
        default: return "";
    }
}

// The picture as the writers take it; a frame has no alpha of its own, so it is written opaque.
std::unique_ptr<ImageLib::Image> PictureOf(const std::uint32_t* bits, int width, int height, bool opaque) {
    auto picture = std::make_unique<ImageLib::Image>(width, height);
    std::copy(bits, bits + static_cast<std::size_t>(width) * height, picture->GetBits());
    if (opaque) {
        for (std::uint32_t& pixel : picture->mBits) pixel |= 0xFF000000u;
    }
    return picture;
}

}  // namespace

void LyraAppBase::SaveScreenshot() {
    if (mDDInterface == nullptr || mDDInterface->GetDrawSurface() == nullptr) return;
    const std::string folder = platform::user_data_folder() + "_screenshots/";
    MakeDirectories(folder);
    int highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        // Only the number after "image" counts; what follows it (" copy") does not matter.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
            std::sscanf(name.c_str(), "image%d", &number) == 1) {
            highest = std::max(highest, number);
        }
    }
    const std::string path = folder + "image" + FormatString("%d.png", highest + 1);

    // A temporary image over the draw surface reads the frame into its own pixels. With 3D on,
    // an image over the surface the driver draws into counts as the renderer's target and yields
    // no pixels; lent out of the driver for the read, the surface is an ordinary one.
    std::unique_ptr<ImageLib::Image> picture;
    {
        ScopedLock lock(mDDInterface->mSurfaceLock);
        std::unique_ptr<platform::Surface> surface = mDDInterface->LendDrawSurface();
        DDImage frame(mDDInterface.get());
        frame.SetSurface(surface.get());
        if (const std::uint32_t* bits = frame.GetBits(); bits != nullptr) {
            picture = PictureOf(bits, frame.GetWidth(), frame.GetHeight(), true);
        }
        frame.SetSurface(nullptr);
        mDDInterface->ReturnDrawSurface(std::move(surface));
    }
    if (picture == nullptr) return;
    ImageLib::WritePNG(path, *picture);
    ClearUpdateBacklog(false);
}

void LyraAppBase::DumpImageList() {
    const std::string folder = platform::user_data_folder() + "_dump";
    DeleteTree(folder);
    // A folder just deleted may still be going away; creation is repeated until it stands.
    std::error_code error;
    while (std::filesystem::create_directory(folder, error)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFolderRetryMs));
    }
    const std::string prefix = folder + "/";

    std::vector<std::pair<ImageFigures, MemoryImage*>> list;
    long long grandTotal = 0;
    {
        ScopedLock lock(mDDInterface != nullptr ? mDDInterface->mSurfaceLock : mDisplayLock);
        for (MemoryImage* image : mImageSet) {
            const ImageFigures figures = FiguresOf(*image);
            grandTotal += figures.Total();
            list.emplace_back(figures, image);
        }
    }
    // Largest first; equal totals keep the order of the image set.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first.Total() > b.first.Total(); });

    std::ofstream page(prefix + "imagelist.html");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32] = {};
    asctime_r(&local, when);
    page << "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" << when << "</B></FONT><BR>\n";
    page << "Total Image Allocation: " << Number(grandTotal) << " bytes<BR>"
         << "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";

    ImageLib::Image thumb(kThumbSide, kThumbSide);
    ImageFigures columns;
    const auto cell = [&page](bool shown, const std::string& content) {
        page << "<TD>" << (shown ? content : std::string("&nbsp;")) << "</TD>\n";
    };
    for (std::size_t k = 0; k < list.size(); ++k) {
        const ImageFigures& f = list[k].first;
        MemoryImage& image = *list[k].second;
        const int width = image.GetWidth();
        const int height = image.GetHeight();
        columns.mBits += f.mBits;
        columns.mPalletized += f.mPalletized;
        columns.mDDSurface += f.mDDSurface;
        columns.mTexture += f.mTexture;
        columns.mNativeAlpha += f.mNativeAlpha;
        columns.mRLAlpha += f.mRLAlpha;
        columns.mRLAdditive += f.mRLAdditive;

        const std::string imageName = FormatString("img%04d.png", static_cast<int>(k));
        const std::string thumbName = FormatString("thumb%04d.jpg", static_cast<int>(k));
        page << "<TR>\n";
        page << "<TD><A HREF=" << imageName << "><IMG SRC=" << thumbName << " WIDTH=" << kThumbSide
             << " HEIGHT=" << kThumbSide << "></A></TD>\n";
        page << "<TD ALIGN=RIGHT>" << FormatString("%d x %d<BR>%s bytes", width, height, Number(f.Total()).c_str())
             << "</TD>\n";
        cell(f.mBits != 0, "mBits<BR>" + Number(f.mBits));
        cell(f.mPalletized != 0, "Palletized<BR>" + Number(f.mPalletized));
        cell(f.mDDSurface != 0, "DDSurface<BR>" + Number(f.mDDSurface));
        cell(image.mTexture != nullptr, std::string("Texture<BR>") +
                                            TextureFormatName(image.mTexture != nullptr ? image.mTexture->mFormat : 0) +
                                            "<BR>" + Number(f.mTexture));
        cell(image.mVolatile, "Volatile");
        cell(image.mForced, "Forced");
        cell(image.mHasAlpha, "HasAlpha");
        cell(image.mHasTrans, "HasTrans");
        cell(f.mNativeAlpha != 0, "NativeAlpha<BR>" + Number(f.mNativeAlpha));
        cell(f.mRLAlpha != 0, "RLAlpha<BR>" + Number(f.mRLAlpha));
        cell(f.mRLAdditive != 0, "RLAdditive<BR>" + Number(f.mRLAdditive));
        cell(!image.mFilePath.empty(), image.mFilePath);
        page << "</TR>\n";

        // A surface image's picture may live in its surface alone: read it back before copying.
        if (auto* surfaceImage = dynamic_cast<DDImage*>(&image); surfaceImage != nullptr && image.mBits == nullptr &&
                                                                  surfaceImage->mSurface != nullptr) {
            surfaceImage->GetBits();
        }
        MemoryImage copy(image);
        const std::uint32_t* bits = copy.GetBits();
        if (bits == nullptr || width <= 0 || height <= 0) continue;
        std::uint32_t* thumbBits = thumb.GetBits();
        for (int y = 0; y < kThumbSide; ++y) {
            const int sy = static_cast<int>(height * (y + 0.5)) / kThumbSide;
            for (int x = 0; x < kThumbSide; ++x) {
                const int sx = static_cast<int>(width * (x + 0.5)) / kThumbSide;
                thumbBits[y * kThumbSide + x] = bits[static_cast<std::size_t>(sy) * width + sx];
            }
        }
        ImageLib::WriteJPEG(prefix + thumbName, thumb, kThumbQuality);
        ImageLib::WritePNG(prefix + imageName, *PictureOf(bits, width, height, false));
    }
    page << "<TR>\n<TD>Totals</TD>\n";
    for (long long total : {grandTotal, columns.mBits, columns.mPalletized, columns.mDDSurface, columns.mTexture}) {
        page << "<TD>" << Number(total) << "</TD>\n";
    }
    for (int i = 0; i < 4; ++i) page << "<TD>&nbsp;</TD>\n";
    for (long long total : {columns.mNativeAlpha, columns.mRLAlpha, columns.mRLAdditive}) {
        page << "<TD>" << Number(total) << "</TD>\n";
    }
    page << "<TD>&nbsp;</TD>\n</TR>\n";
    page << "</TABLE></CENTER></BODY></HTML>\n";
}

}  // namespace Lyra
