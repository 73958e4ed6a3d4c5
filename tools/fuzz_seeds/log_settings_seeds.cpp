// Seeds of the log settings file: no program writes one, so these are the forms a person writes.
#include "seeds.hpp"

ZARVOK_SEEDS(log_settings) {
    seeds.add("open-all.ini", "[!] +*\n[*] +*\n");
    seeds.add("levels.ini", "[!] +*\n[*] -*\n[tolva.io] errors +* warnings -2 info =0\n; a comment\n// another\n");
    seeds.add("quoted.ini", "#include other.ini\n[\"tag with spaces\"] i -3\n['a\\]b'] w =-*\n");
}
