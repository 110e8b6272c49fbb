// A started turning editor for in-process tests: headless platform with a
// new DOS root, the editor's work-file names and its whole start-up (an
// empty drawing at the start origin, the start view), and one main-loop
// pass at a time.
#pragma once
#include <string>

#include "lathecad/lathecad.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace lathe::test {

inline void started_lathe_editor() {
  plat::testing::init_headless("lathecad");
  cad::ed = cad::EditorState{};
  set_work_file_names();
  init_editor();
}

// One pass of the main loop with the pointer at (x, y).
inline void pass_at(int x, int y) {
  plat::testing::mouse_move(x, y);
  cad::main_loop_pass(main_loop());
}

inline std::string file(std::string_view dos_path) {
  std::string bytes;
  plat::file_read_all(dos_path, bytes);
  return bytes;
}

}  // namespace lathe::test
