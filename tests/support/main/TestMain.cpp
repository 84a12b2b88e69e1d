// Entry point of every test binary: where the data and the built binaries are, then the tests.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("KESTREL_DATA_DIR", KESTREL_TEST_DATA_DIR, 0);
    setenv("KESTREL_BIN_DIR", KESTREL_TEST_BIN_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
