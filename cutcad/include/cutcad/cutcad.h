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
#include "cad/toolpath.h"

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
void machining_menu();
void contour_menu();
// The process marks for ProcessKind `kind` (0..2; any other leaves them).
void set_process_marks(i16 kind);

// Contours.  A hole mark is a contour of one record (kind 0, x, y, r 0).
// Mode 0: a contour drawn from free points (the mouse's world positions);
// the motion keys "1", "2", "3" choose line, clockwise or counter-clockwise
// half circle.
void enter_contour_freehand(i16& mode);
// Mode 1 marks holes on drawing points, mode 2 deletes hole marks (and
// contours) one after another, mode 7 takes an imported polyline.
void enter_contour(i16& mode);
// The contour whose start is near a click: 0 delete, 2 machine, 12 drag, 13
// rotate; any other mode (the generator's 1) finds and highlights it only.
void select_contour(i16& mode);
// The right button: a point on a line or arc of the first contour becomes
// that contour's start.
void choose_machining_start();

// The generator: asks for the repetition, lets the operator choose a
// contour and writes its blocks.  Leaves the not-found flag 1 when the
// choice was cancelled or refused.
void generate_toolpath(i16 machining_kind, i16 pattern);
// The blocks of every copy of `contour` for the process of P22, appended to
// the program work file and drawn; false (message on row 29) when refused
// before anything was written.
bool write_toolpath(const cad::ContourArray& contour, const cad::Repetition& rep,
                    i16 machining_kind);

}  // namespace cutcad
