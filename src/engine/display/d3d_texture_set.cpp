// The textures of one image: piece sizes from the device limits and a table that trades a few
// more pieces for far less unused texture memory, the choice of format, and copying the picture
// into the pieces in that format.
#include "engine/display/d3d_texture_set.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/display/d3d_interface.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

// GetBestTextureSize indexes the table with sizes below the device limits, so those limits must
// not exceed 2048.
constexpr int kSizeTableLength = 2048;
// A power-of-two texture may leave this many texels of a side unused before smaller pieces win.
constexpr int kMostWastedTexels = 64;
// 256 colours of 4 bytes each.
constexpr int kPaletteBytes = 1024;

// Built once, on the first call. It gives the piece size for a side of n texels: the next power of
// two if that wastes at most 64, otherwise a smaller one that splits the side.
const std::array<int, kSizeTableLength>& SizeTable() {
    static const std::array<int, kSizeTableLength> table = [] {
        std::array<int, kSizeTableLength> sizes{};
        for (int n = 0; n < kSizeTableLength; ++n) {
            const int c = NextPowerOfTwo(n);
            if (c - n <= kMostWastedTexels) {
                sizes[static_cast<std::size_t>(n)] = c;
                continue;
            }
            // Halves the piece until the remainder is under 64 or a power of two itself. For 300
            // it stays at 256 with 44 left over; for 400, 256 leaves 144, so 128 is taken with 16
            // left. At 64 the remainder is below 64, so the loop ends.
            int d = c / 2;
            while (n % d >= kMostWastedTexels && !IsPowerOfTwo(n % d)) d /= 2;
            sizes[static_cast<std::size_t>(n)] = d;
        }
        return sizes;
    }();
    return table;
}

bool Offers(int format) {
    return (gSupportedTextureFormats & format) != 0;
}

// Any format not named here counts as 32-bit.
int BytesPerTexel(int format) {
    if (format == TEXFMT_PALETTE8) return 1;
    if (format == TEXFMT_R5G6B5 || format == TEXFMT_A4R4G4B4) return 2;
    return 4;
}

bool IsPalettised(const MemoryImage& image) {
    return image.mPalette != nullptr && image.mPaletteIndices != nullptr;
}

// Writes `count` texels of one picture row, then `pad` more copies of its last texel.
template <typename Texel, typename Convert>
void WriteRow(std::uint8_t* to, const std::uint32_t* from, int count, bool pad, Convert convert) {
    for (int i = 0; i < count; ++i) {
        const Texel t = convert(from[i]);
        std::memcpy(to + i * sizeof(Texel), &t, sizeof(Texel));
    }
    // Adds a single texel, and needs count to be at least 1, which UploadPiece makes sure of. The
    // copies go through memcpy because the target is a plain byte pointer.
    if (pad) std::memcpy(to + count * sizeof(Texel), to + (count - 1) * sizeof(Texel), sizeof(Texel));
}

}  // namespace

// Gives the smallest power of two not below the value: 300 gives 512, 256 stays, and zero or
// negative values give 1. The cap at 2^30 keeps the doubling from overflowing an int.
int NextPowerOfTwo(int value) {
    int p = 1;
    while (p < value && p < (1 << 30)) p *= 2;
    return p;
}

bool IsPowerOfTwo(int value) {
    // value - 1 flips the lowest set bit and those below it, so the AND is zero only when a single
    // bit was set.
    return value > 0 && (value & (value - 1)) == 0;
}

// The sizes go in as texels needed and come out as the texture size. With edge set, the size is
// rounded up to a power of two, because a remainder piece is not split again. The result can be
// smaller than the request, and the caller then needs several pieces.
void GetBestTextureSize(int& width, int& height, bool edge, int hints) {
    if ((hints & TEXHINT_64) != 0) {
        // This hint skips the device limits and the aspect rule below.
        width = height = 64;
        return;
    }
    const auto& table = SizeTable();
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (edge || (hints & TEXHINT_POW2) != 0) {
        width = width < gMaxTextureWidth ? NextPowerOfTwo(width) : gMaxTextureWidth;
        height = height < gMaxTextureHeight ? NextPowerOfTwo(height) : gMaxTextureHeight;
    } else {
        width = width < gMaxTextureWidth ? table[static_cast<std::size_t>(width)] : gMaxTextureWidth;
        height = height < gMaxTextureHeight ? table[static_cast<std::size_t>(height)] : gMaxTextureHeight;
    }
    width = std::max(width, gMinTextureWidth);
    height = std::max(height, gMinTextureHeight);
    // Doubles the shorter side until the ratio fits: with a greatest aspect of 8, 512 x 16 becomes
    // 512 x 64.
    if (width > height) {
        while (width > height * gMaxTextureAspect) height *= 2;
    } else if (height > width) {
        while (height > width * gMaxTextureAspect) width *= 2;
    }
}

std::unique_ptr<platform::Texture3D> CreateTextureSurface(platform::Device3D& device, int width, int height,
                                                          int format) {
    // The device must not draw from a texture while a new one is being made.
    device.set_texture(nullptr);
    // The cast needs the TEXFMT numbers to equal those of the device's enumeration. The result may
    // be null, which Upload checks.
    return device.create_texture(width, height, static_cast<platform::TextureFormat>(format));
}

// Keeps the top four bits of each channel: 0xFF804020 becomes 0xF842.
std::uint16_t CopyTo4444(std::uint32_t p) {
    return static_cast<std::uint16_t>((p >> 16 & 0xF000) | (p >> 12 & 0x0F00) | (p >> 8 & 0x00F0) |
                                      (p >> 4 & 0x000F));
}

// Drops alpha and keeps the top 5, 6 and 5 bits: 0xFF804020 becomes 0x8204.
std::uint16_t CopyTo565(std::uint32_t p) {
    return static_cast<std::uint16_t>((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
}

// The lost low bits come back as zero, so 0xF842 gives 0xF0804020 and even an opaque texel returns
// with alpha 0xF0.
std::uint32_t ReadBack4444(std::uint16_t t) {
    return (t & 0xF000u) << 16 | (t & 0x0F00u) << 12 | (t & 0x00F0u) << 8 | (t & 0x000Fu) << 4;
}

// Alpha returns as opaque, and white 0xFFFF comes back as 0xFFF8FCF8 because the low bits are not
// refilled.
std::uint32_t ReadBack565(std::uint16_t t) {
    return 0xFF000000u | (t & 0xF800u) << 8 | (t & 0x07E0u) << 5 | (t & 0x001Fu) << 3;
}

void UploadPiece(platform::Texture3D* texture, MemoryImage& image, int x, int y, int width, int height,
                 int format) {
    if (texture == nullptr) return;
    const platform::TextureLock locked = texture->lock();
    auto* texels = static_cast<std::uint8_t*>(locked.bits);
    // Clips the piece to the picture. For a 64-wide piece at x = 256 of a 300-wide picture cw is
    // 44, and column 44 gets a copy of column 43; the columns after it are not written.
    const int cw = std::min(width, image.mWidth - x);
    const int ch = std::min(height, image.mHeight - y);
    const bool padRight = cw < width;
    const bool padBottom = ch < height;
    if (cw > 0 && ch > 0) {
        // Full-colour pixels take precedence; the indices are expanded through the palette only
        // when there are none.
        const bool indexed = IsPalettised(image) && image.mBits == nullptr;
        // One picture row as ARGB words, for pictures held as colour indices.
        std::vector<std::uint32_t> expanded(indexed ? static_cast<std::size_t>(cw) : 0);
        for (int row = 0; row < ch; ++row) {
            std::uint8_t* to = texels + static_cast<std::size_t>(row) * locked.pitch_bytes;
            const std::size_t first = static_cast<std::size_t>(y + row) * image.mWidth + x;
            if (format == TEXFMT_PALETTE8) {
                std::memcpy(to, image.mPaletteIndices + first, static_cast<std::size_t>(cw));
                if (padRight) to[cw] = to[cw - 1];
                continue;
            }
            const std::uint32_t* from = image.mBits + first;
            if (indexed) {
                for (int i = 0; i < cw; ++i)
                    expanded[static_cast<std::size_t>(i)] = image.mPalette[image.mPaletteIndices[first + i]];
                from = expanded.data();
            }
            switch (format) {
                case TEXFMT_A4R4G4B4:
                    WriteRow<std::uint16_t>(to, from, cw, padRight, CopyTo4444);
                    break;
                case TEXFMT_R5G6B5:
                    WriteRow<std::uint16_t>(to, from, cw, padRight, CopyTo565);
                    break;
                default:
                    WriteRow<std::uint32_t>(to, from, cw, padRight, [](std::uint32_t p) { return p; });
                    break;
            }
        }
        // Runs after the rows so that the copied row already has its right padding, which fills
        // the corner too. The enclosing check guarantees that a last row exists.
        if (padBottom) {
            std::memcpy(texels + static_cast<std::size_t>(ch) * locked.pitch_bytes,
                        texels + static_cast<std::size_t>(ch - 1) * locked.pitch_bytes,
                        static_cast<std::size_t>(locked.pitch_bytes));
        }
    }
    texture->unlock();
}

TextureSet::TextureSet(D3DInterface* owner) : mOwner(owner) {}

TextureSet::~TextureSet() {
    ReleaseTextures();
}

void TextureSet::ReleaseTextures() {
    // Unbinds first, so that the device does not keep a pointer to a texture that clearing the
    // pieces destroys.
    if (mOwner != nullptr && mOwner->mDevice != nullptr && !mPieces.empty())
        mOwner->mDevice->set_texture(nullptr);
    mPieces.clear();
    mPalette.reset();
    mTextureMemory = 0;
}

// A format of 0 marks a set without a valid upload, so a failed Upload is tried again on the next
// call.
void TextureSet::CheckUpToDate(MemoryImage& image, platform::Device3D& device) {
    if (mFormat == 0 || image.mWidth != mImageWidth || image.mHeight != mImageHeight ||
        image.mChangeCount != mUploadedChange || image.mTextureHints != mHints) {
        Upload(image, device);
    }
}

void TextureSet::Upload(MemoryImage& image, platform::Device3D& device) {
    // The pixels exist and no derived table outlives this upload; then the flags are current.
    image.DeleteSoftwareBuffers();
    // The choice between 16-bit and 32-bit formats below reads these flags, so they have to be
    // current first.
    image.UpdateTransparencyFlags();
    // A surface picture that cannot be read back gives nothing to upload.
    if (image.mBits == nullptr && !IsPalettised(image)) {
        mFormat = 0;
        return;
    }

    int format = TEXFMT_A8R8G8B8;
    // 16-bit colour without alpha suits only pictures that need no transparency and do not ask to
    // keep 32 bits.
    if (!image.mHasAlpha && !image.mHasTrans && Offers(TEXFMT_R5G6B5) &&
        (image.mTextureHints & TEXHINT_KEEP32) == 0) {
        format = TEXFMT_R5G6B5;
    }
    std::unique_ptr<std::array<std::uint32_t, 256>> palette;
    // Overrides the choice above: a picture held only as indices stays at one byte per texel.
    if (IsPalettised(image) && image.mBits == nullptr && Offers(TEXFMT_PALETTE8)) {
        palette = std::make_unique<std::array<std::uint32_t, 256>>();
        std::copy(image.mPalette, image.mPalette + 256, palette->begin());
        format = TEXFMT_PALETTE8;
    }
    // The hint affects only pictures still headed for 32 bits, so opaque ones in R5G6B5 and
    // palettised ones keep their format.
    if ((image.mTextureHints & TEXHINT_4444) != 0 && format == TEXFMT_A8R8G8B8 && Offers(TEXFMT_A4R4G4B4)) {
        format = TEXFMT_A4R4G4B4;
    }
    if (format == TEXFMT_A8R8G8B8 && !Offers(TEXFMT_A8R8G8B8)) format = TEXFMT_A4R4G4B4;

    // When the size, format and hints are unchanged, the existing textures are kept and only their
    // contents are written again.
    const bool rebuild = mImageWidth != image.mWidth || mImageHeight != image.mHeight || format != mFormat ||
                         image.mTextureHints != mHints || mPieces.empty();
    if (rebuild) {
        ReleaseTextures();
        mFormat = format;
        mHints = image.mTextureHints;
        CreateGrid(image);
        // The palette is counted once for the picture, not for each piece. It is added here
        // because ReleaseTextures has just reset the total.
        if (palette != nullptr) mTextureMemory += kPaletteBytes;
    }
    // Has to follow the rebuild, since ReleaseTextures would drop a palette stored earlier.
    mPalette = std::move(palette);

    const int bytesPerTexel = BytesPerTexel(format);
    std::size_t index = 0;
    for (int y = 0; y < image.mHeight; y += mPieceHeight) {
        // Walks the pieces row by row, in the order CreateGrid stores them, so index and position
        // stay in step.
        for (int x = 0; x < image.mWidth; x += mPieceWidth, ++index) {
            TexturePiece& piece = mPieces[index];
            if (rebuild) {
                piece.texture = CreateTextureSurface(device, piece.width, piece.height, format);
                if (piece.texture == nullptr) {
                    // Leaves the set marked as invalid; the next Upload sees a different format
                    // and rebuilds everything.
                    mFormat = 0;
                    return;
                }
                mTextureMemory += piece.width * piece.height * bytesPerTexel;
            }
            // Every piece takes the current colours, so a recoloured picture shows in all of them.
            if (mPalette != nullptr) piece.texture->set_palette(*mPalette);
            UploadPiece(piece.texture.get(), image, x, y, piece.width, piece.height, format);
        }
    }
    // Recorded only after all pieces are filled, so that CheckUpToDate does not take a broken-off
    // upload for a current one.
    mImageWidth = image.mWidth;
    mImageHeight = image.mHeight;
    mUploadedChange = image.mChangeCount;
    mFormat = format;
}

// Pieces come in four sizes: inner, last column, last row and corner. With roomy device limits and
// no hints, a 300 x 200 picture gives a 256 x 256 piece and a 64 x 256 one for the remaining 44
// columns. An empty picture gives no pieces.
void TextureSet::CreateGrid(const MemoryImage& image) {
    const int W = std::max(image.mWidth, 0);
    const int H = std::max(image.mHeight, 0);
    const int hints = image.mTextureHints;
    int pw = W, ph = H;
    GetBestTextureSize(pw, ph, false, hints);
    // A remainder of 0 means the last column is full, so it keeps the normal width.
    int rw = W % pw, rh = ph;
    if (rw < 1)
        rw = pw;
    else
        GetBestTextureSize(rw, rh, true, hints);
    int bw = pw, bh = H % ph;
    if (bh < 1)
        bh = ph;
    else
        GetBestTextureSize(bw, bh, true, hints);
    int cw = rw, ch = bh;
    GetBestTextureSize(cw, ch, true, hints);

    mPieceWidth = pw;
    mPieceHeight = ph;
    // Rounds up: 300 texels in pieces of 256 give (300 + 255) / 256 = 2 columns.
    mColumns = (W + pw - 1) / pw;
    mRows = (H + ph - 1) / ph;
    mPieces.clear();
    mPieces.resize(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows));
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            TexturePiece& piece = mPieces[static_cast<std::size_t>(r * mColumns + c)];
            const bool lastColumn = c == mColumns - 1;
            const bool lastRow = r == mRows - 1;
            // The corner is tested first because it is also a last column and a last row. A
            // picture of one piece uses the corner size.
            piece.width = lastColumn && lastRow ? cw : lastColumn ? rw : lastRow ? bw : pw;
            piece.height = lastColumn && lastRow ? ch : lastColumn ? rh : lastRow ? bh : ph;
        }
    }
    // The picture's size measured in full pieces, so it exceeds 1 when there are several: 300 /
    // 256 is about 1.17.
    mMaxU = static_cast<float>(W) / static_cast<float>(pw);
    mMaxV = static_cast<float>(H) / static_cast<float>(ph);
}

// Finds the piece holding (x, y) and shortens width and height to what fits in it, so callers go
// on at x + width for the rest. At x = 250 with width 100 and pieces of 256, width becomes 6. A
// null return for a point outside the grid leaves the arguments unchanged. The set keeps ownership
// of the texture.
platform::Texture3D* TextureSet::GetPiece(int x, int y, int& width, int& height, float& u1, float& v1,
                                          float& u2, float& v2) {
    if (x < 0 || y < 0 || mPieceWidth <= 0 || mPieceHeight <= 0) return nullptr;
    const int column = x / mPieceWidth;
    const int row = y / mPieceHeight;
    if (column >= mColumns || row >= mRows) return nullptr;
    const TexturePiece& piece = mPieces[static_cast<std::size_t>(column + row * mColumns)];
    const int tx = x % mPieceWidth;
    const int ty = y % mPieceHeight;
    // The limit is the texture's size, not the picture's, so a request past the picture's edge can
    // reach the unused part of a last piece.
    const int right = std::min(tx + width, piece.width);
    const int bottom = std::min(ty + height, piece.height);
    width = right - tx;
    height = bottom - ty;
    // Coordinates are relative to this piece's own size, as edge pieces may differ from the normal
    // one.
    const auto pw = static_cast<float>(piece.width);
    const auto ph = static_cast<float>(piece.height);
    u1 = static_cast<float>(tx) / pw;
    v1 = static_cast<float>(ty) / ph;
    u2 = static_cast<float>(right) / pw;
    v2 = static_cast<float>(bottom) / ph;
    return piece.texture.get();
}

}  // namespace Lyra
