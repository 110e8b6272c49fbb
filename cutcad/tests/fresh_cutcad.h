// A fresh cutting editor for in-process tests: headless platform with a new
// DOS root, graphics mode, the editor state with the work-file names, the
// block step and the hints that the editor sets at start-up, and a view of
// one world unit per pixel with the origin at (320, 240).
#pragma once
#include "cad/editor.h"
#include "cutcad/cutcad.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cutcad::test {

inline const char* const kProgramFile = "c:\\kalniro\\saprfrez\\program.dat";
inline const char* const kContourFile = "c:\\kalniro\\saprfrez\\kontbuf.dat";
inline const char* const kDrawingFile = "c:\\kalniro\\saprfrez\\saprbuf.dat";
inline const char* const kParameterFile = "c:\\kalniro\\saprfrez\\tekpar.dat";

inline void fresh_cutcad() {
  plat::testing::init_headless("cutcad");
  plat::testing::set_idle_limit(2000);
  plat::screen_mode();
  cad::ed = cad::EditorState{};
  cad::mouse = cad::MouseState{};
  cut = CutState{};
  set_work_file_names();
  cad::use_parameter_hints(cutting_hints());
  cad::ed.block.step = 2;
  cad::ed.view.width = 640;
  cad::ed.view.height = 480;
}

inline std::string read_dos(const char* path) {
  std::string bytes;
  plat::file_read_all(path, bytes);
  return bytes;
}

}  // namespace cutcad::test
