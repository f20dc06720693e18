// Test entry for the tests without windows: the process set up as the program's main() sets it up
// before its windows exist.
#include <gtest/gtest.h>

#include "platform/ProcessStart.h"

int main(int argc, char** argv) {
    vesklar::platform::prepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
