// A fresh turning editor for in-process tests of its program writing:
// headless platform with a new DOS root, graphics mode, the lathe's work
// files, axis letters, block step and header parameters, and helpers that
// read the program work file back.
#pragma once
#include <string>

#include "cad/editor.h"
#include "lathecad/lathecad.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace lathe::test {

inline const char* const kProgram = "c:\\kalniro\\saprtok\\program.dat";
inline const char* const kContour = "c:\\kalniro\\saprtok\\kontbuf.dat";

inline void fresh_lathe_editor() {
  plat::testing::init_headless("lathecad");
  plat::screen_mode();
  cad::ed = cad::EditorState{};
  set_work_file_names();
  cad::ed.axes.letter = {"Z", "X", "Y", "K", "I", "J"};
  cad::ed.block.step = 2;
  cad::ed.block.none_begins_at_step = true;  // as init_editor sets it
  const char* head[] = {"G90", "G94", "M40", "M3", "S500", "F100"};
  for (int k = 0; k < 6; ++k) cad::ed.params.p[k + 1] = head[k];
}

inline std::string program() {
  std::string bytes;
  plat::file_read_all(kProgram, bytes);
  return bytes;
}

// One block through file channel 2, as the menus and the generator write.
inline void emit(std::string words, std::string kind) {
  plat::file_open(kProgram, plat::OpenMode::Append, 2);
  cad::emit_block(words, kind);
  plat::file_close(2);
}

}  // namespace lathe::test
