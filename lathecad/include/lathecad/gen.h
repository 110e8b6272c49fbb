// The turning editor's program writing: the lathe versions of the program
// store and the manual path (dialect.cpp), the drilling menu with its peck
// moves and thread block (drilling.cpp) and the turning toolpath generator
// (generator.cpp).  The block writer and the program head are lathecad's
// members of the emit_block and reset_program_and_redraw hooks
// (lathecad/hooks).
//
// The turning dialect: "%", the header block N4 = P1..P6, then numbered
// blocks "N<n>G1Z-12.346X40" in steps of 2: Z and K as held, X and I as
// diameters (twice the radius), every value cut down to thousandths, always
// absolute; the end block "N<n>M5M2".
//
// The current element holds the lathe point as ed.el.x = Z and ed.el.y = X
// (a radius), an arc's centre as ed.el.i = K (its Z) and ed.el.j = I (its
// radius); contour records likewise (x = Z, y = X).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/toolpath.h"

namespace lathe {

// ------------------------------------------------------------ dialect -----

// "Сохранить ISO как...": a name of 2 to 8 characters, the end block
// "N<n>M5M2" appended, the work file copied to c:\sklad\<name>.sot.
void save_program_as();
// The step movement: a path of G0 (key 0) and G1 (key 1) blocks of picked or
// typed points; Esc, a press on the menu bar, or Esc in the typed field
// ends it.  Mode 0 writes the motion word, any other mode none.
void manual_path(std::int16_t mode);

// ------------------------------------------------------------ drilling ----

// The "сверли" pull-down: drilling on the axis, thread, step movement.
void drilling_menu();
// Item 0: the drilling text in the edit box, then parse_cycle_text (text, 0).
void drilling_dialog();
// Item 1: the thread text in the edit box as a confirmation, then the thread
// block; Esc or an empty text writes nothing.
void thread_dialog();

// The values of a drilling text, each every character between its letter
// and the next (blanks included): " G83 Z-30 V-5 R2 Q5 P0.5 T1" gives
// z "-30 ", v "-5 ", r "2 ", q "5 ", p "0.5", t "1".
struct DrillingText {
  std::string z, v, r, q, p, t;
};
// Reads a drilling text by its letters (either case): after the first G,
// the Z, V, R, Q and P values in this order, the P value up to the end, a
// blank or a T, then the T value (empty without a T).  False when one of
// G, Z, V, R, Q, P is missing.
bool read_drilling_text(std::string_view text, DrillingText& out);

// The peck plan: start r0 = CINT(R), step s = |V|, n = CLNG(|r0 - Z|) // CINT(s) whole steps and the remainder rem = CINT(|r0 - Z| - n s), the
// direction by the sign of V, the retract level Q and the pause P (s).
struct PeckPlan {
  std::int16_t r0 = 0;
  float s = 0;
  std::int32_t n = 0;
  std::int16_t rem = 0;
  std::int16_t dir = 1;
  float q = 0, pause = 0;
};
// Works out the plan of R, Z, V, Q and P; a non-empty result is the refusal
// to show (|V| not above 0.5, so that CINT(|V|) would be 0; more than 10000
// pecks; values out of range).
std::string peck_plan(float r, float z, float v, float q, float pause, PeckPlan& plan);
// One move of a drilling: the motion word and the point (Z, X radius);
// `pause_after` on the retracts after which the editor waits P seconds.
struct DrillMove {
  std::string_view word;
  float z = 0, x = 0;
  bool pause_after = false;
};
// The moves of a plan from the current X: G0 to Q, G0 to X 0, then for
// k = 0..n: G0 to 1 mm short of the depth reached, G1 one step deeper (the
// remainder at the last), G0 back to Q.
std::vector<DrillMove> peck_moves(const PeckPlan& plan, float x);
// Mode 0 reads the drilling text into P12..P16 and P7 (capital letters),
// saves the table and writes the peck moves into the program work file;
// another mode writes the moves of the parameter numbers as they are.
// False (a message shown, nothing stored or written) when the text or the
// plan is refused.
bool parse_cycle_text(std::string text, std::int16_t mode);
// The thread block's body: " " P17 " " P13 P18 " " P14 " " P10 " A30 ".
std::string thread_block();

// ------------------------------------------------------------ generator ---

// The "обработка" pull-down: side, direction and kind of the turning, the
// start of the generator and a new program.  The choices live in
// ed.offset.side (41 outer, 42 inner), ed.machining.kind (2 rough, 3 finish,
// 4 both, 5 segment) and its marks, and go into P26..P28 each time the menu
// is shown.
void machining_menu();
// The operator picks a contour (select_contour), which is read from the
// contour file and machined by `argument`: the kind, plus 6 for transverse
// passes (2..5 along Z, 8..11 along X).  A contour of more than 2499
// elements is refused with a message when it is chosen.
void generate_toolpath(std::int16_t argument);

// One move of a turning run: G0, G1, G2 or G3 to (z, x); an arc's centre
// (k, i) and radius.  `keep_z`: the Z stays as the previous block left it.
// `finishing`: paced at 10 ms a step of the drawing (roughing 0.1 ms).
struct TurningMove {
  std::int16_t kind = 0;  // 0 G0, 1 G1, 2 G2, 3 G3
  float z = 0, x = 0;
  float k = 0, i = 0, r = 0;
  bool keep_z = false;
  bool finishing = false;
};
struct TurningPlan {
  std::vector<TurningMove> moves;
  // A contour that turns back against the roughing passes: the moves are
  // those before it, and the run ends with the message after them.
  bool failed = false;
  // Non-empty: the run is refused with this message and writes nothing
  // (a depth per pass of 0, a segment that is no arc, too many passes).
  std::string refusal;
};
// The moves that `argument` (as generate_toolpath) makes of a contour held
// in memory (x = Z, y = X radius), on the side ed.offset.side with the
// allowance ed.num.allowance (P9) and the depth per pass
// ed.num.depth_per_pass (P10).  Arc centres come from the arc_center hook.
TurningPlan plan_turning(std::int16_t argument, const cad::ContourArray& contour);
// Draws and writes the moves into the program work file (appended), the
// pointer hidden meanwhile; a failed plan then shows its message and waits
// for a key, a refused one only shows its refusal.  False when nothing or
// not all could be written.
bool write_turning(const TurningPlan& plan);

}  // namespace lathe
