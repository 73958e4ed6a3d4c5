// Textures of the 3D device: texels read back exactly as written in every format, the colour each
// narrow format stands for, palettes, and where a texture is known to be wholly clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/crt_random.hpp"
#include "platform/device3d.hpp"

namespace {

using namespace platform;

TEST(Device3DTexture, TexelsReadBackAsWrittenInEveryFormat) {
    struct Case {
        TextureFormat format;
        int width, height, bytes;
    };
    const Case cases[] = {
        {TextureFormat::A8R8G8B8, 16, 8, 4},
        {TextureFormat::A4R4G4B4, 32, 4, 2},
        {TextureFormat::R5G6B5, 7, 5, 2},  // any size works, not only powers of two
        {TextureFormat::Palette8, 64, 3, 1},
    };
    CrtRandom random(77);
    auto device = create_reference_device3d();
    for (const Case& c : cases) {
        auto texture = device->create_texture(c.width, c.height, c.format);
        ASSERT_EQ(texture->width(), c.width);
        ASSERT_EQ(texture->height(), c.height);
        const TextureLock lock = texture->lock();
        ASSERT_GE(lock.pitch_bytes, c.width * c.bytes);
        std::vector<std::uint8_t> written;
        for (int y = 0; y < c.height; ++y)
            for (int i = 0; i < c.width * c.bytes; ++i) {
                const auto byte = static_cast<std::uint8_t>(random.next());
                static_cast<std::uint8_t*>(lock.bits)[y * lock.pitch_bytes + i] = byte;
                written.push_back(byte);
            }
        texture->unlock();
        const TextureLock again = texture->lock();
        std::vector<std::uint8_t> read;
        for (int y = 0; y < c.height; ++y)
            for (int i = 0; i < c.width * c.bytes; ++i)
                read.push_back(static_cast<const std::uint8_t*>(again.bits)[y * again.pitch_bytes + i]);
        texture->unlock();
        EXPECT_EQ(read, written) << "format " << static_cast<unsigned>(c.format);
    }
}

TEST(Device3DTexture, NarrowTexelsWidenByRepeatingTheirTopBits) {
    struct Case {
        TextureFormat format;
        std::uint16_t texel;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {TextureFormat::A4R4G4B4, 0x8F0A, 0x88FF00AA},
        {TextureFormat::A4R4G4B4, 0xF000, 0xFF000000},
        {TextureFormat::A4R4G4B4, 0x0123, 0x00112233},
        {TextureFormat::R5G6B5, 0xF81F, 0xFFFF00FF},
        {TextureFormat::R5G6B5, 0x0841, 0xFF080808},
        {TextureFormat::R5G6B5, 0x07E0, 0xFF00FF00},
        {TextureFormat::R5G6B5, 0x8410, 0xFF848284},
    };
    auto device = create_reference_device3d();
    for (const Case& c : cases) {
        auto texture = device->create_texture(1, 1, c.format);
        std::memcpy(texture->lock().bits, &c.texel, 2);
        texture->unlock();
        EXPECT_EQ(texture->sampled_argb(0, 0), c.argb) << std::hex << c.texel;
    }
}

TEST(Device3DTexture, WritesShowOnlyAfterUnlock) {
    auto texture = create_reference_device3d()->create_texture(2, 1, TextureFormat::A8R8G8B8);
    const std::uint32_t texel = 0x12345678;
    std::memcpy(static_cast<std::uint8_t*>(texture->lock().bits) + 4, &texel, 4);
    EXPECT_EQ(texture->sampled_argb(1, 0), 0u);
    texture->unlock();
    EXPECT_EQ(texture->sampled_argb(1, 0), 0x12345678u);
    EXPECT_EQ(texture->sampled_argb(0, 0), 0u);
}

TEST(Device3DTexture, PaletteEntriesKeepTheirAlphaAndFollowPaletteChanges) {
    auto texture = create_reference_device3d()->create_texture(3, 1, TextureFormat::Palette8);
    std::uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<std::uint32_t>(i) * 0x01010101u;
    texture->set_palette(palette);
    const std::uint8_t indices[] = {0, 0x7F, 0xFF};
    std::memcpy(texture->lock().bits, indices, 3);
    texture->unlock();
    EXPECT_EQ(texture->sampled_argb(0, 0), 0x00000000u);
    EXPECT_EQ(texture->sampled_argb(1, 0), 0x7F7F7F7Fu);
    EXPECT_EQ(texture->sampled_argb(2, 0), 0xFFFFFFFFu);
    palette[0x7F] = 0x80FF0000;
    texture->set_palette(palette);
    EXPECT_EQ(texture->sampled_argb(1, 0), 0x80FF0000u);
    EXPECT_EQ(texture->palette()[0x7F], 0x80FF0000u);
    EXPECT_EQ(texture->texels()[1], 0x7F);
}

TEST(Device3DTexture, EmptySizesBecomeOneTexel) {
    auto texture = create_reference_device3d()->create_texture(0, -3, TextureFormat::R5G6B5);
    EXPECT_EQ(texture->width(), 1);
    EXPECT_EQ(texture->height(), 1);
    EXPECT_EQ(texture->texels().size(), 2u);
}

// A box of texels is known clear only where no texel near it has any alpha: any box holding a
// texel with alpha is not, nor one beside it in the same block; one far from it is, the border
// (which repeats the edge) included. The answer follows the texels at each unlock.
TEST(Device3DTexture, ClearPartsFollowTheTexelsAtUnlock) {
    auto texture = create_reference_device3d()->create_texture(30, 20, TextureFormat::A8R8G8B8);
    EXPECT_TRUE(texture->clear_between(-1, -1, 30, 20));
    const auto put = [&](int x, int y, std::uint32_t texel) {
        std::memcpy(static_cast<std::uint8_t*>(texture->lock().bits) + 4 * (y * 30 + x), &texel, 4);
        texture->unlock();
    };
    put(12, 9, 0x01000000u);  // the faintest alpha counts, whatever the colour
    const struct {
        int x0, y0, x1, y1;
        bool clear;
    } boxes[] = {
        {12, 9, 12, 9, false},   {11, 8, 13, 10, false}, {-1, -1, 30, 20, false}, {13, 9, 14, 10, false},
        {-1, -1, 2, 2, true},    {25, 15, 30, 20, true}, {-1, 15, 5, 20, true},
    };
    for (const auto& b : boxes) {
        EXPECT_EQ(texture->clear_between(b.x0, b.y0, b.x1, b.y1), b.clear)
            << b.x0 << ", " << b.y0 << " to " << b.x1 << ", " << b.y1;
    }
    put(12, 9, 0x00FFFFFFu);  // white but clear
    EXPECT_TRUE(texture->clear_between(-1, -1, 30, 20));
    put(29, 19, 0xFF000000u);  // the corner shows in the border beside it too
    EXPECT_FALSE(texture->clear_between(30, 20, 30, 20));
    EXPECT_TRUE(texture->clear_between(-1, -1, 5, 5));
}

// A row is opaque only while every texel of it has alpha 255.
TEST(Device3DTexture, OpaqueRowsFollowTheTexelsAtUnlock) {
    auto texture = create_reference_device3d()->create_texture(5, 3, TextureFormat::A8R8G8B8);
    auto* texels = static_cast<std::uint32_t*>(texture->lock().bits);
    for (int i = 0; i < 15; ++i) texels[i] = 0xFF102030u;
    texels[7] = 0xFE102030u;
    texture->unlock();
    EXPECT_TRUE(texture->opaque_row(0));
    EXPECT_FALSE(texture->opaque_row(1));
    EXPECT_TRUE(texture->opaque_row(2));
    static_cast<std::uint32_t*>(texture->lock().bits)[7] = 0xFF000000u;
    texture->unlock();
    EXPECT_TRUE(texture->opaque_row(1));
}

}  // namespace
