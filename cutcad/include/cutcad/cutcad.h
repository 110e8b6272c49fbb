// The cutting, drilling and pressing editor's own procedures.  It runs on
// the milling editor's shared procedures (cad/editor.h) and the same
// EditorState; what is its own is declared here, in namespace cutcad.  Its
// members of the hook families (cad/hooks.h) are in cutcad/hooks/.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/editor.h"

namespace cutcad {

using cad::i16;

// ProcessKind (the number of P22).
enum Process : i16 { kCutting = 0, kDrilling = 1, kPressing = 2 };

// The cutting editor's state besides cad::ed.
struct CutState {
  // Check marks of the process menu's items (251 the current process, 32
  // the others) and the spare one, always 32.
  std::array<i16, 4> process_mark{32, 32, 32, 32};
};
extern CutState cut;

// Start-up and the main loop.
[[noreturn]] void run_editor();
// The work-file names: the milling editor's files, programs stored as
// ".sor".
void set_work_file_names();
// What makes the main loop the cutting editor's.
const cad::MainLoop& cutting_main_loop();
// The parameter letter keys and the panel hints.
std::span<const cad::LetterKey> cutting_letter_keys();
std::span<const std::string_view, 25> cutting_hints();

// The menus.
void process_menu();
void file_menu();
// The process marks for ProcessKind `kind` (0..2; any other leaves them).
void set_process_marks(i16 kind);

}  // namespace cutcad
