// The ".a3d" animation model: textured meshes whose node matrices, morph shapes, material opacity,
// texture choice and texture-coordinate matrix change under controllers, brought to a time and drawn
// as 2D textured triangles (y-up model space flipped to the y-down screen, z only orders meshes).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "a3d/bounds.hpp"
#include "a3d/controller.hpp"
#include "a3d/plain_picture.hpp"
#include "a3d/shown_outline.hpp"
#include "base/objects/factory.hpp"
#include "base/values/point2.hpp"
#include "engine/graphics/image.hpp"
#include "platform/device3d.hpp"

namespace Lyra {
class Graphics;
}

namespace tolva::lyra::a3d {

struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t color = 0;  // packed ARGB
    friend bool operator==(const Vertex& a, const Vertex& b) = default;
};

struct StaticMesh {
    std::vector<Vertex> vertices;
    std::vector<std::int32_t> indices;  // three per triangle
};

class MeshMorph final : public g::ControlledObj {
public:
    MeshMorph() = default;
    MeshMorph(const MeshMorph&) = default;

    void set_morph_time(float t) { morph_time = t; }

    std::vector<std::vector<Vertex>> frames;  // all indexed alike
    g::IntInterpolator frame_keys;            // morph time -> frame number
    std::vector<std::int32_t> indices;
    float morph_time = 0.0f;
};

class Material final : public g::ControlledObj {
public:
    Material() = default;
    Material(const Material&) = default;

    // An index outside the texture list keeps the texture drawn so far.
    void set_texture_index(int index);
    void set_texture_matrix(const math::Matrix4& m) { texture_matrix = m; }
    void set_alpha(float a) { alpha = a; }
    void add_texture_name(const std::string& name) { texture_names.push_back(name); }
    // Entries of the texture list: the names, or the single texture when there are none.
    int texture_slots() const { return texture_names.empty() ? 1 : static_cast<int>(texture_names.size()); }

    int texture_index = 0;
    float alpha = 1.0f;
    int blend_mode = 0;  // the drawing context's draw mode
    std::string texture_name;
    std::vector<std::string> texture_names;
    std::vector<std::shared_ptr<Lyra::Image>> textures;
    std::shared_ptr<Lyra::Image> texture;  // null: the mesh is not drawn
    math::Matrix4 texture_matrix = math::Matrix4::identity();
};

using AlphaController = g::MethodLinearController<Material, &Material::set_alpha>;
using MorphTimeController = g::MethodLinearController<MeshMorph, &MeshMorph::set_morph_time>;

struct Mesh {
    g::TransformationController node;
    Material material;
    StaticMesh static_mesh;
    MeshMorph morph;
};

struct RenderChunk {
    std::vector<Lyra::TriVertex> vertices;
    const Material* material = nullptr;
    float depth = 0.0f;
};

class Animation {
public:
    // The triangles drawn in one call: the size of the reusable vertex buffer.
    static constexpr int kBatchTriangles = 5000;

    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void set_time(float t);
    void get_render_chunks(float t);
    void render(Lyra::Graphics& g, const math::Matrix4& m, float t);
    void render(Lyra::Graphics& g, float x, float y, float t, float scale);
    void render_mirrored_y(Lyra::Graphics& g, float x, float y, float t, float scale);
    // The packed ARGB colour drawn at p (0 outside the bounds).
    std::uint32_t get_pixel(math::Point2<int> p, float t);
    Bounds dimensions(float t);
    // The bounds of what a draw at time `to` shows differently from one at time `from`: those, at
    // both times, of each mesh whose triangles, texture or opacity differ, or of every mesh where
    // the drawing order differs; nullopt where nothing does. A mesh in the normal blend counts only
    // where its texture's texels show (shown_bounds). The chunks are left built for `to`.
    std::optional<Bounds> changed_bounds(float from, float to);
    float duration() const;
    math::Matrix4 node_matrix(const std::string& name, float t);
    math::Point2<float> node_position(const std::string& name, float t);

    // Holds back (or lets run again) leaving the pixels an opaque picture covers undrawn under it,
    // for the whole process, so that tests can draw either way; returns the former setting. It
    // starts allowed.
    static bool allow_covers(bool allowed);

    // Chunks of the last built time, in drawing order.
    std::vector<const RenderChunk*> chunks_in_order() const;

    std::vector<std::unique_ptr<Mesh>> meshes;
    std::map<std::string, std::shared_ptr<Lyra::Image>> texture_cache;
    std::map<std::string, std::unique_ptr<g::TransformationController>> nodes;
    float current_time = -1.0f;

private:
    void build_chunk(Mesh& mesh, RenderChunk& chunk);
    // Where a chunk that is only a picture on whole pixels lands, drawn in draw_color (packed);
    // nothing for any other.
    static std::optional<PlainPicturePlace> plain_place_of(const Lyra::Graphics& g, const RenderChunk& chunk,
                                                           const math::Matrix4& m, std::uint32_t draw_color);
    // Draws a chunk that is only a picture on whole pixels as a picture; false for any other.
    static bool draw_as_plain_picture(Lyra::Graphics& g, const RenderChunk& chunk, const math::Matrix4& m);
    // The place in the drawing order of the last chunk that is an opaque plain picture drawn over
    // others, with the pixels its opaque runs hide from them in cover_; order_.size() for none.
    std::size_t find_cover(const Lyra::Graphics& g, const math::Matrix4& m);

    // One chunk per mesh (kept, so rebuilding reuses their vertex storage) and the order to draw
    // them in: ascending depth, mesh order among equals.
    std::vector<RenderChunk> chunks_;
    std::vector<int> order_;
    std::vector<Lyra::TriVertex> batch_;

    // Each texture's shown outline, made again when its pixels change.
    struct KnownOutline {
        int change_count = -1;
        int width = 0;
        int height = 0;
        ShownOutline outline;
    };
    const ShownOutline& outline_of(const Lyra::Image* texture);
    void take_in_shown(std::optional<Bounds>& bounds, const std::vector<Lyra::TriVertex>& vertices,
                       const Lyra::Image* texture, int blend_mode);
    std::map<const Lyra::Image*, KnownOutline> outlines_;

    // The covering picture's hidden pixels, made again when it, its part or its place change.
    struct Cover {
        const Lyra::MemoryImage* picture = nullptr;
        int change_count = -1;
        Lyra::Rect source;
        int x = 0;
        int y = 0;
        platform::HiddenSpans hidden;
    };
    Cover cover_;
};

}  // namespace tolva::lyra::a3d

TOLVA_READABLE_NAME(tolva::lyra::a3d::Material, "class tolva::lyra::a3d::Material");
TOLVA_READABLE_NAME(tolva::lyra::a3d::MeshMorph, "class tolva::lyra::a3d::MeshMorph");
// The member setter appears in the platform's own spelling of a member-function pointer.
TOLVA_READABLE_NAME(tolva::lyra::a3d::AlphaController,
                    "class tolva::g::MethodLinearController<class tolva::lyra::a3d::Material,float,"
                    "&public: void __thiscall tolva::lyra::a3d::Material::set_alpha(float)>");
TOLVA_READABLE_NAME(tolva::lyra::a3d::MorphTimeController,
                    "class tolva::g::MethodLinearController<class tolva::lyra::a3d::MeshMorph,float,"
                    "&public: void __thiscall tolva::lyra::a3d::MeshMorph::set_morph_time(float)>");
