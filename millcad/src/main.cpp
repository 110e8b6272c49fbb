// The milling editor.
#include "cad/editor.h"
#include "plat/platform.h"

int main(int argc, char** argv) {
  plat::start(argc, argv, "millcad");
  cad::run_editor();
}
