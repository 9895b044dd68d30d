#include <gtest/gtest.h>

#include "app/wiring/app_hooks.h"

// Every test program starts like the program does: the hooks of the upper layers installed.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    neska::AppHooks::install();
    return RUN_ALL_TESTS();
}
