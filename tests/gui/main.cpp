// The window tests run in the program's own application object (its
// default error box included), on the offscreen platform unless another
// is asked for.
#include <gtest/gtest.h>

#include "shell/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    faldmark::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
