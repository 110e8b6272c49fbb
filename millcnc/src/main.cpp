/*
 * Starts the platform layer, then runs the controller until it returns.
 */
#include "millcnc/controller.h"

int main(int argc, char** argv) {
  plat::start(argc, argv, "millcnc");
  millcnc::run_controller();
}
