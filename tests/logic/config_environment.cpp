// The logic reads its tunables from the application configuration; every logic test runs with a
// configuration read once from an empty store, so each tunable holds its default.
#include <gtest/gtest.h>

#include "lyra/config_store.hpp"

namespace {

class LogicConfiguration : public ::testing::Environment {
public:
    void SetUp() override {
        tolva::lyra::app_config().clear();
        tolva::lyra::app_config().read_all_values();
    }
};

[[maybe_unused]] ::testing::Environment* const kConfiguration =
    ::testing::AddGlobalTestEnvironment(new LogicConfiguration);

}  // namespace
