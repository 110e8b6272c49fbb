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

// ------------------------------------------------------------ generator ---

// The "обработка" pull-down: side, direction and kind of the turning, the
// start of the generator and a new program.
void machining_menu();

}  // namespace lathe
