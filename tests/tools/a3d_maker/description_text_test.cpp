// The a3d maker's text form: what each statement builds, and a clear line-numbered error for what
// it does not understand.
#include <gtest/gtest.h>

#include "a3d/texture_animation.hpp"
#include "a3d_maker.hpp"

namespace {

using namespace zarvok::a3d_maker;

// Feeds description text straight to parse_description and checks the structures it fills, then
// what build_animation makes of them. One text uses many statements after a single mesh, so all of
// their values must land in that mesh, while the node goes to the description itself. The second
// test takes texts that must be refused and compares the whole message, so a change of wording in
// the parser has to be made here too.
TEST(A3dDescription, StatementsFillTheLatestMesh) {
    AnimationDescription d;
    std::string error;
    ASSERT_TRUE(parse_description("mesh\nrect 1 2 3 4 5\ncolor 80ff0000 # red\nblend 1\nfade 0 0.5\n"
                                  "textures a.png b.png\nswitch 0 1\nswitch-duration 4\nnode n 1 2 3\n",
                                  d, error))
        << error;
    ASSERT_EQ(d.meshes.size(), 1u);
    const MeshDescription& m = d.meshes[0];
    EXPECT_EQ(m.shape.z, 5);
    EXPECT_EQ(m.color, 0x80FF0000u);
    EXPECT_EQ(m.blend_mode, 1);
    ASSERT_EQ(m.alpha_keys.size(), 1u);
    EXPECT_EQ(m.alpha_keys[0].value, 0.5f);
    EXPECT_EQ(m.textures, (std::vector<std::string>{"a.png", "b.png"}));
    ASSERT_EQ(d.nodes.size(), 1u);
    EXPECT_EQ(d.nodes[0].z, 3);

    const auto animation = build_animation(d);
    const auto& material = animation->meshes[0]->material;
    ASSERT_EQ(material.controllers.size(), 2u);
    // The cast is to a reference, so a controller of another type throws std::bad_cast and fails
    // the test.
    const auto& switcher = dynamic_cast<const tolva::lyra::a3d::TextureAnimationController&>(*material.controllers[1]);
    EXPECT_FLOAT_EQ(switcher.range_end, 4);
    EXPECT_EQ(animation->meshes[0]->static_mesh.vertices[0].color, 0x80FF0000u);
}

TEST(A3dDescription, ErrorsNameTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "the description has no mesh"},
        {"texture a.png\n", "line 1: 'texture' comes before any 'mesh'"},
        {"mesh\nrect 1 2 3\n", "line 2: cannot read 'rect'"},
        {"mesh\n\nfade 0 nan\n", "line 3: cannot read 'fade'"},
        {"mesh\nalpha 1 2\n", "line 2: cannot read 'alpha'"},
        {"mesh\nspin 1\n", "line 2: unknown statement 'spin'"},
        {"mesh\ncolor fffffffff\n", "line 2: cannot read 'color'"},
        {"mesh\nsequence 0\n", "line 2: cannot read 'sequence'"},
    };
    for (const auto& c : cases) {
        AnimationDescription d;
        std::string error;
        EXPECT_FALSE(parse_description(c.text, d, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
