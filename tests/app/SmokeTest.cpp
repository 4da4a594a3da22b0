/*
 * A single test that passes once the test program builds and runs.
 */
#include "TestSupport.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { SUCCEED(); }
