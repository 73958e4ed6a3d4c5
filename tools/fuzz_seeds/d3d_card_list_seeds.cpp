// Seeds of the 3D test's card lists: no program writes one, so these are the forms a person writes.
#include "seeds.hpp"

ZARVOK_SEEDS(d3d_card_list) {
    seeds.add("refused.dat", "savage\n  Rage 128  \n\n");
    seeds.add("accepted.dat", "GeForce\r\nRadeon\r\nZarvok reference\r\n");
    seeds.add("long-line.dat", std::string(4100, 'x') + "geforce\n\t \n");
}
