// The main of every test executable: the test process gets a network of its own
// (isolation.h) before Google Test starts, then runs its tests.
#include <gtest/gtest.h>

#include <string_view>

#include "isolation.h"

namespace {

// Listing the tests (ctest's discovery) needs no network; a death test's child runs in
// the network of the test that started it.
bool NeedsOwnNetwork(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--gtest_list_tests" || arg.starts_with("--gtest_internal_run_death_test"))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (NeedsOwnNetwork(argc, argv)) testenv::IsolateNetwork();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
