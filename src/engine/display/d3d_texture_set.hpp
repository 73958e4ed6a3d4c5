// The textures of one image: a grid of device textures that together hold the picture, sized to
// the device's limits with little waste, filled in the chosen format with one repeated edge texel,
// refilled when the picture changes and read back when the image has dropped its pixels. Also the
// polygon clipping the drawing operations use. Leans on MemoryImage and platform::Device3D.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "engine/support/matrix3x3.hpp"
#include "engine/support/rect.hpp"
#include "platform/device3d.hpp"

namespace Lyra {

class D3DInterface;
class MemoryImage;
struct TriVertex;

// Texture hints of an image (MemoryImage::mTextureHints).
enum {
    TEXHINT_POW2 = 1,    // every piece size rounded up to a power of two
    TEXHINT_64 = 2,      // every piece 64 x 64
    TEXHINT_4444 = 4,    // A4R4G4B4 rather than A8R8G8B8
    TEXHINT_KEEP32 = 8,  // never R5G6B5, even for an opaque picture
};

int NextPowerOfTwo(int value);
bool IsPowerOfTwo(int value);
// The piece size for a picture side of w x h under the current device limits; edge pieces (and
// TEXHINT_POW2) take the next power of two, regular ones the size table's choice.
void GetBestTextureSize(int& width, int& height, bool edge, int hints);

// Null when the device refuses the texture.
std::unique_ptr<platform::Texture3D> CreateTextureSurface(platform::Device3D& device, int width, int height,
                                                          int format);
// The picture's part at (x, y) into the texture, converted to its format, with the picture's last
// column and row repeated once past its edge.
void UploadPiece(platform::Texture3D* texture, MemoryImage& image, int x, int y, int width, int height,
                 int format);

// ARGB to texels and back.
std::uint16_t CopyTo4444(std::uint32_t argb);
std::uint16_t CopyTo565(std::uint32_t argb);
std::uint32_t ReadBack4444(std::uint16_t texel);
std::uint32_t ReadBack565(std::uint16_t texel);

struct TexturePiece {
    std::unique_ptr<platform::Texture3D> texture;
    int width = 0;
    int height = 0;
};

class TextureSet {
public:
    // The renderer that lists the image and whose device drew the textures; may be null.
    explicit TextureSet(D3DInterface* owner = nullptr);
    ~TextureSet();
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;

    void CheckUpToDate(MemoryImage& image, platform::Device3D& device);
    void Upload(MemoryImage& image, platform::Device3D& device);
    void CreateGrid(const MemoryImage& image);
    // The piece holding picture point (x, y): width and height come back cut to it, with the span
    // of texture coordinates they cover; null without textures.
    platform::Texture3D* GetPiece(int x, int y, int& width, int& height, float& u1, float& v1, float& u2,
                                  float& v2);
    void ReleaseTextures();

    // Drawing with the pieces (d3d_draw.cpp).
    void Draw(platform::Device3D& device, float x, float y, const Rect& sourceRect, std::uint32_t color);
    void DrawTransformed(platform::Device3D& device, const Matrix3x3& matrix, const Rect& sourceRect,
                         std::uint32_t color, const Rect* clipRect, float x, float y, bool center);
    void DrawTriangles(platform::Device3D& device, const TriVertex (*triangles)[3], int count,
                       std::uint32_t color, float tx, float ty);

    D3DInterface* mOwner = nullptr;
    std::vector<TexturePiece> mPieces;
    // ARGB entries of palettised textures; null otherwise.
    std::unique_ptr<std::array<std::uint32_t, 256>> mPalette;
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    int mUploadedChange = 0;
    int mTextureMemory = 0;
    float mMaxU = 0;
    float mMaxV = 0;
    int mFormat = 0;
    int mHints = 0;
};

// ---- polygon clipping (d3d_draw.cpp) ----
enum VertexComponent { VC_X = 0, VC_Y = 1, VC_Z = 2, VC_U = 3, VC_V = 4 };
// Polygons of up to 100 vertices stay in place; larger ones grow on the heap.
using VertexList = boost::container::small_vector<platform::Vertex3D, 100>;

platform::Vertex3D InterpolateVertex(const platform::Vertex3D& a, const platform::Vertex3D& b, float t);
// One pass against one bound: Min keeps component >= bound, Max keeps component < bound.
void ClipPolygonMin(int component, float bound, const VertexList& in, VertexList& out);
void ClipPolygonMax(int component, float bound, const VertexList& in, VertexList& out);
// In place, to texture coordinates in [0, 1) of one piece.
void ClipToUnitSquare(VertexList& list);
// Clipped to the rectangle (right and bottom exclusive) and drawn as a fan when anything is left.
void DrawClippedPolygon(platform::Device3D& device, const Rect& clipRect, const VertexList& list);

}  // namespace Lyra
