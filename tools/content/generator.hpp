// The whole data generator: every part written into one folder, manifest last.
#pragma once

#include <string>

namespace zarvok_content {

// Writes data/, config/ and play.url under the folder; throws with a readable reason on failure.
void generate(const std::string& folder);

}  // namespace zarvok_content
