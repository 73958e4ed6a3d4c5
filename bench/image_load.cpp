// links: zarvok_engine_resources zarvok_engine_app PkgConfig::PNG PkgConfig::JPEG
// What loading a group of 100 pictures (half PNG, half JPEG, 128 x 128) from an archive costs
// through our image loader and through the resource manager, beside the same files decoded by
// libpng and libjpeg directly from disk into the same 32-bit layout, in the same run. Items are
// pictures, bytes are decoded pixel bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "engine/resources/pak_writer.hpp"
#include "engine/resources/resource_manager.hpp"

namespace {

constexpr int kPictures = 100;
constexpr int kSide = 128;

// The pictures on disk (for the libraries) and packed in an archive (for our loader), made once.
struct Pictures {
    std::filesystem::path folder;
    std::vector<std::string> names;  // relative, as in the archive
    std::string manifest;

    Pictures() {
        char pattern[] = "/tmp/zarvok-image-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "loose" / "images");
        ImageLib::Image image(kSide, kSide);
        manifest = "<ResourceManifest><Resources id=\"pictures\"><SetDefaults path=\"images\"/>";
        for (int i = 0; i < kPictures; ++i) {
            // Smooth gradients with some detail, as game pictures are.
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    image.mBits[static_cast<std::size_t>(y) * kSide + x] =
                        static_cast<std::uint32_t>((x + i) & 0xFF) << 24 | static_cast<std::uint32_t>(x * 2) << 16 |
                        static_cast<std::uint32_t>(y * 2) << 8 | static_cast<std::uint32_t>((x ^ y) + i);
            const std::string name = "images/p" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".jpg");
            const std::string path = (folder / "loose" / name).string();
            const bool written = i % 2 == 0 ? ImageLib::WritePNG(path, image) : ImageLib::WriteJPEG(path, image, 85);
            if (!written) std::abort();
            names.push_back(name);
            manifest += "<Image path=\"" + name.substr(7) + "\" nopal/>";
        }
        manifest += "</Resources></ResourceManifest>";
        std::vector<Lyra::PakMember> members;
        if (!Lyra::CollectPakMembers((folder / "loose").string(), members) ||
            !Lyra::WritePakArchive((folder / "pictures.pak").string(), members))
            std::abort();
    }
    ~Pictures() { std::filesystem::remove_all(folder); }
};

Pictures& pictures() {
    static Pictures made;
    return made;
}

std::uint32_t* DecodePngDirectly(const std::string& path, std::vector<std::uint32_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    pixels.resize(static_cast<std::size_t>(width) * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + y * width);
    png_read_image(png, rows.data());
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return pixels.data();
}

std::uint32_t* DecodeJpegDirectly(const std::string& path, std::vector<std::uint32_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    pixels.resize(static_cast<std::size_t>(info.output_width) * info.output_height);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (JDIMENSION x = 0; x < info.output_width; ++x)
            out[x] = 0xFF000000u | static_cast<std::uint32_t>(row[x * 3]) << 16 |
                     static_cast<std::uint32_t>(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return pixels.data();
}

void SetCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.SetBytesProcessed(state.iterations() * kPictures * kSide * kSide * 4);
}

// Every picture decoded into a buffer of its own, all held until the group is done with and then
// freed, as a loaded group holds its pictures until it is unloaded.
void LibrariesDirectlyFromDisk(benchmark::State& state) {
    Pictures& set = pictures();
    for (auto _ : state) {
        std::vector<std::vector<std::uint32_t>> group(set.names.size());
        for (std::size_t i = 0; i < set.names.size(); ++i) {
            const std::string& name = set.names[i];
            const std::string path = (set.folder / "loose" / name).string();
            benchmark::DoNotOptimize(name.back() == 'g' && name[name.size() - 2] == 'n'
                                         ? DecodePngDirectly(path, group[i])
                                         : DecodeJpegDirectly(path, group[i]));
        }
    }
    SetCounters(state);
}

// state.range(0): whether the separate alpha pictures are looked for, as the application does.
void ImageLoaderFromArchive(benchmark::State& state) {
    Pictures& set = pictures();
    const bool lookForAlpha = state.range(0) != 0;
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(set.folder);
    {
        PakInterface pak;
        if (!pak.AddArchive("pictures.pak")) std::abort();
        for (auto _ : state) {
            for (const std::string& name : set.names) {
                std::unique_ptr<ImageLib::Image> image(ImageLib::LoadImageFile(name, lookForAlpha));
                if (!image) std::abort();
                benchmark::DoNotOptimize(image->GetBits());
            }
        }
    }
    std::filesystem::current_path(saved);
    SetCounters(state);
}

// The whole road a game screen takes: the group loaded through the resource manager into the
// application's shared images (alpha pictures looked for, as the application does), then released.
void ResourceGroupFromArchive(benchmark::State& state) {
    Pictures& set = pictures();
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(set.folder);
    {
        PakInterface pak;
        if (!pak.AddArchive("pictures.pak")) std::abort();
        Lyra::LyraAppBase app;
        Lyra::ResourceManager manager(&app);
        if (!manager.ReadManifestBuffer(set.manifest, "pictures.xml")) std::abort();
        for (auto _ : state) {
            if (!manager.LoadGroup("pictures")) std::abort();
            manager.UnloadGroup("pictures");
            state.PauseTiming();
            app.CleanSharedImages();
            state.ResumeTiming();
        }
    }
    std::filesystem::current_path(saved);
    SetCounters(state);
}

}  // namespace

BENCHMARK(LibrariesDirectlyFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLoaderFromArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ResourceGroupFromArchive)->Unit(benchmark::kMillisecond);
