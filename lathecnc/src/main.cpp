/*
 * Starts the platform layer, then hands control to the lathe controller.
 */
#include "lathecnc/controller.h"
#include "plat/platform.h"

int main(int argc, char** argv) {
  plat::start(argc, argv, "lathecnc");
  lathecnc::run_controller();
}
