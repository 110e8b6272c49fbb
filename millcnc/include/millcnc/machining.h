// The machine's cutter-radius compensation and R-arc centre, its canned
// cycles, and the operator dialogs that change corrections and position
// outside the program (corrections, jogging, pause).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "millcnc/state.h"

namespace millcnc {

// ------------------------------------------------ cutter compensation -----

// The end point of the cutter centre for a block run under G41 / G42:
// (x1, y1), the programmed end of this block, is replaced by the end of the
// offset path.  (x0, y0) is the programmed end of the block before, (x2, y2)
// and (i2, j2) the end and centre of the block read ahead; `motion` and
// `next_motion` the two motion codes.  The radius is that of the corrector
// in force (a negative radius offsets to the other side), the side and the
// offset state (41/42 starts, 40 ends, 0 goes on) come from the modal state,
// this block's centre from the targets.  Ending with a straight block clears
// the corrector in force.
void offset_point(float& x0, float& y0, float& x1, float& y1, float& x2,
                  float& y2, float& i2, float& j2, std::int16_t& motion,
                  std::int16_t& next_motion);

// The end (x, y) of the block just read under cutter compensation: with a
// corrector of non-zero radius in force the block after it is read ahead,
// and when that block has an X or Y word, or this one is the last with
// compensation, (x, y) becomes the end of the offset path and the offset
// reference point the programmed end.
void offset_block_end(float& x, float& y);

// The centre of an R arc from (start_a, start_b) to (end_a, end_b) in the
// plane's two axes, returned in (start_a, start_b); motion 2 clockwise, 3
// counter-clockwise, any other code gives (0, 0).  A radius shorter than half
// the chord gives a half circle.
void arc_center(float& start_a, float& start_b, float& end_a, float& end_b,
                float& r, std::int16_t& motion);

// ------------------------------------------------ canned cycles -----------

// G80 .. G89 drilling and boring (80 switches the cycle off).
void drilling_cycle(std::int16_t& code);
// G64 (clockwise) / G65: circles around a boss, the tool outside it.
void circular_boss_cycle(std::int16_t& code);
// G62 (clockwise) / G63: circles inside a pocket.
void circular_pocket_cycle(std::int16_t& code);
// G74: holes on a circle about the tool's position.
void drill_circle_cycle();

// ------------------------------------------------ corrections, jog, pause -

// The edit buffer of edit_number_column: one value per row (index 0 the
// first row) and the row after the last.
using NumberColumn = std::array<float, 26>;

// F6: tool height setting along Z, radius correctors D1..D25, part zero.
void edit_corrections(std::int16_t mode);
// Edits the column of numbers shown from row `first_row` downwards in the
// field that starts at `field_col` (8 characters, the sign one column to the
// left).  `key` becomes Enter (the buffer filled from the screen) or Esc.
void edit_number_column(std::string& key, std::int16_t first_row,
                        std::int16_t field_col, NumberColumn& buffer);
// F10: the axes moved with the arrow keys while they are held.
void jog_with_keys();
// Esc during a cycle move: Enter goes on, F10 jogs, three Esc end the
// program (StopCode 1).
void pause_dialog();

// Bit 1 of the interrupt controller's mask (port 21h): set, key presses stay
// out of the buffer and their release codes readable at port 60h.
void mask_keyboard();
void unmask_keyboard();

}  // namespace millcnc
