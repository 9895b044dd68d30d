#include <gtest/gtest.h>

#include <clocale>

#include "app/wiring/app_hooks.h"

// Every test program starts like the program does: the C library's locale taken from the
// environment (as the window's application object takes it at its start) and the hooks of the
// upper layers installed.
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    neska::AppHooks::install();
    return RUN_ALL_TESTS();
}
