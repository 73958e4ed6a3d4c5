// Seeds of the layout editor's property file, saved by the property manager: nodes with plain,
// linked and numeric properties, and a file with no nodes.
#include "base/objects/properties.hpp"
#include "seeds.hpp"

ZARVOK_SEEDS(properties) {
    using tolva::properties::PropertyHolder;
    using tolva::properties::PropertyManager;
    {
        PropertyManager manager;
        PropertyHolder base(manager, "button");
        base.property("size", "120; 40");
        base.property("color", "255, 200, 0, 128");
        PropertyHolder play(manager, "menu/play");
        play.link("style", "button");
        play.property("position", "340; 260");
        play.property("caption", "Play \"now\"");
        manager.save((seeds.scratch() / "layout.dat").string());
    }
    seeds.add_file("layout.dat", seeds.scratch() / "layout.dat");
    {
        PropertyManager manager;
        manager.save((seeds.scratch() / "empty.dat").string());
    }
    seeds.add_file("empty.dat", seeds.scratch() / "empty.dat");
}
