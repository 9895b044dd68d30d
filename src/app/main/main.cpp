#include "app/main/app_start.h"
#include "app/wiring/app_hooks.h"

int main(int argc, char** argv) { return neska::runMain(argc, argv, &neska::AppHooks::install); }
