// A fresh milling editor for in-process tests: headless platform with a new
// DOS root, graphics mode, an editor state with the work-file names and
// block step that the editor sets at start-up.
#pragma once
#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cad::test {

inline void fresh_editor() {
  plat::testing::init_headless("millcad");
  plat::screen_mode();
  ed = EditorState{};
  WorkFileNames& f = ed.files;
  f.store_ext = ".sof";
  f.store_dir = "c:\\sklad\\";
  f.drawing = "c:\\kalniro\\saprfrez\\saprbuf.dat";
  f.contour = "c:\\kalniro\\saprfrez\\kontbuf.dat";
  f.program = "c:\\kalniro\\saprfrez\\program.dat";
  f.scratch = "c:\\kalniro\\saprfrez\\vrembuf.dat";
  f.parameters = "c:\\kalniro\\saprfrez\\tekpar.dat";
  ed.block.step = 2;
}

}  // namespace cad::test
