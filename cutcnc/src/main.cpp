/*
 * Starts the platform, then runs the controller; once that returns, exit status is 0.
 */
#include "cutcnc/controller.h"

int main(int argc, char** argv) {
  plat::start(argc, argv, "cutcnc");
  cutcnc::run_controller();
}
