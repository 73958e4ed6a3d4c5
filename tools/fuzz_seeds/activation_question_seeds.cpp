// Questions a later start sends the running copy, as its writer makes them: a start of an older
// version's, one with a launcher's start-up id, one with a time the start took itself, and both.
#include "platform/activation_token.hpp"
#include "seeds.hpp"

ZARVOK_SEEDS(activation_question) {
    seeds.add("old-style.txt", platform::activation_question({}));
    seeds.add("startup-id.txt", platform::activation_question({"xfce4-panel-1234-host-zarvok-0_TIME987654", 0}));
    seeds.add("time.txt", platform::activation_question({"", 123456}));
    seeds.add("id-and-time.txt", platform::activation_question({"launcher-1_TIME5", 5}));
}
