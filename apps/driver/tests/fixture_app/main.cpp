/*
 * Runs the driver with the fixture behaviours registered and returns its exit code.
 */
#include "driver/driver.h"
#include "fixture_behaviours.h"

int main(int argc, char** argv) { return driver::runDriver(argc, argv, fixture::registerFixtureBehaviours); }
