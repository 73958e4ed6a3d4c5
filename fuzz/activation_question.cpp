// links: zarvok_platform
// The question a later start sends the running copy over its socket, as the running copy reads it:
// whatever token it gives is one that can be written again and reads back the same.
#include "platform/activation_token.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::ActivationToken> token =
        platform::read_activation_question(zarvok_fuzz::as_text(data, size));
    if (!token) return 0;
    if (!token->startup_id.empty() && !platform::is_carried_startup_id(token->startup_id)) {
        zarvok_fuzz::fail("a question gave an id that cannot be carried: " + token->startup_id);
    }
    const std::string again = platform::activation_question(*token);
    if (again.size() > platform::kLongestActivationQuestion || platform::read_activation_question(again) != token) {
        zarvok_fuzz::fail("a token read from a question does not read back the same: " + again);
    }
    return 0;
}
