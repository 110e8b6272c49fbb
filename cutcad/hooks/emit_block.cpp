// cutcad's block writer: numbers one block of the cutting dialect, appends
// it through file channel 2 (which the caller opened on the program work
// file) and echoes it on row 30 with the step control.
//   kind "xy"    X and Y of the current point
//   kind "xyik"  X, Y and the arc centre I, J
//   kind "z"     the current Z, always absolute
//   other        no words: the block is the caller's text alone
// The current point (and centre, and Z) is rounded to thousandths in place
// first, so that the caller goes on from the point the program holds.  XY
// values are absolute when the number of P1 is exactly 90, otherwise
// increments from the rounded point of the previous XY block (the centre
// too is measured from there, the arc's start).  P1 is written when the
// mode changes; a Z block writes "G90" first unless the mode last written
// was absolute, so the XY block after it carries P1 again.
#include <string>

#include "cad/editor.h"

namespace cad {

void emit_block(std::string& data, std::string& kind) {
  BlockWriterState& w = ed.writer;
  CurrentElement& el = ed.el;
  const auto& a = ed.axes.letter;
  const float code = ed.num.abs_code;
  el.x = round_to_thousandth(el.x);
  el.y = round_to_thousandth(el.y);

  std::string words;
  if (kind == "xy" || kind == "xyik") {
    if (w.last_code != code) {
      words = ed.params.p[1];
      w.last_code = code;
    }
    const bool incremental = code != 90.0f;
    const float bx = incremental ? w.last_x : 0.0f;
    const float by = incremental ? w.last_y : 0.0f;
    words += a[0] + short_text(el.x - bx) + a[1] + short_text(el.y - by);
    if (kind == "xyik") {
      el.i = round_to_thousandth(el.i);
      el.j = round_to_thousandth(el.j);
      words += a[3] + short_text(el.i - bx) + a[4] + short_text(el.j - by);
    }
    w.last_x = el.x;
    w.last_y = el.y;
  } else if (kind == "z") {
    el.z = round_to_thousandth(el.z);
    if (w.last_code != 90.0f) {
      words = "G90";
      w.last_code = 90.0f;
    }
    words += a[2] + short_text(el.z);
    w.last_z = el.z;
  }
  data += words;
  write_numbered_block(data, false);
  block_step_pause(true);
}

}  // namespace cad
