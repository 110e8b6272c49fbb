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
  set_work_file_names();
  ed.block.step = 2;
}

}  // namespace cad::test
