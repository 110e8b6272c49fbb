// The launcher: the machine-type menu that starts the matching editor.
#include "launcher.h"
#include "plat/platform.h"

int main(int argc, char** argv) {
  plat::start(argc, argv, "cncmenu");
  cncmenu::run_launcher();
}
