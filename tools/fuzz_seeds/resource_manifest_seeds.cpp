// Seeds of the resource manifest reader: a manifest with every kind of entry and setting, one whose
// groups repeat and stay open, and one stopped by an error halfway.
#include "seeds.hpp"

// The manifests are written out by hand as literal text. Attributes without a value, such as nopal
// or bold, are not well-formed XML, so a strict XML writer could not produce the first one.
ZARVOK_SEEDS(resource_manifest) {
    // SetDefaults comes three times within one group, its path ending in a backslash, in nothing
    // and in a slash, so each way of joining a folder to a file name occurs. The reference to
    // FONT_main matches the FONT_ prefix joined to the name of main.txt, so keep those in step.
    seeds.add("every-entry.xml",
              "<?xml version=\"1.0\"?>\r\n<ResourceManifest>\r\n"
              "  <Resources id=\"Common\">\r\n"
              "    <SetDefaults path=\"data\\\" idprefix=\"IMAGE_\"/>\r\n"
              "    <Image path=\"images/ball.png\" alphaimage=\"images/ball_a.png\" rows=\"2\" cols=\"4\"\r\n"
              "           anim=\"loop\" framedelay=\"3\" begindelay=\"10\" enddelay=\"5\" perframedelay=\"1,2, 3\"\r\n"
              "           framemap=\"0,1,2,1\" nopal a8r8g8b8 minsubdivide nobits3d alphacolor=\"ffcc00\"/>\r\n"
              "    <Image path=\"!program\" id=\"screen\"/>\r\n"
              "    <Image path=\"images/grid.gif\" alphagrid=\"images/cell.png\" variant=\"small\" ddsurface/>\r\n"
              "    <SetDefaults path=\"sounds\" idprefix=\"SOUND_\"/>\r\n"
              "    <Sound path=\"click.ogg\" volume=\"0.75\" pan=\"-200\"/>\r\n"
              "    <SetDefaults path=\"fonts/\" idprefix=\"FONT_\"/>\r\n"
              "    <Font path=\"!sys:DejaVu Sans\" id=\"ui\" size=\"14\" bold italic/>\r\n"
              "    <Font path=\"main.txt\" tags=\"big, shadow\"/>\r\n"
              "    <Font path=\"!ref:FONT_main\" id=\"copy\"/>\r\n"
              "    <Font path=\"old.txt\" image=\"fonts/old.png\"></Font>\r\n"
              "  </Resources>\r\n"
              "</ResourceManifest>\r\n");
    // The text ends right after the Sound entry, so the input runs out with two elements still
    // open.
    seeds.add("repeated-open.xml",
              "<ResourceManifest><Resources id=\"a\"><Image path=\"x.tga\" id=\"\"/></Resources>"
              "<!-- again --><Resources id=\"a\"><Sound path=\"x.wav\"/>");
    // All elements here are closed, so the structure itself is sound. Two images share a path and
    // neither has an id, and the system font has no size, unlike the one in the first seed.
    seeds.add("stopped.xml",
              "<ResourceManifest>\n<Resources id=\"g\">\n<Image path=\"a.jpg\" anim=\"ONCE\"/>\n"
              "<Image path=\"a.jpg\"/>\n<Font path=\"!sys:Sans\"/>\n</Resources>\n</ResourceManifest>\n");
}
