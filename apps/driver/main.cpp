/*
 * Hands the command line to runDriver and returns its exit code.
 */
#include "driver/driver.h"

int main(int argc, char** argv) { return driver::runDriver(argc, argv); }
