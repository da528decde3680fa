#include <gtest/gtest.h>

#include "platform/services.h"

// Asset and placeholder complaints are expected in these tests; keep them off stderr.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    plat::setLogSink([](const std::string&) {});
    plat::setLogQuiet(true);
    return RUN_ALL_TESTS();
}
