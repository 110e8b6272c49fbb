// The cutting, drilling and pressing editor.
#include "cutcad/cutcad.h"
#include "plat/platform.h"

int main(int argc, char** argv) {
  plat::start(argc, argv, "cutcad");
  cutcad::run_editor();
}
