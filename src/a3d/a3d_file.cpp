// Readers and writers of the ".a3d" records, the factories of the classes stored in them, and the
// checks that make a read animation safe to draw.
#include "a3d/a3d_file.hpp"

#include <algorithm>
#include <cstring>

#include "a3d/stream_checks.hpp"
#include "a3d/texture_animation.hpp"
#include "a3d/type_names.hpp"

namespace tolva::lyra::a3d {

using a3d_io::read_count;
using a3d_io::read_finite;
using a3d_io::read_i32;
using a3d_io::refuse;

namespace {

// One factory per stored class, registered at start-up under the names the files carry.
const Factory<AlphaController, 3> f_alpha_controller;
const Factory<Material, 3> f_material;
const Factory<g::FloatInterpolator, 3> f_float_interpolator;
const Factory<MeshMorph, 3> f_mesh_morph;
const Factory<MorphTimeController, 3> f_morph_time_controller;
const Factory<TextureTransformationController, 3> f_texture_transformation;
const Factory<TextureAnimationController, 3> f_texture_animation_controller;
const Factory<TextureSequence, 3> f_texture_sequence;
const Factory<TextureSwitcher, 3> f_texture_switcher;
const Factory<g::Vector3Interpolator, 3> f_vector3_interpolator;
const Factory<g::QuaternionInterpolator, 3> f_quaternion_interpolator;

// This is the fixed size of one record as write_vertices lays it out: a 4-byte version, five
// 4-byte floats and a 4-byte colour, so 4 + 20 + 4 = 28. A change to that layout has to change
// this number too, because read_vertices hands it to read_count to judge the stored count.
constexpr std::uint32_t kVertexBytes = 28;
constexpr std::uint32_t kIndexBytes = 4;
// The smallest mesh record: versions and empty lists of the static mesh, morph and material.
constexpr std::uint32_t kMinMeshBytes = 24;
constexpr std::uint32_t kMinNodeBytes = 8;
constexpr std::int32_t kMaterialVersion = 3;
constexpr std::int32_t kMorphVersion = 1;

// Restores the stream's mask and filter however the read ends.
class ReadSettings {
public:
    // The old mask is saved in the initialiser list, before the body replaces it, so the order of
    // these steps matters. The filter is not saved: the destructor sets it to null, and a caller
    // with a filter of its own has to set it again after a read.
    explicit ReadSettings(io::IStream& s) : s_(s), mask_(s.exceptions()) {
        s.set_factory_filter(&is_animation_factory_name);
        s.exceptions(io::Stream::kDefaultExceptions);
    }
    ~ReadSettings() {
        s_.set_factory_filter(nullptr);
        // A destructor is noexcept by default, so an exception leaving it would end the program,
        // even with no other error on its way. That is why a throw while the mask is put back
        // stops here.
        try {
            s_.exceptions(mask_);
        } catch (...) {
            // The read's own error, already on its way out, is the one to report.
        }
    }
    ReadSettings(const ReadSettings&) = delete;
    ReadSettings& operator=(const ReadSettings&) = delete;

private:
    io::IStream& s_;
    int mask_;
};

// Each vertex goes out as a version of 0, then x, y, z, u, v, then the colour. read_vertices takes
// the fields in the same order, and nothing in the record marks them, so both must change
// together.
void write_vertices(io::OStream& s, const std::vector<Vertex>& vertices) {
    s.write_u32(static_cast<io::u32>(vertices.size()));
    for (const Vertex& v : vertices) {
        s.write_i32(0);
        a3d_io::write_floats(s, {v.x, v.y, v.z, v.u, v.v});
        s.write_u32(v.color);
    }
}

// The count passes through read_count with the record size before reserve uses it, so a count
// beyond the data does not become a huge allocation. The loop also tests the stream because
// read_mesh can be called without ReadSettings, where an error need not throw. The vertex at which
// the stream fails is still pushed, so the list is meaningful only while s.ok() holds.
void read_vertices(io::IStream& s, std::vector<Vertex>& vertices) {
    const std::uint32_t n = read_count(s, kVertexBytes, true, "Vertex");
    vertices.clear();
    vertices.reserve(n);
    for (std::uint32_t i = 0; i < n && s.ok(); ++i) {
        Vertex v;
        read_i32(s);  // version, not interpreted
        v.x = read_finite(s, "Vertex position");
        v.y = read_finite(s, "Vertex position");
        v.z = read_finite(s, "Vertex position");
        v.u = read_finite(s, "Vertex texture coordinate");
        v.v = read_finite(s, "Vertex texture coordinate");
        v.color = a3d_io::read_u32(s);
        vertices.push_back(v);
    }
}

void write_indices(io::OStream& s, const std::vector<std::int32_t>& indices) {
    s.write_u32(static_cast<io::u32>(indices.size()));
    for (std::int32_t i : indices) s.write_i32(i);
}

// Values are taken as they come, negative ones included. They cannot be judged here, since in both
// the static mesh and read_mesh's order the indices arrive before the vertices; check_indices does
// it once the whole mesh is in.
void read_indices(io::IStream& s, std::vector<std::int32_t>& indices) {
    const std::uint32_t n = read_count(s, kIndexBytes, true, "Index");
    indices.clear();
    indices.reserve(n);
    for (std::uint32_t i = 0; i < n && s.ok(); ++i) indices.push_back(read_i32(s));
}

void write_strings(io::OStream& s, const std::vector<std::string>& strings) {
    s.write_u32(static_cast<io::u32>(strings.size()));
    for (const std::string& text : strings) s.write_string(text);
}

void read_strings(io::IStream& s, std::vector<std::string>& strings) {
    const std::uint32_t n = read_count(s, 4, true, "Texture name");
    strings.clear();
    for (std::uint32_t i = 0; i < n && s.ok(); ++i) {
        std::string text;
        s.read_string(text);
        strings.push_back(std::move(text));
    }
}

// With 4 vertices the indices 0 to 3 pass and 4 or -1 is refused. The sign is tested before the
// cast to an unsigned size. The first bad index ends the check, and an empty list passes.
void check_indices(io::IStream& s, const std::vector<std::int32_t>& indices, std::size_t vertex_count) {
    for (std::int32_t i : indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= vertex_count) {
            refuse(s, "Index " + std::to_string(i) + " is past the vertex list (" + std::to_string(vertex_count) +
                          " vertices).");
            return;
        }
    }
}

// The work is done in two passes. The first proves that each key names an existing frame: with 2
// frames, values 0 and 1 pass and 2 is refused. The second relies on that to index the frames
// unchecked, and tests the index list against each keyed frame, because build_chunk applies one
// index to both frames it blends. Frames that no key names are not tested.
void check_morph(io::IStream& s, const MeshMorph& morph) {
    for (const auto& key : morph.frame_keys.keys.keys()) {
        if (key.value < 0 || static_cast<std::size_t>(key.value) >= morph.frames.size()) {
            refuse(s, "Morph key names frame " + std::to_string(key.value) + " of " +
                          std::to_string(morph.frames.size()) + ".");
            return;
        }
    }
    // Without morph indices build_chunk does not touch the frames, so their sizes do not matter.
    if (morph.indices.empty()) return;
    for (const auto& key : morph.frame_keys.keys.keys()) {
        check_indices(s, morph.indices, morph.frames[static_cast<std::size_t>(key.value)].size());
        if (!s.ok()) return;
    }
}

// A switcher's count is not stored: it becomes the size of the material's texture list, and a key
// that would show a texture past that list is refused.
void fit_texture_switchers(io::IStream& s, const Material& material) {
    // Controllers of other kinds, and texture animations that are not switchers, are passed over.
    // The count is set after all of a switcher's keys have passed: with 3 textures the keys 0 to 2
    // are accepted and the count becomes 3. The texture list must be complete by now, so read_mesh
    // calls this last.
    const int slots = material.texture_slots();
    for (const auto& c : material.controllers) {
        auto* controller = dynamic_cast<const TextureAnimationController*>(c.get());
        if (controller == nullptr) continue;
        auto* switcher = dynamic_cast<TextureSwitcher*>(controller->animation.get());
        if (switcher == nullptr) continue;
        for (const auto& key : switcher->keys.keys.keys()) {
            if (key.value < 0 || key.value >= slots) {
                refuse(s, "Texture switcher index " + std::to_string(key.value) + " is past the material's " +
                              std::to_string(slots) + " textures.");
                return;
            }
        }
        switcher->count = slots;
    }
}

// The version decides which fields exist: the blend mode from 1 on, the texture names from 2 on.
// Before version 3 a mode outside 0..2 is replaced by 0, so a stored 7 becomes 0 in a version 2
// record but stays 7 in a version 3 one. Reading a field the version lacks would shift everything
// after it.
void read_material(io::IStream& s, Material& m) {
    const std::int32_t version = read_i32(s);
    s.read_string(m.texture_name);
    m.alpha = read_finite(s, "Material alpha");
    m.blend_mode = version >= 1 ? read_i32(s) : 0;
    if (version < 3 && (m.blend_mode < 0 || m.blend_mode > 2)) m.blend_mode = 0;
    if (version >= 2) read_strings(s, m.texture_names);
    if (s.ok()) m.ControlledObj::load(s);
}

void write_material(io::OStream& s, const Material& m) {
    s.write_i32(kMaterialVersion);
    s.write_string(m.texture_name);
    s.write_f32(m.alpha);
    s.write_i32(m.blend_mode);
    write_strings(s, m.texture_names);
    m.ControlledObj::save(s);
}

void read_morph(io::IStream& s, MeshMorph& morph) {
    const std::int32_t version = read_i32(s);
    // A record of version 0 or below ends right after its version number, which leaves the morph
    // as it was. Reading on would take the material's bytes for frames.
    if (version <= 0 || !s.ok()) return;
    const std::uint32_t frames = read_count(s, 4, true, "Morph frame");
    morph.frames.clear();
    for (std::uint32_t i = 0; i < frames && s.ok(); ++i) {
        morph.frames.emplace_back();
        read_vertices(s, morph.frames.back());
    }
    if (s.ok()) morph.frame_keys.load(s);
    read_indices(s, morph.indices);
    if (s.ok()) morph.ControlledObj::load(s);
}

void write_morph(io::OStream& s, const MeshMorph& morph) {
    s.write_i32(kMorphVersion);
    s.write_u32(static_cast<io::u32>(morph.frames.size()));
    for (const auto& frame : morph.frames) write_vertices(s, frame);
    morph.frame_keys.save(s);
    write_indices(s, morph.indices);
    morph.ControlledObj::save(s);
}

}  // namespace

// The names must match the factories registered at the top: a class that is registered but not
// listed here is turned away while an animation is read. The comparison is exact, including case.
bool is_animation_factory_name(const std::string& name) {
    static const char* const names[] = {
        TypeName<AlphaController>::value,
        TypeName<Material>::value,
        TypeName<g::FloatInterpolator>::value,
        TypeName<MeshMorph>::value,
        TypeName<MorphTimeController>::value,
        TypeName<TextureTransformationController>::value,
        TypeName<TextureAnimationController>::value,
        TypeName<TextureSequence>::value,
        TypeName<TextureSwitcher>::value,
        TypeName<g::Vector3Interpolator>::value,
        TypeName<g::QuaternionInterpolator>::value,
    };
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

void read_mesh(io::IStream& s, Mesh& mesh) {
    read_i32(s);  // mesh version, not interpreted
    read_i32(s);  // static mesh version, not interpreted
    read_indices(s, mesh.static_mesh.indices);
    read_vertices(s, mesh.static_mesh.vertices);
    if (s.ok()) read_morph(s, mesh.morph);
    if (s.ok()) read_material(s, mesh.material);
    if (s.ok()) mesh.node.load(s);
    // The checks below compare lists with each other, so they make sense only on a completely read
    // mesh.
    if (!s.ok()) return;
    check_indices(s, mesh.static_mesh.indices, mesh.static_mesh.vertices.size());
    if (s.ok()) check_morph(s, mesh.morph);
    if (s.ok()) fit_texture_switchers(s, mesh.material);
}

void write_mesh(io::OStream& s, const Mesh& mesh) {
    s.write_i32(0);
    s.write_i32(0);
    write_indices(s, mesh.static_mesh.indices);
    write_vertices(s, mesh.static_mesh.vertices);
    write_morph(s, mesh.morph);
    write_material(s, mesh.material);
    mesh.node.save(s);
}

void read_animation(io::IStream& s, Animation& animation) {
    // Declared before the stream scope, so it is destroyed after it: the mask and filter stay in
    // force until the scope has ended.
    ReadSettings settings(s);
    g::StreamReadScope scope(s);
    const std::int32_t version = read_i32(s);
    if (s.ok() && (version < 0 || version > kAnimationVersion)) {
        refuse(s, "Unknown animation version " + std::to_string(version) + ".");
    }
    const std::uint32_t meshes = read_count(s, kMinMeshBytes, true, "Mesh");
    for (std::uint32_t i = 0; i < meshes && s.ok(); ++i) {
        auto mesh = std::make_unique<Mesh>();
        read_mesh(s, *mesh);
        // A mesh joins the animation only after it was read and checked without error, so a
        // half-read one is dropped with its pointer.
        if (s.ok()) animation.meshes.push_back(std::move(mesh));
    }
    // Version 0 records end after the meshes and have no node list.
    if (version > 0 && s.ok()) {
        const std::uint32_t nodes = read_count(s, kMinNodeBytes, false, "Node");
        for (std::uint32_t i = 0; i < nodes && s.ok(); ++i) {
            std::string name;
            s.read_string(name);
            auto node = std::make_unique<g::TransformationController>();
            if (s.ok()) node->load(s);
            // If two records carry the same name, the later one replaces the earlier.
            if (s.ok()) animation.nodes[name] = std::move(node);
        }
    }
    if (!s.ok()) refuse(s, "The animation could not be read.");
    // The objects that controller records named as controlled were stand-ins made by the stream;
    // they go with it, so every controller points at its real owner, and nodes at none.
    for (const auto& mesh : animation.meshes) {
        mesh->material.adopt_controllers();
        mesh->morph.adopt_controllers();
        mesh->node.controlled = nullptr;
    }
    for (const auto& [name, node] : animation.nodes) node->controlled = nullptr;
    // get_render_chunks does nothing when asked for the time it already holds. Starting at -1
    // makes a first request for time 0 build the chunks.
    animation.current_time = -1.0f;
}

// The current version is written whatever the animation was read from, so the node count must
// follow even when it is 0; read_animation expects it from version 1 on.
void write_animation(io::OStream& s, const Animation& animation) {
    s.write_i32(kAnimationVersion);
    s.write_u32(static_cast<io::u32>(animation.meshes.size()));
    for (const auto& mesh : animation.meshes) write_mesh(s, *mesh);
    s.write_u32(static_cast<io::u32>(animation.nodes.size()));
    for (const auto& [name, node] : animation.nodes) {
        s.write_string(name);
        node->save(s);
    }
}

}  // namespace tolva::lyra::a3d
