// Test entry for window tests: one QApplication on the offscreen platform for all of them, the
// process set up as the program's main() sets it up.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/ProgramProcess.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const vesklar::app::ProgramProcess process(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
