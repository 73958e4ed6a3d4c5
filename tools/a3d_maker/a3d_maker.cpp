// Building an animation from its description and writing it through the animation's own writer.
#include "a3d_maker.hpp"

#include <cmath>
#include <sstream>

#include "a3d/a3d_file.hpp"
#include "a3d/texture_animation.hpp"
#include "base/objects/object_registry.hpp"
#include "base/streams/file_stream.hpp"

namespace zarvok::a3d_maker {

using namespace tolva::lyra::a3d;
namespace g = tolva::g;
namespace math = tolva::math;

namespace {

// Turns plain descriptions of meshes and nodes into an Animation and serialises it to memory or to
// a file. build_animation makes each mesh either a still rectangle or a morph between rectangles,
// then fills its material, the controllers that change the material over time, and its
// transformation node. The key lists pass through keyed or fill_channel, which also set the time
// range that each interpolator covers. Empty key lists leave the matching part without keys, so a
// description only pays for what it animates.
constexpr float kPi = 3.14159265358979f;

// Replaces whatever the list held. The corners run left-top, right-top, right-bottom, left-bottom,
// with texture coordinates from 0,0 to 1,1, and kRectangleIndices relies on this order.
void rectangle_vertices(const Rectangle& r, std::uint32_t color, std::vector<Vertex>& out) {
    out = {Vertex{r.left, r.top, r.z, 0.0f, 0.0f, color}, Vertex{r.right, r.top, r.z, 1.0f, 0.0f, color},
           Vertex{r.right, r.bottom, r.z, 1.0f, 1.0f, color}, Vertex{r.left, r.bottom, r.z, 0.0f, 1.0f, color}};
}

// Two triangles that share the diagonal from corner 0 to corner 2.
const std::vector<std::int32_t> kRectangleIndices = {0, 1, 2, 0, 2, 3};

// Builds an interpolator from the keys, with make turning each key into the stored value. No keys
// give a null pointer, which also keeps front and back from being called on an empty list.
template <class Interpolator, class Key, class Make>
tolva::Ptr<Interpolator> keyed(const std::vector<Key>& keys, Make make) {
    if (keys.empty()) return {};
    tolva::Ptr<Interpolator> result(new Interpolator());
    for (const Key& k : keys) result->add_key(k.time, make(k));
    result->range_start = result->keys.keys().front().time;
    result->range_end = result->keys.keys().back().time;
    return result;
}

// The counterpart of keyed for a channel that already exists inside its controller: with no keys
// its range stays as it was.
template <class Key, class Make>
void fill_channel(g::FloatInterpolator& channel, const std::vector<Key>& keys, Make make) {
    for (const Key& k : keys) channel.add_key(k.time, make(k));
    if (!channel.keys.empty()) {
        channel.range_start = channel.keys.keys().front().time;
        channel.range_end = channel.keys.keys().back().time;
    }
}

// Turns keyed in degrees, with keys put between any two that lie more than a quarter turn apart.
// Turns are stored as rotations, which take the shorter way from one key to the next and cannot
// tell a whole turn from none: keys a quarter turn apart at most keep every turn as it was keyed,
// at the same steady speed.
std::vector<ValueKey> quarter_turn_keys(const std::vector<ValueKey>& keys) {
    constexpr float kQuarter = 90.0f;
    std::vector<ValueKey> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            const ValueKey& a = keys[i - 1];
            const ValueKey& b = keys[i];
            // A turn from 0 to 360 over times 0 to 4 gives 4 steps, so 90, 180 and 270 go in at
            // times 1, 2 and 3. A turn of 90 or less gives at most 1 step and adds nothing.
            const int steps = static_cast<int>(std::ceil(std::fabs(b.value - a.value) / kQuarter));
            for (int k = 1; k < steps; ++k) {
                const float w = static_cast<float>(k) / static_cast<float>(steps);
                out.push_back({a.time + (b.time - a.time) * w, a.value + (b.value - a.value) * w});
            }
        }
        out.push_back(keys[i]);
    }
    return out;
}

// The node's own range is updated last, once all three sets of keys are in place.
void build_node(g::TransformationController& node, const std::vector<VectorKey>& positions,
                const std::vector<ValueKey>& rotations, const std::vector<VectorKey>& scales, int mode) {
    node.mode = mode;
    node.position_keys = keyed<g::Vector3Interpolator>(positions, [](const VectorKey& k) {
        return math::Vector3<float>(k.x, k.y, k.z);
    });
    node.rotation_keys = keyed<g::QuaternionInterpolator>(quarter_turn_keys(rotations), [](const ValueKey& k) {
        // A quaternion holds the half angle, so degrees are multiplied by pi / 360 and not pi /
        // 180: 90 degrees give about 0.785 radians, and sine and cosine are both about 0.707. The
        // turn is about the z axis.
        const float half = k.value * kPi / 360.0f;
        return math::Quaternion<float>(0.0f, 0.0f, std::sin(half), std::cos(half));
    });
    node.scale_keys = keyed<g::Vector3Interpolator>(scales, [](const VectorKey& k) {
        return math::Vector3<float>(k.x, k.y, k.z);
    });
    node.update_range();
}

// The four blocks are independent, so one material can carry several controllers at once, all in
// the mesh's mode.
void add_material_controllers(Material& material, const MeshDescription& d) {
    if (!d.alpha_keys.empty()) {
        tolva::Ptr<AlphaController> c(new AlphaController());
        c->mode = d.mode;
        c->default_value = d.alpha;
        c->keys = keyed<g::FloatInterpolator>(d.alpha_keys, [](const ValueKey& k) { return k.value; });
        c->update_range();
        material.add_controller(c);
    }
    if (d.sequence_fps > 0.0f && !d.textures.empty()) {
        auto sequence = std::make_shared<TextureSequence>();
        sequence->set_fps(d.sequence_fps);
        sequence->count = static_cast<int>(d.textures.size());
        tolva::Ptr<TextureAnimationController> c(new TextureAnimationController());
        c->mode = d.mode;
        c->animation = sequence;
        // The times are asked for after the speed and the count have been set on the sequence.
        c->range_begin = sequence->start_time();
        c->range_end = sequence->end_time();
        material.add_controller(c);
    }
    if (!d.switch_keys.empty()) {
        auto switcher = std::make_shared<TextureSwitcher>();
        switcher->names = d.textures;
        for (const IndexKey& k : d.switch_keys) switcher->add_key(k.time, k.index);
        switcher->count = material.texture_slots();
        // Without a duration of its own the switcher runs one time unit past its key range, so a
        // range ending at 3 gives 4 and the last switch still has time to show.
        switcher->duration = d.switch_duration > 0.0f ? d.switch_duration : switcher->keys.range_end + 1.0f;
        tolva::Ptr<TextureAnimationController> c(new TextureAnimationController());
        c->mode = d.mode;
        c->animation = switcher;
        c->range_begin = switcher->start_time();
        c->range_end = switcher->end_time();
        material.add_controller(c);
    }
    // One kind of key is enough to make the controller; the channels of the other kinds then stay
    // without keys. Each offset or scale key feeds two channels, x for U and y for V.
    if (!d.uv_offset_keys.empty() || !d.uv_scale_keys.empty() || !d.uv_rotation_keys.empty()) {
        tolva::Ptr<TextureTransformationController> c(new TextureTransformationController());
        c->mode = d.mode;
        using Channel = TextureTransformationController::Channel;
        fill_channel(c->channels[Channel::kUOffset], d.uv_offset_keys, [](const VectorKey& k) { return k.x; });
        fill_channel(c->channels[Channel::kVOffset], d.uv_offset_keys, [](const VectorKey& k) { return k.y; });
        fill_channel(c->channels[Channel::kUScale], d.uv_scale_keys, [](const VectorKey& k) { return k.x; });
        fill_channel(c->channels[Channel::kVScale], d.uv_scale_keys, [](const VectorKey& k) { return k.y; });
        fill_channel(c->channels[Channel::kRotation], d.uv_rotation_keys, [](const ValueKey& k) { return k.value; });
        c->update_range();
        material.add_controller(c);
    }
}

// Needs at least one frame, as front and back are taken below; build_animation calls it only then.
// Each frame is a full set of vertices, and its key maps a time to the frame's index.
void build_morph(MeshMorph& morph, const MeshDescription& d) {
    for (std::size_t i = 0; i < d.morph_frames.size(); ++i) {
        morph.frames.emplace_back();
        rectangle_vertices(d.morph_frames[i].shape, d.color, morph.frames.back());
        morph.frame_keys.add_key(d.morph_frames[i].time, static_cast<int>(i));
    }
    morph.frame_keys.range_start = morph.frame_keys.keys.keys().front().time;
    morph.frame_keys.range_end = morph.frame_keys.keys.keys().back().time;
    morph.indices = kRectangleIndices;
    // The morph time follows the local time one to one across the frames' times.
    tolva::Ptr<MorphTimeController> c(new MorphTimeController());
    c->mode = d.mode;
    c->keys.reset(new g::FloatInterpolator(), nullptr);
    // Two keys whose value equals their time make the straight line: frames from 0.5 to 2 give 0.5
    // at 0.5 and 2 at 2, so local time 1 is morph time 1.
    c->keys->add_key(morph.frame_keys.range_start, morph.frame_keys.range_start);
    c->keys->add_key(morph.frame_keys.range_end, morph.frame_keys.range_end);
    c->keys->range_start = morph.frame_keys.range_start;
    c->keys->range_end = morph.frame_keys.range_end;
    c->update_range();
    morph.add_controller(c);
}

}  // namespace

// The caller owns the result. Meshes keep the order of the description.
std::unique_ptr<Animation> build_animation(const AnimationDescription& description) {
    auto animation = std::make_unique<Animation>();
    for (const MeshDescription& d : description.meshes) {
        auto mesh = std::make_unique<Mesh>();
        if (d.morph_frames.empty()) {
            rectangle_vertices(d.shape, d.color, mesh->static_mesh.vertices);
            mesh->static_mesh.indices = kRectangleIndices;
        } else {
            build_morph(mesh->morph, d);
        }
        Material& material = mesh->material;
        material.texture_name = d.texture;
        material.texture_names = d.textures;
        material.alpha = d.alpha;
        material.blend_mode = d.blend_mode;
        // The texture names are set before this call because the switcher takes its count from the
        // material's texture slots.
        add_material_controllers(material, d);
        build_node(mesh->node, d.position_keys, d.rotation_keys, d.scale_keys, d.mode);
        animation->meshes.push_back(std::move(mesh));
    }
    for (const NodeDescription& n : description.nodes) {
        auto node = std::make_unique<g::TransformationController>();
        node->position = math::Vector3<float>(n.x, n.y, n.z);
        // Nodes take keys for position only and always loop, unlike meshes, which bring their own
        // mode.
        build_node(*node, n.position_keys, {}, {}, g::Controller::kLoop);
        // Nodes are kept by name, so a later one with the same name replaces the earlier.
        animation->nodes[n.name] = std::move(node);
    }
    return animation;
}

// Without a header, the flags and the registry that the stream works with are set by hand instead.
std::string animation_bytes(const Animation& animation, bool with_header) {
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    tolva::io::OStream stream(&buffer);
    tolva::io::Registry1 legacy;
    if (with_header) {
        stream.write_header();
    } else {
        stream.set_flags(0);
        stream.set_registry(&legacy);
    }
    write_animation(stream, animation);
    // The registry is declared after the stream and so destroyed before it; detaching it keeps the
    // stream from holding a dangling pointer.
    stream.set_registry(nullptr);
    return buffer.str();
}

// Reports failure by returning false with a message in error, including for standard exceptions;
// on success error is left untouched.
bool write_animation_file(const std::string& path, const Animation& animation, std::string& error) {
    try {
        tolva::io::OFStream stream(path.c_str());
        write_animation(stream, animation);
        // Buffered bytes may reach the disk only on closing, so the result of close decides
        // whether the write succeeded.
        if (!stream.close()) {
            error = "the file " + path + " could not be written";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace zarvok::a3d_maker
