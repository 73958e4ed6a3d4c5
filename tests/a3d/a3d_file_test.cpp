// The ".a3d" file: what the maker writes reads back to the same bytes, with and without the stream
// header; a folder file and an archive member give the same animation; damaged files of every kind
// are refused without escaping the loader, with one message naming the file; missing textures are
// reported once; every stored class carries the name files of other tools carry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "a3d/a3d_file.hpp"
#include "a3d/loader.hpp"
#include "a3d/texture_animation.hpp"
#include "a3d/type_names.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "base/logging/log.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "engine/resources/pak_writer.hpp"
#include "platform/message_box.hpp"
#include "sample_animation.hpp"
#include "test_support/temp_home.hpp"

namespace {

using namespace tolva::lyra::a3d;
namespace fs = std::filesystem;
using zarvok::a3d_maker::animation_bytes;
using zarvok::a3d_maker::build_animation;

// A class that is not part of an animation, registered under a name as long as the material's.
class Impostor final : public tolva::g::ControlledObj {};

}  // namespace

// Differs from the material's name in the last letter alone, so it can replace that name in a file
// without moving a byte.
TOLVA_READABLE_NAME(Impostor, "class tolva::lyra::a3d::Materiax");

namespace {

// Puts a factory under the impostor's name. Without it a forged file would be refused for an
// unknown class, and the test would say nothing about known classes that do not belong.
const tolva::Factory<Impostor, 3> impostor_factory;

// Reads bytes as the loader does (header or none), without the archive.
bool read_bytes(const std::string& bytes, Animation& animation, std::string* error = nullptr) {
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    // Refusals arrive as std::exception and become false with the reason in *error; anything else
    // thrown escapes and fails the test.
    try {
        tolva::io::IStream s(&buffer);
        // Called for headerless bytes too: the tests pass both forms through this one path.
        s.read_header();
        read_animation(s, animation);
        return true;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return false;
    }
}

class A3dFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        folder_ = test_support::current_home().root() / "work";
        fs::create_directories(folder_ / "anims");
        fs::current_path(folder_);
        // Missing textures are reported once per process, so a report made by an earlier test
        // would otherwise keep this one's from appearing.
        forget_reported_textures();
        set_texture_lookup({});
        platform::headless_message_boxes().set_sink([](const std::string&) {});
        // The tests count the boxes shown, so those of earlier tests must not be among them.
        platform::headless_message_boxes().clear_shown();
    }
    // The current folder belongs to the whole process; later tests must find it as it was.
    void TearDown() override { fs::current_path(saved_); }

    static void write_png(const std::string& path, std::uint32_t color) {
        ImageLib::Image picture(4, 4);
        // 16 is the 4 x 4 pixels of the picture.
        std::fill(picture.GetBits(), picture.GetBits() + 16, color);
        ASSERT_TRUE(ImageLib::WritePNG(path, picture));
    }

    fs::path saved_;
    fs::path folder_;
};

// Comparing the rewritten bytes covers whatever the writer stores, without naming each field; the
// few checks before it show that the sample is not empty.
TEST_F(A3dFileTest, WhatTheMakerWritesReadsBackToTheSameBytes) {
    const auto made = build_animation(a3d_samples::sample_description());
    for (bool header : {true, false}) {
        const std::string first = animation_bytes(*made, header);
        Animation read;
        std::string error;
        ASSERT_TRUE(read_bytes(first, read, &error)) << error;
        ASSERT_EQ(read.meshes.size(), 3u);
        EXPECT_EQ(read.nodes.count("hand"), 1u);
        EXPECT_EQ(animation_bytes(read, header), first) << (header ? "with header" : "headerless");
    }
}

// The round trip through bytes cannot show where pointers lead, so this looks at the records in
// memory.
TEST_F(A3dFileTest, ReadRecordsKeepTheirControllersAndOwners) {
    Animation a;
    ASSERT_TRUE(read_bytes(animation_bytes(*build_animation(a3d_samples::sample_description())), a));
    const Material& first = a.meshes[0]->material;
    ASSERT_EQ(first.controllers.size(), 2u);  // fade and texture scrolling
    // A controller points at the record it drives. After a read that must be the material inside
    // this very animation, or playing it would change something else.
    for (const auto& c : first.controllers) EXPECT_EQ(c->controlled, &first);
    EXPECT_FLOAT_EQ(first.controllers[0]->range_end, 2);
    EXPECT_EQ(first.controllers[0]->mode, 2);
    // The pointer cast gives null for another class, which the ASSERT catches before the use; the
    // reference cast below throws instead, which also fails the test.
    const auto* switcher = dynamic_cast<const TextureAnimationController*>(a.meshes[2]->material.controllers[0].get());
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(dynamic_cast<const TextureSwitcher&>(*switcher->animation).count, 2);
    EXPECT_EQ(a.meshes[2]->morph.frames.size(), 2u);
    EXPECT_EQ(a.meshes[2]->morph.controllers[0]->controlled, &a.meshes[2]->morph);
    EXPECT_FLOAT_EQ(a.duration(), 2);
    EXPECT_FLOAT_EQ(a.current_time, -1);
}

TEST_F(A3dFileTest, AFolderFileAndAnArchiveMemberGiveTheSameAnimation) {
    const auto made = build_animation(a3d_samples::sample_description());
    write_png("anims/stone.png", 0xFF808080);
    write_png("anims/glow.png", 0x80FFFF00);
    for (bool header : {true, false}) {
        test_support::write_file("anims/bg.a3d", animation_bytes(*made, header));
        const auto from_folder = load_animation("anims/bg.a3d", kReportToLog);
        ASSERT_TRUE(from_folder) << (header ? "with header" : "headerless");
        EXPECT_NE(from_folder->meshes[0]->material.texture, nullptr);

        std::vector<Lyra::PakMember> members;
        ASSERT_TRUE(Lyra::CollectPakMembers("anims", members));
        // The members are collected with names relative to the folder, so bg.a3d becomes
        // anims\bg.a3d. The load below asks with a forward slash and must still find it.
        for (auto& m : members) m.mName = "anims\\" + m.mName;
        ASSERT_TRUE(Lyra::WritePakArchive("data.pak", members));
        // With the folder moved away, only the archive can answer the next load.
        fs::rename("anims", "anims-moved");
        {
            // The inner scope ends the archive's use before the file is removed below.
            PakInterface pak;
            ASSERT_TRUE(pak.AddArchive("data.pak"));
            const auto from_archive = load_animation("anims/bg.a3d", kReportToLog);
            ASSERT_TRUE(from_archive) << (header ? "with header" : "headerless");
            // The writer's output stands in for a comparison of the two animations field by field.
            EXPECT_EQ(animation_bytes(*from_archive), animation_bytes(*from_folder));
            EXPECT_NE(from_archive->meshes[0]->material.texture, nullptr);
            EXPECT_EQ(from_archive->dimensions(1.0f), from_folder->dimensions(1.0f));
        }
        // The next round writes its file into anims again, so the folder must be back under its
        // name.
        fs::rename("anims-moved", "anims");
        fs::remove("data.pak");
    }
    EXPECT_TRUE(platform::headless_message_boxes().shown().empty());
}

// The sample with one thing spoilt, and the refusal it must give.
struct Damage {
    const char* what;
    // Changes the animation in memory, before it is written. The lambdas capture nothing, which is
    // what lets them be plain function pointers.
    void (*spoil)(Animation&);
};

// The damage is in the values and not in the layout: the bytes are what the writer makes of a
// spoilt animation, so the reader has to check what it has read and cannot rely on running out of
// data.
TEST_F(A3dFileTest, DamagedAnimationsAreRefused) {
    // Limits are overstepped by as little as possible where the count is known: the sample's morph
    // has two frames and its switcher two textures, numbered 0 and 1, so a key with the value 2 is
    // the first past the end. In add_key the time comes first, then the value.
    const Damage damages[] = {
        {"a vertex that is not a number", [](Animation& a) { a.meshes[0]->static_mesh.vertices[1].x = NAN; }},
        {"an infinite alpha", [](Animation& a) { a.meshes[0]->material.alpha = INFINITY; }},
        {"an index past the vertices", [](Animation& a) { a.meshes[0]->static_mesh.indices[4] = 4; }},
        {"a negative index", [](Animation& a) { a.meshes[1]->static_mesh.indices[0] = -1; }},
        {"a morph index past its frames' vertices", [](Animation& a) { a.meshes[2]->morph.indices[2] = 9; }},
        {"a morph key past its frames", [](Animation& a) { a.meshes[2]->morph.frame_keys.add_key(5, 2); }},
        {"a texture switch past the textures",
         [](Animation& a) {
             auto& c = dynamic_cast<TextureAnimationController&>(*a.meshes[2]->material.controllers[0]);
             dynamic_cast<TextureSwitcher&>(*c.animation).add_key(3, 2);
         }},
        {"a texture animation controller without animation",
         [](Animation& a) { dynamic_cast<TextureAnimationController&>(*a.meshes[1]->material.controllers[0]).animation.reset(); }},
        {"a key time that is not a number",
         [](Animation& a) { a.meshes[0]->node.position_keys->add_key(NAN, {0, 0, 0}); }},
    };
    for (const Damage& d : damages) {
        // Built anew for each case, so that one damage cannot cause the refusal of the next.
        auto animation = build_animation(a3d_samples::sample_description());
        d.spoil(*animation);
        std::string bytes;
        try {
            bytes = animation_bytes(*animation);
        } catch (const std::exception&) {
            // If the writer itself refused, the reader would not be tested at all, so this counts
            // as a failure; the other cases still run.
            ADD_FAILURE() << d.what << ": could not be written";
            continue;
        }
        Animation read;
        std::string error;
        EXPECT_FALSE(read_bytes(bytes, read, &error)) << d.what;
    }
}

TEST_F(A3dFileTest, CountsBeyondTheDataAndEveryTruncationAreRefused) {
    const std::string good = animation_bytes(*build_animation(a3d_samples::sample_description()));
    // The mesh count follows the 21-byte header and the version.
    std::string huge = good;
    // The count starts at byte 25, after 21 bytes of header and 4 of version, lowest byte first.
    // Setting its three low bytes to 0x7F and leaving the top one at 0 gives 0x007F7F7F, or
    // 8355711 meshes: a positive number that the data cannot hold.
    huge[25] = huge[26] = huge[27] = '\x7f';
    Animation a;
    EXPECT_FALSE(read_bytes(huge, a));
    // Runs from the empty file to one byte short of the whole, so cuts inside the header, a length
    // word or the last record are all tried.
    for (std::size_t length = 0; length < good.size(); ++length) {
        Animation cut;
        EXPECT_FALSE(read_bytes(good.substr(0, length), cut)) << "cut at " << length;
    }
}

TEST_F(A3dFileTest, OnlyTheAnimationsOwnClassesMayBeNamed) {
    const std::string good = animation_bytes(*build_animation(a3d_samples::sample_description()));
    // The stored name with its length word in front, so longer names that start alike stay.
    const std::string real = std::string("\x20\0\0\0", 4) + tolva::TypeName<Material>::value;
    // 0x20 is 32, the length of either name. The explicit 4 is needed because the literal holds
    // zero bytes, at which the string would otherwise end.
    const std::string impostor = std::string("\x20\0\0\0", 4) + tolva::TypeName<Impostor>::value;
    // Equal sizes keep everything after each name in its place, so the forged file differs from
    // the good one in the names alone.
    ASSERT_EQ(real.size(), impostor.size());
    std::string forged = good;
    for (std::size_t at = forged.find(real); at != std::string::npos; at = forged.find(real, at + 1)) {
        forged.replace(at, real.size(), impostor);
    }
    // Makes sure that a name was found and replaced; an unchanged file would be read without
    // complaint.
    ASSERT_NE(forged, good);
    // The registry does know the impostor, so the refusal below must come from a narrower rule
    // than whether a factory exists.
    ASSERT_NE(tolva::find_factory(tolva::TypeName<Impostor>::value), nullptr);
    Animation a;
    EXPECT_FALSE(read_bytes(forged, a));
}

// Files made by other tools carry these names; one misspelt letter would refuse every such file
// while the files this project writes itself still read back.
TEST(A3dClassNames, EachStoredClassHasItsNameAndAFactoryUnderIt) {
    // The stored names are written out in full and not built from the types, so a slip in a
    // registered name shows up here. The comparison is exact, down to the space in "> >".
    const struct {
        const char* ours;
        const char* stored;
    } cases[] = {
        {tolva::TypeName<AlphaController>::value,
         "class tolva::g::MethodLinearController<class tolva::lyra::a3d::Material,float,"
         "&public: void __thiscall tolva::lyra::a3d::Material::set_alpha(float)>"},
        {tolva::TypeName<Material>::value, "class tolva::lyra::a3d::Material"},
        {tolva::TypeName<tolva::g::FloatInterpolator>::value,
         "class tolva::g::LinearInterpolator<struct tolva::g::LinearKey<float> >"},
        {tolva::TypeName<MeshMorph>::value, "class tolva::lyra::a3d::MeshMorph"},
        {tolva::TypeName<MorphTimeController>::value,
         "class tolva::g::MethodLinearController<class tolva::lyra::a3d::MeshMorph,float,"
         "&public: void __thiscall tolva::lyra::a3d::MeshMorph::set_morph_time(float)>"},
        {tolva::TypeName<TextureTransformationController>::value,
         "class tolva::lyra::a3d::TextureTransformationController"},
        {tolva::TypeName<TextureAnimationController>::value,
         "class tolva::lyra::a3d::TextureAnimationController"},
        {tolva::TypeName<TextureSequence>::value, "class tolva::lyra::a3d::TextureSequence"},
        {tolva::TypeName<TextureSwitcher>::value, "class tolva::lyra::a3d::TextureSwitcher"},
        {tolva::TypeName<tolva::g::Vector3Interpolator>::value,
         "class tolva::g::LinearInterpolator<struct tolva::g::LinearKey<class tolva::math::Vector3<float> > "
         ">"},
        {tolva::TypeName<tolva::g::QuaternionInterpolator>::value,
         "class tolva::g::LinearInterpolator<struct tolva::g::LinearKey<class tolva::math::Quaternion<float> "
         "> >"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.ours, c.stored);
        // Looked up by the stored spelling, as a name read from a file would be, and not by our
        // own constant.
        const tolva::AbstractFactory* factory = tolva::find_factory(c.stored);
        ASSERT_NE(factory, nullptr) << c.stored;
        EXPECT_EQ(factory->name(), c.stored);
    }
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(A3dFileTest, TheLoaderGivesNoAnimationAndOneMessageForADamagedFile) {
    const std::string good = animation_bytes(*build_animation(a3d_samples::sample_description()));
    test_support::write_file("anims/cut.a3d", good.substr(0, good.size() / 2));
    const std::string log_path = tolva::log_file_path();
    // The log may hold lines from earlier tests. Its size now marks where this test's lines begin,
    // or 0 when there is no log file yet.
    const std::size_t before = log_path.empty() ? 0 : test_support::read_file(log_path).size();
    // Half a file is refused with a log line, while a file that is not there is passed over in
    // silence; neither shows a box, even though a box is asked for.
    EXPECT_EQ(load_animation("anims/cut.a3d", kReportInBox), nullptr);
    EXPECT_EQ(load_animation("anims/missing.a3d", kReportInBox), nullptr);
    // The path is asked for again because the log file may have come into being during the loads.
    const std::string log = test_support::read_file(tolva::log_file_path()).substr(before);
    EXPECT_EQ(occurrences(log, "anims/cut.a3d"), 1u) << log;
    EXPECT_EQ(occurrences(log, "missing.a3d"), 0u) << log;
    EXPECT_TRUE(platform::headless_message_boxes().shown().empty());
}

TEST_F(A3dFileTest, AMissingTextureIsReportedOnceAndItsMeshIsNotDrawn) {
    const auto made = build_animation(a3d_samples::sample_description());
    test_support::write_file("anims/bg.a3d", animation_bytes(*made));
    // Only the stone picture exists; glow, the other name the sample asks for, is left missing on
    // purpose.
    write_png("anims/stone.png", 0xFF808080);
    std::vector<std::string> asked;
    set_texture_lookup([&](const std::string& path) -> std::shared_ptr<Lyra::Image> {
        // The names are noted in the order they are asked for, which shows how often each load
        // looks for a texture.
        asked.push_back(path);
        return path == "anims/stone" ? load_texture_file(path) : nullptr;
    });
    Lyra::LyraAppBase app;
    app.mTitle = L"Zarvok test";
    // A silent load first: it says nothing, so the next load that reports still does.
    EXPECT_TRUE(load_animation("anims/bg.a3d", 2));
    // Drops what the silent load asked for, so that the list holds the two reporting loads alone.
    asked.clear();
    const auto first = load_animation("anims/bg.a3d", kReportInBox);
    const auto second = load_animation("anims/bg.a3d", kReportInBox);
    // The lookup refers to the local list, so it is taken out before the first ASSERT, which may
    // leave the test early.
    set_texture_lookup({});
    ASSERT_TRUE(first && second);
    // Each animation asks once per name; the box appears once for the process.
    EXPECT_EQ(asked, (std::vector<std::string>{"anims/stone", "anims/glow", "anims/stone", "anims/glow"}));
    const auto boxes = platform::headless_message_boxes().shown();
    // An ASSERT, because the lines below read the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Zarvok test") << "the application's title, as over its other boxes";
    EXPECT_EQ(boxes[0].text, "File :anims/glow not found!");
    // The missing texture leaves an empty place in its own mesh, while the mesh that uses stone
    // keeps its picture.
    EXPECT_EQ(first->meshes[1]->material.textures[1], nullptr);
    EXPECT_NE(first->meshes[0]->material.texture, nullptr);
}

TEST_F(A3dFileTest, OlderMaterialAndMorphRecordsLoadWithTheirDefaults) {
    // Version 0 and 2 materials and a version 0 morph, written by hand after a plain static mesh.
    auto le = [](std::initializer_list<std::int32_t> words) {
        std::string out;
        for (std::int32_t w : words) {
            // Lowest byte first, so 1 becomes 01 00 00 00. The cast to unsigned keeps the shift a
            // plain move of bits for negative words too.
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<std::uint32_t>(w) >> (8 * i)));
        }
        return out;
    };
    // Gives the bytes of one mesh. The material's version decides which fields follow: the blend
    // word from version 1 on, the count of texture names from version 2 on.
    const auto mesh = [&](std::int32_t material_version, std::int32_t blend) {
        std::string m = le({0, 0, 0, 0});  // mesh and static mesh versions, no indices, no vertices
        m += le({0});                                  // morph version 0: nothing more
        // The 1 is the length of the name "a", which follows it.
        m += le({material_version, 1}) + "a";          // version, texture "a"
        m += le({0x3f800000});                         // alpha 1
        if (material_version >= 1) m += le({blend});
        if (material_version >= 2) m += le({0});       // no texture names
        m += le({0});                                  // no controllers
        tolva::g::TransformationController node;       // the node as this program writes it
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        tolva::io::OStream s(&buffer);
        s.set_flags(0);
        node.save(s);
        return m + buffer.str();
    };
    // The words 0 and 3 are the file's version and its mesh count; the materials then have
    // versions 0, 2 and 3.
    const std::string bytes = le({0, 3}) + mesh(0, 0) + mesh(2, 5) + mesh(3, 5);  // version 0: no nodes
    Animation a;
    std::string error;
    ASSERT_TRUE(read_bytes(bytes, a, &error)) << error;
    ASSERT_EQ(a.meshes.size(), 3u);
    EXPECT_EQ(a.meshes[0]->material.blend_mode, 0);
    // The version 2 record does store a 5, yet it reads as 0; the same 5 in the version 3 record
    // below is kept.
    EXPECT_EQ(a.meshes[1]->material.blend_mode, 0);
    EXPECT_EQ(a.meshes[2]->material.blend_mode, 5);
    EXPECT_TRUE(a.meshes[0]->morph.frames.empty());
    EXPECT_TRUE(a.nodes.empty());
}

}  // namespace
