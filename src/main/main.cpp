/*
 * Hands the process over to runMain, whose result becomes the exit code.
 */
#include "main/app_start.h"

int main(int argc, char** argv) { return neska::runMain(argc, argv); }
