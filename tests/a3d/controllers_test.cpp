// Controllers, interpolators and texture animations: local time in every mode, key interpolation at,
// between and past the keys, texture frames and texture matrices, controllers driving a material,
// the older record forms, and copies that keep shared controllers shared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "a3d/animation.hpp"
#include "a3d/texture_animation.hpp"
#include "base/streams/object_stream.hpp"

namespace {

// A controlled object that counts its instances, to see that a refused one is freed.
class CountedObject final : public tolva::g::ControlledObj {
public:
    // Every way of making an object raises the count, because the destructor lowers it for copies
    // too. An implicit copy constructor would not count, and live could then fall below zero.
    CountedObject() { ++live; }
    CountedObject(const CountedObject& other) : tolva::g::ControlledObj(other) { ++live; }
    ~CountedObject() override { --live; }
    static inline int live = 0;
};

}  // namespace

TOLVA_READABLE_NAME(CountedObject, "class tolva::test::CountedObject");

namespace {

// No test refers to this object by name. It gives CountedObject a factory, which
// CountingController deliberately has no counterpart of, so reading a stray one back concerns its
// kind and not an unknown class.
const tolva::Factory<CountedObject, 3> counted_factory;

using namespace tolva::lyra::a3d;
namespace g = tolva::g;
namespace math = tolva::math;

constexpr float kPi = 3.14159265358979f;

// Stands in for a real controller wherever only the timing or the bookkeeping matters. It must
// stay without a factory, since the test of unknown classes relies on copying it being refused.
class CountingController final : public g::Controller {
public:
    void update(float t) override {
        ++updates;
        seen = local_time(t);
    }
    int updates = 0;
    float seen = 0.0f;
};

// The cases fill these fields by position, and six neighbours are floats, so reordering them would
// still compile but quietly change what each case means.
struct LocalTimeCase {
    int mode;
    float begin;
    float end;
    float speed;
    float offset;
    float t;
    float want;
};

TEST(Controller, MapsTimeToLocalTimeInEveryMode) {
    // Mode 1 loops, 2 runs back and forth and 0 clamps. Looping 7 over 2 to 4: 7 - 2 = 5 is two
    // whole cycles and 1 left, so 2 + 1 = 3. Ping-pong at 9: 7 is three cycles and 1 left, and the
    // odd cycle counts back from the end, 4 - 1 = 3. Speed is applied before the offset: 3 * 2 + 1
    // = 7, where the other order would give 8. Empty and reversed ranges give their begin.
    const LocalTimeCase cases[] = {
        {1, 0, INFINITY, 1, 0, 5, 5},    // no end: no looping
        {1, 2, 4, 1, 0, 7, 3},           // loop
        {2, 2, 4, 1, 0, 7, 3},           // ping-pong, even cycle
        {2, 2, 4, 1, 0, 9, 3},           // ping-pong, odd cycle runs back
        {2, 0, 4, 1, 0, 5, 3},           //
        {2, 0, 4, 1, 0, -1, 1},          // before the range: cycle -1 is odd
        {0, 2, 4, 1, 0, 1, 2},           // clamp below
        {0, 2, 4, 1, 0, 10, 4},          // clamp above
        {1, 3, 3, 1, 0, 5, 3},           // empty range
        {2, 4, 2, 1, 0, 5, 4},           // reversed range
        {1, 0, INFINITY, 2, 1, 3, 7},    // speed and offset
        {0, 0, INFINITY, 1, 0, -2, 0},   // open end still clamps below
    };
    for (const LocalTimeCase& c : cases) {
        CountingController controller;
        controller.mode = c.mode;
        controller.range_begin = c.begin;
        controller.range_end = c.end;
        controller.speed = c.speed;
        controller.time_offset = c.offset;
        EXPECT_FLOAT_EQ(controller.local_time(c.t), c.want) << "mode " << c.mode << " t " << c.t;
    }
}

TEST(Controller, DisabledKeepsItsLastLocalTimeAndDetachedLeavesAtTheNextUpdate) {
    CountingController c;
    // This call also sets the remembered local time; once disabled, the controller returns that
    // 2.5 whatever time it is asked for.
    EXPECT_FLOAT_EQ(c.local_time(2.5f), 2.5f);
    c.enabled = false;
    EXPECT_FLOAT_EQ(c.local_time(9.0f), 2.5f);

    Material owner;
    tolva::Ptr<CountingController> kept(new CountingController());
    tolva::Ptr<CountingController> leaving(new CountingController());
    // The leaving controller goes in first, so taking it out shifts the one behind it. That one
    // must still be updated exactly once.
    owner.add_controller(leaving);
    owner.add_controller(kept);
    owner.controllers.emplace_back();  // a null entry is skipped
    leaving->detached = true;
    owner.update(1.0f);
    // The two entries left are kept, now at index 0, and the null one, which is passed over but
    // not removed.
    ASSERT_EQ(owner.controllers.size(), 2u);
    EXPECT_EQ(owner.controllers[0].get(), kept.get());
    // A detached controller is dropped before its turn, so it does not get a last update.
    EXPECT_EQ(leaving->updates, 0);
    EXPECT_EQ(kept->updates, 1);
    EXPECT_EQ(kept->controlled, &owner);
}

TEST(Interpolator, LinearValuesAtBetweenAndPastTheKeys) {
    g::FloatInterpolator f;
    f.add_key(1, 10);
    f.add_key(3, 30);
    f.add_key(3, 99);  // a second key at one time is ignored
    // Time 2 lies halfway between the keys at 1 and 3, so 10 + 0.5 * (30 - 10) = 20. Times outside
    // the keys take the nearest key's value, and the 30 at time 3 shows that the ignored 99 did
    // not replace it.
    const float cases[][2] = {{0, 10}, {1, 10}, {2, 20}, {3, 30}, {5, 30}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(f.value(c[0]), c[1]) << "t " << c[0];

    g::Vector3Interpolator v;
    v.add_key(0, {0, 0, 0});
    v.add_key(2, {10, -4, 2});
    EXPECT_EQ(v.value(1), (math::Vector3<float>(5, -2, 1)));
    EXPECT_EQ(v.value(-1), (math::Vector3<float>(0, 0, 0)));

    g::IntInterpolator frames;
    frames.add_key(0, 0);
    frames.add_key(2, 1);
    const g::IntInterpolator::Key* a = nullptr;
    const g::IntInterpolator::Key* b = nullptr;
    // Fills both pointers when the time lies between two keys. At or past the last key there is
    // nothing to blend towards, so the second comes back null and a caller must check it before
    // use.
    frames.surrounding_keys(1, a, b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(b->value, 1);
    frames.surrounding_keys(2, a, b);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b, nullptr);
}

TEST(Interpolator, SphericalBetweenRotationKeys) {
    g::QuaternionInterpolator q;
    // A quaternion holds the sine and cosine of half the angle, so a quarter turn uses pi / 4 and
    // the halfway point, an eighth of a turn, uses pi / 8. A plain average of the two keys would
    // give z about 0.354 instead of 0.383.
    const float s = std::sin(kPi / 4), c = std::cos(kPi / 4);
    q.add_key(0, {0, 0, 0, 1});
    q.add_key(1, {0, 0, s, c});  // a quarter turn about z
    const auto mid = q.value(0.5f);
    EXPECT_NEAR(mid.z, std::sin(kPi / 8), 1e-6);
    EXPECT_NEAR(mid.w, std::cos(kPi / 8), 1e-6);
    EXPECT_EQ(q.value(1), (math::Quaternion<float>(0, 0, s, c)));
    EXPECT_EQ(q.value(7), (math::Quaternion<float>(0, 0, s, c)));
    EXPECT_EQ(q.value(-3), (math::Quaternion<float>(0, 0, 0, 1)));
}

TEST(Interpolator, DiscreteHoldsTheKeyAtOrBefore) {
    g::IntDiscreteInterpolator d;
    // These keys are written value first and time second, the reverse of add_key: value 2 at time
    // 0, value 5 at time 1. A time before the first key still gets the first key's value.
    d.keys.insert({2, 0});
    d.keys.insert({5, 1});
    const float cases[][2] = {{0.5f, 2}, {1, 5}, {-1, 2}, {9, 5}};
    for (const auto& c : cases) EXPECT_EQ(d.value(c[0]), static_cast<int>(c[1])) << "t " << c[0];
}

// Lays out each word low byte first, the order the streams read, so 0xFFFFFF01 becomes the bytes
// 01 FF FF FF.
std::string bytes_of(std::initializer_list<std::uint32_t> words) {
    std::string out;
    for (std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(w >> (8 * i)));
    }
    return out;
}

// Copies the bit pattern and does not convert the value: 1.0f becomes 0x3F800000, not 1.
std::uint32_t float_word(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

TEST(Interpolator, AnUnversionedBodyAddsKeysAndTheCurrentOneReplacesThem) {
    g::FloatInterpolator f;
    f.add_key(0, 5);
    {
        // The words are the range's start and end, the key count, then the key as value and time.
        // The key at 0 with value 5 survives, so time 1 is halfway from 5 to 7 and gives 6.
        std::stringbuf buffer(bytes_of({float_word(0), float_word(2), 1, float_word(7), float_word(2)}));
        tolva::io::IStream s(&buffer);
        f.load(s);
        ASSERT_TRUE(s.ok());
    }
    EXPECT_EQ(f.keys.size(), 2u);
    EXPECT_FLOAT_EQ(f.value(1), 6);
    {
        // The same five words follow a leading version word, and this time the key added by hand
        // and the one from the first load are both gone, leaving a single key.
        std::stringbuf buffer(bytes_of({0xFFFFFF01u, float_word(0), float_word(2), 1, float_word(7), float_word(2)}));
        tolva::io::IStream s(&buffer);
        f.load(s);
        ASSERT_TRUE(s.ok());
    }
    EXPECT_EQ(f.keys.size(), 1u);
    EXPECT_FLOAT_EQ(f.range_end, 2);
}

TEST(Controller, OlderRecordsLoadWithTheirDefaults) {
    {
        // 0xff01: enabled byte, no detached byte, a null controlled object, then the range.
        std::string bytes = {'\x01', '\xff', '\x01'};
        bytes += bytes_of({0, 0, float_word(1), float_word(2), float_word(0.5f), float_word(3)});
        std::stringbuf buffer(bytes);
        tolva::io::IStream s(&buffer);
        CountingController c;
        // Set beforehand so that the check below proves that load clears the flag even though the
        // record does not hold it.
        c.detached = true;
        c.load(s);
        ASSERT_TRUE(s.ok());
        EXPECT_TRUE(c.enabled);
        EXPECT_FALSE(c.detached);
        EXPECT_EQ(c.mode, 0);
        EXPECT_FLOAT_EQ(c.range_end, 2);
        EXPECT_FLOAT_EQ(c.speed, 3);
    }
    {
        // Before versioning: a u32 enabled word, then the controlled object; the range keeps its defaults.
        std::stringbuf buffer(bytes_of({1, 0}));
        tolva::io::IStream s(&buffer);
        CountingController c;
        c.load(s);
        ASSERT_TRUE(s.ok());
        EXPECT_TRUE(c.enabled);
        // A new controller starts in mode 1 with an open end, and a record this short leaves both
        // as they were.
        EXPECT_EQ(c.mode, 1);
        EXPECT_EQ(c.range_end, INFINITY);
    }
}

TEST(TransformationController, KeysAMatrixAndKeepsItWhileDisabled) {
    g::TransformationController node;
    node.position_keys.reset(new g::Vector3Interpolator(), nullptr);
    node.position_keys->add_key(0, {0, 0, 0});
    node.position_keys->add_key(2, {10, 0, 0});
    node.position_keys->range_start = 0;
    node.position_keys->range_end = 2;
    // Carries the range of the keys over to the controller, so the interpolator's range has to be
    // set first.
    node.update_range();
    EXPECT_FLOAT_EQ(node.range_begin, 0);
    EXPECT_FLOAT_EQ(node.range_end, 2);
    node.update(1);
    // Row 3 of the matrix holds the translation; time 1 is halfway from 0 to 10.
    EXPECT_FLOAT_EQ(node.matrix.m[3][0], 5);
    node.enabled = false;
    node.update(1.5f);
    // The matrix stays as the last enabled update left it; keying it at 1.5 would have given 7.5.
    EXPECT_FLOAT_EQ(node.matrix.m[3][0], 5);
}

TEST(TextureAnimation, SequenceAndSwitcherFrames) {
    TextureSequence seq;
    seq.count = 4;
    seq.period = 0.25f;
    seq.start = 1;
    // The frame is (t - start) / period, cut to a whole number and held within the sequence. At
    // 1.6 that is 0.6 / 0.25 = 2.4, so frame 2; at 5 it is 16, held at the last frame, 3. The end
    // time is 1 + 4 * 0.25 = 2.
    const float cases[][2] = {{0.9f, 0}, {1.6f, 2}, {5, 3}};
    for (const auto& c : cases) EXPECT_EQ(seq.frame_index(c[0]), static_cast<int>(c[1])) << "t " << c[0];
    EXPECT_FLOAT_EQ(seq.end_time(), 2);
    seq.count = 1;
    EXPECT_EQ(seq.frame_index(3), 0);
    // A zero period puts every time past the last frame instead of overflowing the conversion.
    seq.count = 3;
    seq.period = 0;
    EXPECT_EQ(seq.frame_index(1.5f), 2);

    TextureSwitcher sw;
    // Without keys the switcher falls back to frame 0.
    EXPECT_EQ(sw.frame_index(1), 0);
    sw.add_key(0, 0);
    sw.add_key(1, 2);
    sw.add_key(2, 1);
    sw.count = 3;
    const float switches[][2] = {{0.5f, 0}, {1.5f, 2}, {5, 1}, {-1, 0}};
    for (const auto& c : switches) EXPECT_EQ(sw.frame_index(c[0]), static_cast<int>(c[1])) << "t " << c[0];
    // The key at time 1 still asks for frame 2, but with two frames left the result is held at the
    // last one, 1.
    sw.count = 2;
    EXPECT_EQ(sw.frame_index(1.5f), 1);
}

// Multiplies as a row vector. The third component is 1 so that row 2 of the matrix, which holds
// the texture's offset, is added in.
math::Vector4 uv(const math::Matrix4& m, float u, float v) { return math::Vector4(u, v, 1, 1) * m; }

TEST(TextureAnimation, TransformationMovesTurnsAndScalesAboutTheCentre) {
    TextureTransformationController c;
    EXPECT_EQ(c.evaluate(0), math::Matrix4::identity());
    c.defaults[TextureTransformationController::kUOffset] = 0.25f;
    // The offset is subtracted from the coordinate, 0.5 - 0.25, so a positive offset moves the
    // picture towards greater u.
    EXPECT_NEAR(uv(c.evaluate(0), 0.5f, 0.5f).x, 0.25f, 1e-6);
    c.defaults[TextureTransformationController::kUOffset] = 0;
    c.defaults[TextureTransformationController::kRotation] = kPi / 2;
    // Measured from the centre (0.5, 0.5), this point is (0.5, 0). The quarter turn takes it to
    // (0, -0.5), which is (0.5, 0) again in texture coordinates, while the centre itself stays
    // put.
    const auto turned = uv(c.evaluate(0), 1, 0.5f);
    EXPECT_NEAR(turned.x, 0.5f, 1e-6);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6);
    const auto centre = uv(c.evaluate(0), 0.5f, 0.5f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-6);
    EXPECT_NEAR(centre.y, 0.5f, 1e-6);
    c.defaults[TextureTransformationController::kRotation] = 0;
    c.defaults[TextureTransformationController::kUScale] = 2;
    // Scaling multiplies the distance from the centre: 0.5 + 2 * (1 - 0.5) = 1.5.
    EXPECT_NEAR(uv(c.evaluate(0), 1, 0.5f).x, 1.5f, 1e-6);
    // A keyed channel wins over its default.
    c.channels[TextureTransformationController::kVOffset].add_key(0, 0);
    c.channels[TextureTransformationController::kVOffset].add_key(1, 0.5f);
    EXPECT_NEAR(uv(c.evaluate(0.5f), 0.5f, 0.5f).y, 0.25f, 1e-6);
}

TEST(Controllers, DriveTheirMaterial) {
    Material m;
    // Three separate images, so that comparing pointers tells which frame was chosen.
    m.textures = {std::make_shared<Lyra::Image>(), std::make_shared<Lyra::Image>(), std::make_shared<Lyra::Image>()};
    m.texture = m.textures[0];

    tolva::Ptr<AlphaController> fade(new AlphaController());
    fade->keys.reset(new g::FloatInterpolator(), nullptr);
    fade->keys->add_key(0, 0);
    fade->keys->add_key(2, 1);
    fade->keys->range_start = 0;
    fade->keys->range_end = 2;
    fade->update_range();
    m.add_controller(fade);

    auto seq = std::make_shared<TextureSequence>();
    seq->count = 3;
    seq->period = 0.5f;
    tolva::Ptr<TextureAnimationController> frames(new TextureAnimationController());
    frames->animation = seq;
    m.add_controller(frames);

    tolva::Ptr<TextureTransformationController> scroll(new TextureTransformationController());
    scroll->defaults[TextureTransformationController::kUOffset] = 0.5f;
    m.add_controller(scroll);

    // One update drives all three controllers. Alpha is 1.2 / 2 = 0.6, the frame is 1.2 / 0.5 =
    // 2.4 cut to 2, and the u offset of 0.5 appears negated in the matrix.
    m.update(1.2f);
    EXPECT_FLOAT_EQ(m.alpha, 0.6f);
    EXPECT_EQ(m.texture_index, 2);
    EXPECT_EQ(m.texture, m.textures[2]);
    EXPECT_FLOAT_EQ(m.texture_matrix.m[2][0], -0.5f);

    // Without keys the default is applied; an index past the texture list keeps the texture.
    tolva::Ptr<AlphaController> fixed(new AlphaController());
    fixed->default_value = 0.25f;
    m.add_controller(fixed);
    // The keyed fade is still in the list and would give 0.05, but the controller added after it
    // has the last word. This update also takes the sequence back to frame 0, which is why the
    // refused index 7 below leaves textures[0] in place and not textures[2].
    m.update(0.1f);
    EXPECT_FLOAT_EQ(m.alpha, 0.25f);
    m.set_texture_index(7);
    EXPECT_EQ(m.texture, m.textures[0]);
}

TEST(Controllers, CopiesOfAMaterialGetTheirOwnControllersPointingAtTheCopy) {
    Material source;
    tolva::Ptr<AlphaController> fade(new AlphaController());
    fade->default_value = 0.5f;
    source.add_controller(fade);
    source.add_controller(fade);  // listed twice: the copy lists one copy twice
    const Material copy(source);
    ASSERT_EQ(copy.controllers.size(), 2u);
    EXPECT_NE(copy.controllers[0].get(), fade.get());
    // Sharing within the list is kept: the controller is copied once, and both entries of the new
    // list point at that one copy.
    EXPECT_EQ(copy.controllers[0].get(), copy.controllers[1].get());
    EXPECT_EQ(copy.controllers[0]->controlled, &copy);
    EXPECT_FLOAT_EQ(static_cast<AlphaController*>(copy.controllers[0].get())->default_value, 0.5f);
    // Copying must not redirect the source's own controller to the new material.
    EXPECT_EQ(fade->controlled, &source);
}

// A controller of a class no factory knows cannot be copied; the message names the class as the
// code spells it, not as the compiler mangles it.
TEST(Controllers, ACopyOfAControllerOfAnUnknownClassIsRefusedWithItsReadableName) {
    Material source;
    source.add_controller(tolva::Ptr<g::Controller>(new CountingController()));
    try {
        const Material copy(source);
        ADD_FAILURE() << "copied";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Factory<class (anonymous namespace)::CountingController> not found"),
                  std::string::npos)
            << e.what();
    }
}

TEST(Controllers, AnObjectOfAnotherKindInAControllerListIsRefusedAndFreed) {
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        tolva::io::OStream out(&buffer);
        out.write_header();
        // The stray object lives only in this block, so the count is back at 0 before reading
        // starts and anything left over later comes from the load.
        const CountedObject stray;
        // The list's length, which load reads before the objects themselves.
        out.write_u32(1);
        out.write_object(&stray, tolva::TypeName<CountedObject>::value, false);
    }
    ASSERT_EQ(CountedObject::live, 0);
    {
        tolva::io::IStream in(&buffer);
        in.read_header();
        Material owner;
        // Calls the base class's load by name because the record holds only the controller list
        // and none of a material's own fields.
        EXPECT_THROW(owner.ControlledObj::load(in), tolva::io::Failure);
        EXPECT_TRUE(owner.controllers.empty());
    }
    // Had the refused object been made and then abandoned, the count would stand at 1 here.
    EXPECT_EQ(CountedObject::live, 0);
}

}  // namespace
