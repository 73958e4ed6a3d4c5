// The main of every test executable: each test gets its own temporary home (see temp_home.hpp),
// made before the test's fixture is built and removed after it is torn down.
#include <gtest/gtest.h>

#include <memory>

#include "test_support/temp_home.hpp"

namespace test_support {
namespace {
std::unique_ptr<TempHome> g_home;

class HomePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { g_home = std::make_unique<TempHome>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { g_home.reset(); }
};
}  // namespace

const TempHome& current_home() {
    if (!g_home) g_home = std::make_unique<TempHome>();
    return *g_home;
}
}  // namespace test_support

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_support::HomePerTest);
    return RUN_ALL_TESTS();
}
