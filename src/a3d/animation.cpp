// Bringing an animation to a time, building its render chunks and drawing them, bounds, the pixel
// hit test, duration and named-node matrices.
#include "a3d/animation.hpp"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <optional>

#include "a3d/hidden_pixels.hpp"
#include "a3d/plain_picture.hpp"
#include "base/timing/profile_timer.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"

namespace tolva::lyra::a3d {
namespace {

// Points are row vectors multiplied from the left, so the matrix keeps its translation in row 3,
// where node_position reads it. The fourth component of 1 is what lets that translation take
// effect.
math::Vector4 transform(float x, float y, float z, const math::Matrix4& m) { return math::Vector4(x, y, z, 1.0f) * m; }

// One channel of a packed colour blended and kept within 0..255.
std::uint32_t blend_channel(std::uint32_t a, std::uint32_t b, int shift, double w) {
    // Halfway between 16 and 32 this gives 16 + 16 * 0.5 = 24; halfway between 0 and 255 it gives
    // 127, as the cast drops the fraction. The clamp comes before the cast and shift, so a weight
    // outside 0..1 cannot push bits into the next channel.
    const double ca = static_cast<double>((a >> shift) & 0xFF);
    const double cb = static_cast<double>((b >> shift) & 0xFF);
    const double c = std::clamp(ca + (cb - ca) * w, 0.0, 255.0);
    return static_cast<std::uint32_t>(c) << shift;
}

std::uint32_t blend_color(std::uint32_t a, std::uint32_t b, float w) {
    return blend_channel(a, b, 24, w) | blend_channel(a, b, 16, w) | blend_channel(a, b, 8, w) |
           blend_channel(a, b, 0, w);
}

// A plain switch that render reads once per call. No other data is handed between threads through
// it, so relaxed ordering is enough.
std::atomic<bool> gCoversAllowed{true};

// The fraction is dropped, so 0.5 gives 127 and 0.999 gives 254, which find_cover no longer takes
// as opaque. The negated comparison also sends a NaN to 0 before it could reach the cast.
int alpha_byte(float alpha) {
    const float a = alpha * 255.0f;
    if (!(a > 0.0f)) return 0;
    if (a >= 255.0f) return 255;
    return static_cast<int>(a);
}

}  // namespace

// The index is stored even when no texture matches it. With 3 textures, an index of 5 leaves the
// texture shown before in place while texture_index reads 5.
void Material::set_texture_index(int index) {
    texture_index = index;
    if (!textures.empty() && index >= 0 && static_cast<std::size_t>(index) < textures.size()) texture = textures[index];
}

// This moves the controlled values but neither rebuilds the chunks nor records the time.
// get_render_chunks does both, so drawing goes through that.
void Animation::set_time(float t) {
    ProfileTimer timer("Animation::set_time");
    for (const auto& mesh : meshes) {
        mesh->node.update(t);
        mesh->material.update(t);
        mesh->morph.update(t);
    }
}

// Clearing first gives "nothing to draw" one form: a chunk without vertices, which
// get_render_chunks leaves out of the order. The static mesh wins if it has indices, and the morph
// is used otherwise. The chunk points at the mesh's own material, so later changes to the material
// show through it.
void Animation::build_chunk(Mesh& mesh, RenderChunk& chunk) {
    chunk.vertices.clear();
    chunk.material = &mesh.material;
    const math::Matrix4& node = mesh.node.matrix;
    const math::Matrix4& uv = mesh.material.texture_matrix;
    math::Vector4 last;
    auto emit = [&](const Vertex& v) {
        last = transform(v.x, v.y, v.z, node);
        // The third and fourth components are both 1, so rows 2 and 3 of the texture matrix both
        // act as offsets on u and v.
        const math::Vector4 t = math::Vector4(v.u, v.v, 1.0f, 1.0f) * uv;
        // The y axis is turned over here: a point at model height 10 is stored at -10. Bounds, hit
        // test and node positions use this flipped space.
        chunk.vertices.push_back(Lyra::TriVertex{last.x, -last.y, t.x, t.y, v.color});
    };
    if (!mesh.static_mesh.indices.empty()) {
        ProfileTimer timer("Animation::render.create_static_mesh_chunks");
        // Indices were checked against the vertex list when the mesh was read.
        for (std::int32_t i : mesh.static_mesh.indices) emit(mesh.static_mesh.vertices[static_cast<std::size_t>(i)]);
    } else if (!mesh.morph.indices.empty()) {
        ProfileTimer timer("Animation::render.create_morph_mesh_chunks");
        const MeshMorph& morph = mesh.morph;
        const g::IntInterpolator::Key* a = nullptr;
        const g::IntInterpolator::Key* b = nullptr;
        morph.frame_keys.surrounding_keys(morph.morph_time, a, b);
        // A morph without keys has no frame to show.
        if (a == nullptr) return;
        const std::vector<Vertex>& frame_a = morph.frames[static_cast<std::size_t>(a->value)];
        // With no second key there is nothing to blend towards, and the one frame is shown as it
        // is.
        if (b == nullptr) {
            for (std::int32_t i : morph.indices) emit(frame_a[static_cast<std::size_t>(i)]);
        } else {
            const std::vector<Vertex>& frame_b = morph.frames[static_cast<std::size_t>(b->value)];
            // The weight is the share of the way from the first key to the second: keys at 100 and
            // 200 with a morph time of 150 give 0.5. check_morph made sure that each index fits
            // both frames.
            const float w = (morph.morph_time - a->time) / (b->time - a->time);
            for (std::int32_t i : morph.indices) {
                const Vertex& pa = frame_a[static_cast<std::size_t>(i)];
                const Vertex& pb = frame_b[static_cast<std::size_t>(i)];
                Vertex v;
                v.x = pa.x * (1.0f - w) + pb.x * w;
                v.y = pa.y * (1.0f - w) + pb.y * w;
                v.z = pa.z * (1.0f - w) + pb.z * w;
                v.u = pa.u * (1.0f - w) + pb.u * w;
                v.v = pa.v * (1.0f - w) + pb.v * w;
                // Channel by channel: blending the packed word as one number would carry one
                // channel's change into its neighbour.
                v.color = blend_color(pa.color, pb.color, w);
                emit(v);
            }
        }
    } else {
        return;
    }
    // One depth stands for the whole mesh, taken from the last vertex emitted. Lower depths are
    // drawn first, so a mesh ending at z = 5 (depth -5) lies under one ending at z = 2 (depth -2).
    chunk.depth = -last.z;
}

void Animation::get_render_chunks(float t) {
    // Repeated calls for one time, such as dimensions followed by render in get_pixel, build the
    // chunks once.
    if (t == current_time) return;
    set_time(t);
    current_time = t;
    chunks_.resize(meshes.size());
    order_.clear();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        build_chunk(*meshes[i], chunks_[i]);
        if (chunks_[i].vertices.empty()) continue;
        // Insertion keeps meshes of equal depth in mesh order; animations have a handful of meshes.
        const float depth = chunks_[i].depth;
        // upper_bound finds the place after all equal depths. Adding -2 to the depths -5, -2 puts
        // the new mesh third, so it is drawn over the earlier one.
        auto at = std::upper_bound(order_.begin(), order_.end(), depth,
                                   [&](float d, int index) { return d < chunks_[static_cast<std::size_t>(index)].depth; });
        order_.insert(at, static_cast<int>(i));
    }
}

// The pointers lead into chunks_, whose contents are rewritten when get_render_chunks moves to
// another time, so they should not be kept across such a call.
std::vector<const RenderChunk*> Animation::chunks_in_order() const {
    std::vector<const RenderChunk*> result;
    for (int i : order_) result.push_back(&chunks_[static_cast<std::size_t>(i)]);
    return result;
}

std::optional<PlainPicturePlace> Animation::plain_place_of(const Lyra::Graphics& g, const RenderChunk& chunk,
                                                           const math::Matrix4& m, std::uint32_t draw_color) {
    const Material& material = *chunk.material;
    // Only the normal mode draws alike on both roads; the context's scale applies to pictures
    // but not to triangles.
    if (!material.texture || chunk.vertices.size() != 6 || material.blend_mode != 0 || g.mScaleX != 1.0f ||
        g.mScaleY != 1.0f) {
        return std::nullopt;
    }
    // Six vertices are the two triangles of a rectangle. They are put through the matrix here so
    // that plain_picture_place judges them where they would be drawn; without a place, the caller
    // falls back to triangles.
    Lyra::TriVertex placed[6];
    for (std::size_t v = 0; v < 6; ++v) {
        const Lyra::TriVertex& source = chunk.vertices[v];
        const math::Vector4 p = transform(source.x, source.y, 0.0f, m);
        placed[v] = Lyra::TriVertex{p.x, p.y, source.u, source.v, source.color};
    }
    const Lyra::Image& texture = *material.texture;
    return plain_picture_place(placed, 6, texture.GetWidth(), texture.GetHeight(), g.mTranslateX, g.mTranslateY,
                               draw_color);
}

// The colour is taken from the context, so render must set it, with the chunk's alpha, before
// calling this. A false result means nothing was drawn.
bool Animation::draw_as_plain_picture(Lyra::Graphics& g, const RenderChunk& chunk, const math::Matrix4& m) {
    const std::optional<PlainPicturePlace> place =
        plain_place_of(g, chunk, m, static_cast<std::uint32_t>(g.GetColor().ToInt()));
    if (!place) return false;
    ProfileTimer draw_timer("Animation::render.DrawImage");
    g.DrawImage(chunk.material->texture.get(), place->x, place->y, place->source);
    return true;
}

// The previous setting is returned, so a caller can put it back afterwards.
bool Animation::allow_covers(bool allowed) { return gCoversAllowed.exchange(allowed, std::memory_order_relaxed); }

// The search runs from the topmost chunk down and stops at the first opaque picture that can be
// placed, even if it yields no spans. The result is a position in order_, with order_.size()
// meaning no cover: of 3 chunks, positions 2 and 1 are tried.
std::size_t Animation::find_cover(const Lyra::Graphics& g, const math::Matrix4& m) {
    // Runs shorter than this are drawn over all the same: leaving them would cost more than it saves.
    constexpr int kLeastHiddenRun = 16;
    constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
    // The first chunk has nothing under it to spare.
    for (std::size_t k = order_.size(); k-- > 1;) {
        const RenderChunk& chunk = chunks_[static_cast<std::size_t>(order_[k])];
        const Material& material = *chunk.material;
        if (alpha_byte(material.alpha) != 255) continue;
        const auto* picture = dynamic_cast<const Lyra::MemoryImage*>(material.texture.get());
        // Only pixels the picture already holds are read, as for its outline.
        if (picture == nullptr || picture->mBits == nullptr) continue;
        // Opaque white is the colour render will set for this chunk, as its alpha byte has just
        // been found to be 255.
        const std::optional<PlainPicturePlace> place = plain_place_of(g, chunk, m, kOpaqueWhite);
        if (!place) continue;
        const int x = g.TranslatedX(place->x), y = g.TranslatedY(place->y);
        // The spans depend on the pixels, the source rectangle and the translated position, so
        // they are worked out again when one of these differs. The change count catches a picture
        // that was repainted in place.
        if (cover_.picture != picture || cover_.change_count != picture->mChangeCount ||
            !(cover_.source == place->source) || cover_.x != x || cover_.y != y) {
            cover_ = {picture, picture->mChangeCount, place->source, x, y,
                      opaque_spans(*picture, place->source, x, y, kLeastHiddenRun)};
        }
        return cover_.hidden.spans.empty() ? order_.size() : k;
    }
    return order_.size();
}

void Animation::render(Lyra::Graphics& g, const math::Matrix4& m, float t) {
    ProfileTimer timer("Animation::render");
    const int saved_mode = g.GetDrawMode();
    const bool saved_tint = g.GetTintImages();
    g.SetTintImages(true);
    get_render_chunks(t);
    // What an opaque picture drawn over the rest hides need not be drawn under it.
    const std::size_t cover = gCoversAllowed.load(std::memory_order_relaxed) ? find_cover(g, m) : order_.size();
    // The context is given a pointer into cover_, so that member must stay unchanged until the
    // pointer is withdrawn in the loop.
    if (cover < order_.size()) g.SetHiddenPixels(&cover_.hidden);
    for (std::size_t k = 0; k < order_.size(); ++k) {
        // The cover itself and all above it must be drawn in full, so the hidden spans are
        // withdrawn just before it. This stands ahead of the skips below, so that no skip can
        // leave the pointer set.
        if (k == cover) g.SetHiddenPixels(nullptr);
        const RenderChunk& chunk = chunks_[static_cast<std::size_t>(order_[k])];
        const Material& material = *chunk.material;
        g.SetColor(Lyra::Color(255, 255, 255, alpha_byte(material.alpha)));
        g.SetDrawMode(material.blend_mode);
        if (!material.texture) continue;
        if (draw_as_plain_picture(g, chunk, m)) continue;
        const std::size_t triangles = chunk.vertices.size() / 3;
        // A large mesh goes out in several batches of the buffer's size rather than not at all.
        for (std::size_t first = 0; first < triangles; first += kBatchTriangles) {
            // The last batch takes what is left: one triangle more than two full batches goes out
            // in three calls.
            const std::size_t n = std::min<std::size_t>(kBatchTriangles, triangles - first);
            batch_.resize(n * 3);
            for (std::size_t v = 0; v < n * 3; ++v) {
                const Lyra::TriVertex& source = chunk.vertices[first * 3 + v];
                const math::Vector4 p = transform(source.x, source.y, 0.0f, m);
                batch_[v] = Lyra::TriVertex{p.x, p.y, source.u, source.v, source.color};
            }
            ProfileTimer draw_timer("Animation::render.DrawTrianglesTex");
            // The flat list is viewed as rows of three vertices, the form the call takes, which
            // holds because batch_ was sized to n * 3.
            g.DrawTrianglesTex(material.texture.get(), reinterpret_cast<const Lyra::TriVertex(*)[3]>(batch_.data()),
                               static_cast<int>(n));
        }
    }
    g.SetTintImages(saved_tint);
    g.SetDrawMode(saved_mode);
}

void Animation::render(Lyra::Graphics& g, float x, float y, float t, float scale) {
    math::Matrix4 m = math::Matrix4::diagonal(math::Vector4(scale, scale, scale, 1.0f));
    m.translate(math::Vector3<float>(x, y, 0.0f));
    render(g, m, t);
}

void Animation::render_mirrored_y(Lyra::Graphics& g, float x, float y, float t, float scale) {
    // The negative y factor undoes the flip made in build_chunk: model height 10 is stored as -10
    // and, at scale 1, comes out as 10 before the shift.
    math::Matrix4 m = math::Matrix4::diagonal(math::Vector4(scale, -scale, scale, 1.0f));
    m.translate(math::Vector3<float>(x, y, 0.0f));
    render(g, m, t);
}

Bounds Animation::dimensions(float t) {
    ProfileTimer timer("Animation::dimensions");
    get_render_chunks(t);
    // The edges start crossed over, so the first vertex replaces them. If nothing is drawn they
    // stay that way, with left greater than right, and get_pixel's range test then fails for the
    // point.
    Bounds b{9999999.0f, 9999999.0f, -999999.0f, -999999.0f};
    for (int index : order_) {
        for (const Lyra::TriVertex& v : chunks_[static_cast<std::size_t>(index)].vertices) {
            b.left = std::min(b.left, v.x);
            b.top = std::min(b.top, v.y);
            b.right = std::max(b.right, v.x);
            b.bottom = std::max(b.bottom, v.y);
        }
    }
    return b;
}

namespace {

// A copy of what decides a chunk's appearance. Copies are needed because get_render_chunks reuses
// the chunks and the materials change in place, which would make both moments look alike.
struct ChunkLook {
    std::vector<Lyra::TriVertex> vertices;
    const Lyra::Image* texture = nullptr;
    float alpha = 0.0f;
    int blend_mode = 0;
};

bool same_vertices(const std::vector<Lyra::TriVertex>& a, const std::vector<Lyra::TriVertex>& b) {
    // The form of std::equal that takes both ends also reports lists of different lengths as
    // unequal. Coordinates are compared exactly, so the smallest movement counts as a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Lyra::TriVertex& p, const Lyra::TriVertex& q) {
        return p.x == q.x && p.y == q.y && p.u == q.u && p.v == q.v && p.color == q.color;
    });
}

void take_in(std::optional<Bounds>& bounds, const std::vector<Lyra::TriVertex>& vertices) {
    for (const Lyra::TriVertex& v : vertices) {
        // The first vertex sets all four edges, so no artificial starting values are needed, and
        // an empty list leaves the bounds unset.
        if (!bounds) bounds = Bounds{v.x, v.y, v.x, v.y};
        bounds->left = std::min(bounds->left, v.x);
        bounds->top = std::min(bounds->top, v.y);
        bounds->right = std::max(bounds->right, v.x);
        bounds->bottom = std::max(bounds->bottom, v.y);
    }
}

}  // namespace

// The result covers both the old and the new place of whatever changed: a picture moving from x
// 0..10 to 5..15 gives 0..15. No value means that nothing visible differs. Afterwards the
// animation stands at the second time.
std::optional<Bounds> Animation::changed_bounds(float from, float to) {
    const auto looks = [this] {
        std::vector<ChunkLook> result(chunks_.size());
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            result[i].vertices = chunks_[i].vertices;
            if (const Material* material = chunks_[i].material; material != nullptr) {
                result[i].texture = material->texture.get();
                result[i].alpha = material->alpha;
                result[i].blend_mode = material->blend_mode;
            }
        }
        return result;
    };
    get_render_chunks(from);
    const std::vector<ChunkLook> before = looks();
    const std::vector<int> order_before = order_;
    get_render_chunks(to);
    const std::vector<ChunkLook> after = looks();
    // A new drawing order can alter the picture wherever meshes overlap, even if no mesh changed,
    // so all of them are then taken in.
    const bool reordered = order_ != order_before;
    std::optional<Bounds> bounds;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        const ChunkLook& a = before[i];
        const ChunkLook& b = after[i];
        const bool same = same_vertices(a.vertices, b.vertices) && a.texture == b.texture && a.alpha == b.alpha &&
                          a.blend_mode == b.blend_mode;
        if (same && !reordered) continue;
        take_in_shown(bounds, a.vertices, a.texture, a.blend_mode);
        take_in_shown(bounds, b.vertices, b.texture, b.blend_mode);
    }
    return bounds;
}

const ShownOutline& Animation::outline_of(const Lyra::Image* texture) {
    static const ShownOutline kWhole;
    auto* picture = dynamic_cast<Lyra::MemoryImage*>(const_cast<Lyra::Image*>(texture));
    // Only pixels the picture already holds are read: asking for words would unpack a picture
    // kept in another form for good.
    if (picture == nullptr || picture->mBits == nullptr) return kWhole;
    KnownOutline& known = outlines_[texture];
    // The entry is found by the picture's address, which says nothing about its content; the
    // change count and size show whether the stored outline still fits. The returned reference
    // leads into the entry, so a later call may overwrite what it shows.
    if (known.change_count != picture->mChangeCount || known.width != picture->GetWidth() ||
        known.height != picture->GetHeight()) {
        known = {picture->mChangeCount, picture->GetWidth(), picture->GetHeight(), shown_outline(*picture)};
    }
    return known.outline;
}

void Animation::take_in_shown(std::optional<Bounds>& bounds, const std::vector<Lyra::TriVertex>& vertices,
                              const Lyra::Image* texture, int blend_mode) {
    // A mesh without a texture is not drawn at all. Other blends than the normal one may change
    // the target under clear texels (an additive texel adds its colour whatever its alpha).
    if (texture == nullptr) return;
    if (blend_mode != 0) return take_in(bounds, vertices);
    const ShownOutline& outline = outline_of(texture);
    // Each triangle is narrowed to the part where the texture shows something, and one lying
    // wholly in clear texels adds nothing. This keeps wide transparent borders out of the changed
    // area.
    for (std::size_t first = 0; first + 3 <= vertices.size(); first += 3) {
        const Lyra::TriVertex triangle[3] = {vertices[first], vertices[first + 1], vertices[first + 2]};
        const std::optional<Bounds> shown = shown_bounds(triangle, outline);
        if (!shown) continue;
        if (!bounds) bounds = *shown;
        bounds->left = std::min(bounds->left, shown->left), bounds->top = std::min(bounds->top, shown->top);
        bounds->right = std::max(bounds->right, shown->right);
        bounds->bottom = std::max(bounds->bottom, shown->bottom);
    }
}

// The hit test draws the animation shifted by -p into a tiny image and reads its corner: for p =
// (30, 40) the point at (30, 40) lands on pixel (0, 0). Points outside the bounds return 0 without
// drawing, and the right and bottom edges count as outside.
std::uint32_t Animation::get_pixel(math::Point2<int> p, float t) {
    ProfileTimer timer("Animation::get_pixel");
    const Bounds b = dimensions(t);
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 0;
    Lyra::MemoryImage image(nullptr);
    image.Create(2, 2);
    std::uint32_t* bits = image.GetBits();
    // The pixels are cleared so that 0 means nothing was drawn there. Since they are written
    // directly, the image is told of the change before it is drawn on.
    std::fill(bits, bits + 4, 0u);
    image.OnPixelsChanged();
    Lyra::Graphics g(&image);
    render(g, -x, -y, t, 1.0f);
    return image.GetBits()[0];
}

// The result is the latest end time, not a length: ranges 100..500 and 0..800 give 800.
// Controllers whose range is empty are ignored, and without a usable one the result is 0. Named
// nodes do not count.
float Animation::duration() const {
    float start = FLT_MAX;
    float end = FLT_MIN;
    auto consider = [&](const g::Controller& c) {
        if (c.range_begin == c.range_end) return;
        start = std::min(start, c.range_begin);
        end = std::max(end, c.range_end);
    };
    for (const auto& mesh : meshes) {
        consider(mesh->node);
        for (const auto& c : mesh->material.controllers) {
            if (c) consider(*c);
        }
        for (const auto& c : mesh->morph.controllers) {
            if (c) consider(*c);
        }
    }
    if (start == FLT_MAX || end == FLT_MIN) return 0.0f;
    return end;
}

math::Matrix4 Animation::node_matrix(const std::string& name, float t) {
    auto it = nodes.find(name);
    if (it == nodes.end()) return math::Matrix4::identity();
    g::TransformationController& node = *it->second;
    math::Matrix4 m;
    // The node is evaluated into a local matrix at its own local time, so asking for it does not
    // disturb the chunks or the current time.
    node.evaluate(node.local_time(t), m);
    m = node.pivot * m;
    m.scale(math::Vector4(1.0f, -1.0f, 1.0f, 1.0f));
    return m;
}

math::Point2<float> Animation::node_position(const std::string& name, float t) {
    auto it = nodes.find(name);
    if (it == nodes.end()) return {0.0f, 0.0f};
    g::TransformationController& node = *it->second;
    math::Matrix4 m;
    node.evaluate(node.local_time(t), m);
    m = node.pivot * m;
    // Row 3 holds the translation, and y is negated to match the flip in build_chunk. An unknown
    // name gives (0, 0), which a caller cannot tell from a node at the origin.
    return {m.m[3][0], -m.m[3][1]};
}

}  // namespace tolva::lyra::a3d
