// The turning editor.
#include "lathecad/lathecad.h"
#include "plat/platform.h"

int main(int argc, char** argv) {
  // The platform starts first because run_editor draws through plat during its set-up.
  plat::start(argc, argv, "lathecad");
  lathe::run_editor();
}
